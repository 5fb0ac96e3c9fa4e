#pragma once

#include <ostream>
#include <string>

#include <zul/values/CZulDateTimeRange.h>

namespace zul::test {

/// The local time "1998-11-24 14:05:09". The date, the time or just the seconds may be left out.
CZulDateTime At(const std::string& text);
/// The same fields in GMT.
CZulDateTime AtGMT(const std::string& text);
CZulDateTimeRange Between(const std::string& start, const std::string& end);

}  // namespace zul::test

void PrintTo(const CZulDateTime& time, std::ostream* out);
void PrintTo(const CZulDateTimeSpan& span, std::ostream* out);
void PrintTo(const CZulDateTimeRange& range, std::ostream* out);
