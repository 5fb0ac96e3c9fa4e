#pragma once

#include <string_view>

#include <zul/values/CivilTime.h>

namespace zul {

/// The local time that an ODBC date, time or timestamp escape stands for. Raises InvalidDateTime for any other text and
/// for fields out of range.
CivilTime ParseDateEscape(std::u16string_view text);

}  // namespace zul
