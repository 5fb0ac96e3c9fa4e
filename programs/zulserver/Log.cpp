/*
 * Stamps lines with the local time for standard error, and sends the library's messages the same
 * way.
 */
#include "Log.h"

#include <array>
#include <cstdio>
#include <ctime>

#include <zul/foundation/CZulManagerClientDump.h>

namespace zul {

void Log(std::string_view line) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // Room for 19 characters and the terminating null.
  std::array<char, sizeof "YYYY-MM-DD HH:MM:SS"> time{};
  std::strftime(time.data(), time.size(), "%F %T", &local);
  // A string_view need not end in a null, so its length is passed as the precision.
  std::fprintf(stderr, "%s %.*s\n", time.data(), static_cast<int>(line.size()), line.data());
}

void LogLibraryMessages() {
  // The callback's type takes the line by value.
  // NOLINTNEXTLINE(performance-unnecessary-value-param)
  CZulManagerClientDump::m_LogCallback = [](CZulString line, int /*emphasisLevel*/) { Log(line.ToUtf8()); };
}

}  // namespace zul
