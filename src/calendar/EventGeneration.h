#pragma once

namespace zul {

/// Returns once no worker of this process is still creating the events of a series. The library's end calls it, so
/// that a worker never outlives the connections and tables that it uses.
void AwaitEventGeneration();

}  // namespace zul
