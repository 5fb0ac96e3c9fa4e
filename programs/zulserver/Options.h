#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace zul {

/// Prints what the command line asks for and gives the exit status. Nothing when the server is to run.
std::optional<int> AnswerOptions(const std::vector<std::string_view>& options);

}  // namespace zul
