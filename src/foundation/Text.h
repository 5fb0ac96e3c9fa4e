#pragma once

#include <charconv>
#include <cstdarg>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Text in process memory. Narrow text is UTF-8, and nothing here depends on the locale.

namespace zul {

/// A bad sequence or a lone surrogate becomes U+FFFD.
std::u16string ToUtf16(std::string_view text);
std::string ToUtf8(std::u16string_view text);

/// The longest beginning of `text` that has at most `size` bytes or units and ends with a whole character.
std::string_view CutToSize(std::string_view text, size_t size);
std::u16string_view CutToSize(std::u16string_view text, size_t size);
/// The first `count` characters.
std::string_view CutToCharacters(std::string_view text, size_t count);
std::u16string_view CutToCharacters(std::u16string_view text, size_t count);

/// Fill `buffer` with as many whole characters as fit, terminated, and return it. Without room nothing is written.
char* CopyText(std::string_view text, char* buffer, int size);
char16_t* CopyText(std::string_view text, char16_t* buffer, int size);

template <class Char>
constexpr bool IsDigit(Char c) {
  return c >= '0' && c <= '9';
}

/// Only A to Z have a lower case.
template <class Char>
constexpr Char FoldCase(Char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<Char>(c - 'A' + 'a') : c;
}
bool EqualIgnoringCase(std::string_view a, std::string_view b);

/// As printf. A format that cannot be followed gives an empty text, or no value.
[[gnu::format(printf, 1, 2)]] std::string Format(const char* format, ...);
[[gnu::format(printf, 1, 0)]] std::optional<std::string> FormatList(const char* format, va_list arguments);
/// Here %s and %c take UTF-16, and %S and %hs narrow text.
std::optional<std::u16string> FormatList(const char16_t* format, va_list arguments);

/// No value unless all of `text` is one decimal number that fits.
template <class Number>
std::optional<Number> ParseNumber(std::string_view text) {
  Number number{};
  const char* const end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, number);
  return error == std::errc{} && stop == end ? std::optional(number) : std::nullopt;
}

}  // namespace zul
