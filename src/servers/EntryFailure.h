#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include <zul/foundation/Error.h>

namespace zul {

/// Runs the step that writes or replays one entry. A refusal is final: it is logged and returned, and the entry may go.
/// A failure that is not the entry's fault, such as a deadlock or a lack of space or connection, is raised as a
/// CZulException, and the entry must stay. A `subject`, such as CZulLogEntry::Subject(), follows the refusal's message.
std::optional<Error> TryEntry(const std::function<void()>& step, std::string_view subject = {});

}  // namespace zul
