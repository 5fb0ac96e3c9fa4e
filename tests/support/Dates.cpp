/*
 * Lets tests write times as short text and lets GoogleTest print time values readably in its
 * failure messages.
 */
#include "support/Dates.h"

#include <sstream>

#include <zul/foundation/CZulString.h>

#include "support/StringDump.h"

namespace zul::test {
namespace {

CZulDateTime Read(const std::string& text, bool local) {
  std::istringstream in(text);
  Timestamp fields;
  char separator = 0;
  // A dash anywhere means that a date comes first. Once the text runs out the stream fails and
  // leaves the remaining fields as Timestamp initialized them: "14:05" sets hour 14 and minute 5,
  // and touches neither the seconds nor the date.
  if (text.find('-') != std::string::npos) in >> fields.year >> separator >> fields.month >> separator >> fields.day;
  in >> fields.hour >> separator >> fields.minute >> separator >> fields.second;
  return {fields.year, fields.month, fields.day, fields.hour, fields.minute, fields.second, local};
}

}  // namespace

CZulDateTime At(const std::string& text) { return Read(text, /*local=*/true); }
CZulDateTime AtGMT(const std::string& text) { return Read(text, /*local=*/false); }
CZulDateTimeRange Between(const std::string& start, const std::string& end) { return {At(start), At(end)}; }

}  // namespace zul::test

// A null time prints as "NoDate"; a time that isn't local gets " GMT" appended.
void PrintTo(const CZulDateTime& time, std::ostream* out) {
  *out << (time.IsNull() ? "NoDate" : time.GetDateTimeString().ToUtf8()) << (time.IsLocalTime() ? "" : " GMT");
}

void PrintTo(const CZulDateTimeSpan& span, std::ostream* out) { *out << zul::test::Dumped(zul::brief, span); }
void PrintTo(const CZulDateTimeRange& range, std::ostream* out) { *out << zul::test::Dumped(zul::brief, range); }
