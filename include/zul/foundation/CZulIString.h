#pragma once

#include <compare>
#include <concepts>

#include <zul/foundation/CZulString.h>

/// A string that makes every comparison in which it takes part ignore the case of the letters A to Z.
class CZulIString : public CZulString {
 public:
  using CZulString::CZulString;
  using CZulString::operator=;

  CZulIString() = default;
  CZulIString(const CZulString& text) : CZulString(text) {}
  CZulIString(const CZulIString& other) = default;
  CZulIString(CZulIString&& other) noexcept = default;
  CZulIString& operator=(const CZulIString& other) = default;
  /// Text of any other kind, which would otherwise convert to either class.
  template <std::convertible_to<std::string_view> Text>
  CZulIString& operator=(const Text& text) {
    return *this = CZulIString(text);
  }
  ~CZulIString() override;

  /// Compares as if in lower case, so that "_" comes before every letter: -1, 0 or 1.
  static int Compare(const CZulString& a, const CZulString& b);
  bool operator==(const CZulString& other) const { return Compare(*this, other) == 0; }
  std::weak_ordering operator<=>(const CZulString& other) const { return Compare(*this, other) <=> 0; }

  // Templates, so that a literal does not match these as well as the two above.
  bool operator==(const std::same_as<CZulIString> auto& other) const { return Compare(*this, other) == 0; }
  std::weak_ordering operator<=>(const std::same_as<CZulIString> auto& other) const {
    return Compare(*this, other) <=> 0;
  }
};

template <>
struct std::hash<CZulIString> {
  size_t operator()(const CZulString& text) const;
};

extern template class CZulList<CZulIString>;
