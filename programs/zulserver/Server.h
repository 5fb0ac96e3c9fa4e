#pragma once

namespace zul {

/// Serves the instance until it is told to stop, and gives the exit status: 0, or the code of what failed.
int RunServer();

}  // namespace zul
