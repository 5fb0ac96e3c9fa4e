/*
 * Turns printf-style formats and argument lists into strings whose numbers do not follow the
 * application's locale. Narrow formats go through the C library twice, once to measure and once to
 * write. UTF-16 formats are walked unit by unit: texts are laid out here, while each number's
 * conversion is rebuilt as a narrow format and sent down the narrow path. Arguments must be drawn
 * in format order, since each va_arg moves the list on.
 */
#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "foundation/Text.h"

namespace zul {
namespace {

/// Puts the calling thread in the "C" locale, whatever the application has chosen.
class PlainLocaleScope {
 public:
  PlainLocaleScope() {
    // Made once and kept for the life of the process; uselocale switches only the calling thread.
    static const locale_t plain = newlocale(LC_ALL_MASK, "C", nullptr);
    m_Former = uselocale(plain);
  }
  PlainLocaleScope(const PlainLocaleScope&) = delete;
  PlainLocaleScope& operator=(const PlainLocaleScope&) = delete;
  ~PlainLocaleScope() { uselocale(m_Former); }

 private:
  locale_t m_Former;
};

/// printf for UTF-16, which the C library lacks. It lays out texts itself and passes numbers on, one at a time.
class WideFormatter {
 public:
  // Works on its own copy of the list, which needs its own va_end: hence the destructor and the
  // ban on copying.
  WideFormatter(std::u16string_view format, va_list arguments) : m_Rest(format) { va_copy(m_Arguments, arguments); }
  WideFormatter(const WideFormatter&) = delete;
  WideFormatter& operator=(const WideFormatter&) = delete;
  ~WideFormatter() { va_end(m_Arguments); }

  // One conversion that cannot be followed drops the text built so far.
  std::optional<std::u16string> Run() {
    std::u16string result;
    while (!m_Rest.empty()) {
      const char16_t unit = TakeUnit();
      if (unit != '%') {
        result += unit;
      } else if (const std::optional<std::u16string> converted = Convert(TakeConversion())) {
        result += *converted;
      } else {
        return std::nullopt;
      }
    }
    return result;
  }

 private:
  static constexpr int kNoPrecision = -1;

  struct Conversion {
    std::string flags;
    int width = 0;
    int precision = kNoPrecision;
    std::string size;
    char16_t kind = 0;
  };

  // Gives 0 at the end of the format. No conversion kind matches that, so a lone '%' at the end
  // makes Run return no value.
  char16_t TakeUnit() {
    if (m_Rest.empty()) return 0;
    const char16_t unit = m_Rest.front();
    m_Rest.remove_prefix(1);
    return unit;
  }

  std::string TakeAllOf(std::u16string_view units) {
    const std::u16string_view taken = m_Rest.substr(0, m_Rest.find_first_not_of(units));
    m_Rest.remove_prefix(taken.size());
    return ToUtf8(taken);
  }

  // An asterisk takes the count from the arguments. Missing or overflowing digits count as 0, so
  // "%.f" has precision 0.
  int TakeCount() {
    if (!TakeAllOf(u"*").empty()) return va_arg(m_Arguments, int);
    return ParseNumber<int>(TakeAllOf(u"0123456789")).value_or(0);
  }

  Conversion TakeConversion() {
    Conversion conversion;
    conversion.flags = TakeAllOf(u"-+ #0");
    conversion.width = TakeCount();
    if (!TakeAllOf(u".").empty()) conversion.precision = TakeCount();
    conversion.size = TakeAllOf(u"hlzjt");
    conversion.kind = TakeUnit();
    return conversion;
  }

  std::optional<std::u16string> Convert(const Conversion& conversion) {
    const auto isOneOf = [&](std::u16string_view kinds) { return kinds.find(conversion.kind) != kinds.npos; };
    if (isOneOf(u"%")) return u"%";
    if (isOneOf(u"c")) return Padded(conversion, {static_cast<char16_t>(va_arg(m_Arguments, int))});
    if (isOneOf(u"sS")) return Padded(conversion, TakeText(conversion));
    if (isOneOf(u"p")) return Number<void*>(conversion);
    if (isOneOf(u"aAeEfFgG")) return Number<double>(conversion);
    if (!isOneOf(u"diouxX")) return std::nullopt;
    // A char or short passes through `...` as an int, so h and hh read an int; the other sizes
    // read 64 bits.
    return conversion.size.empty() || conversion.size[0] == 'h' ? Number<int>(conversion) : Number<int64_t>(conversion);
  }

  std::u16string TakeText(const Conversion& conversion) {
    const void* argument = va_arg(m_Arguments, const void*);
    if (!argument) return u"(null)";
    const bool narrow = conversion.kind == 'S' || conversion.size == "h";
    const std::u16string text =
        narrow ? ToUtf16(static_cast<const char*>(argument)) : static_cast<const char16_t*>(argument);
    return conversion.precision < 0 ? text : std::u16string(CutToCharacters(text, conversion.precision));
  }

  static std::u16string Padded(const Conversion& conversion, std::u16string text) {
    // Width 6 with "ab" puts four spaces in front, width -6 four behind. The maximum keeps the
    // subtraction below from wrapping for longer texts, and 64 bits can hold the absolute value of
    // the smallest int.
    const size_t width = std::max<size_t>(std::abs(int64_t{conversion.width}), text.size());
    const bool leftAligned = conversion.width < 0 || conversion.flags.find('-') != std::string::npos;
    return text.insert(leftAligned ? text.size() : 0, width - text.size(), u' ');
  }

  template <class T>
  std::u16string Number(const Conversion& conversion) {
    // "%08.3f" becomes "%0*.*f" with 8 and 3 as arguments. printf takes a negative precision as
    // none, so kNoPrecision can be passed as it is.
    const std::string format = '%' + conversion.flags + "*.*" + conversion.size + static_cast<char>(conversion.kind);
    return ToUtf16(Format(format.c_str(), conversion.width, conversion.precision, va_arg(m_Arguments, T)));
  }

  std::u16string_view m_Rest;
  va_list m_Arguments;
};

}  // namespace

std::string Format(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  std::optional<std::string> text = FormatList(format, arguments);
  va_end(arguments);
  return std::move(text).value_or("");
}

std::optional<std::string> FormatList(const char* format, va_list arguments) {
  const PlainLocaleScope plainLocale;
  va_list measured;
  va_copy(measured, arguments);
  // vsnprintf uses up the list it is given, so measuring works on a copy.
  const int size = std::vsnprintf(nullptr, 0, format, measured);
  va_end(measured);
  if (size < 0) return std::nullopt;

  std::string text(size, '\0');
  // The extra byte is for the terminator, which lands on the string's own.
  std::vsnprintf(text.data(), text.size() + 1, format, arguments);
  return text;
}

std::optional<std::u16string> FormatList(const char16_t* format, va_list arguments) {
  return WideFormatter(format, arguments).Run();
}

}  // namespace zul
