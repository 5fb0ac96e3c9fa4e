#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zul::fuzz {

/// The folder of seeds, with one folder in it for each target.
struct Seeds {
  std::filesystem::path folder;

  void Write(std::string_view target, std::string_view name, std::string_view bytes) const;
};

/// Requests of every command class, and replies.
void RecordTraffic(const Seeds& seeds);
/// Files of the command cache and of the command log.
void RecordJournals(const Seeds& seeds);
/// Query texts, from the examples of `manual`.
void RecordQueries(const Seeds& seeds, const std::filesystem::path& manual);

}  // namespace zul::fuzz
