#pragma once

#include <compare>
#include <optional>
#include <string>

#include <zul/foundation/CZulString.h>

/// An amount of money, kept as the user wrote it and compared as a number: only the sign, the digits and the decimal
/// point count, so "$1,234.5" equals "1234.50". It travels and dumps as a string.
class CZulCurrency : public CZulString {
 public:
  CZulCurrency();
  explicit CZulCurrency(const CZulString& text);
  explicit CZulCurrency(const char* text);
  explicit CZulCurrency(const char16_t* text);
  CZulCurrency(const CZulCurrency& other) = default;
  CZulCurrency& operator=(const CZulCurrency& other) = default;
  ~CZulCurrency() override;

  /// -1 when a "-" stands anywhere before the first "+", else 1.
  int Sign() const;
  /// The amount as a plain decimal number, such as "-1234.50"; no value for a text without a digit.
  std::optional<std::string> GetDecimalText() const;

  /// -1, 0 or 1. Signs are compared first, so minus zero is less than zero.
  static int Compare(const CZulCurrency& a, const CZulCurrency& b);
  bool operator==(const CZulCurrency& other) const { return Compare(*this, other) == 0; }
  std::weak_ordering operator<=>(const CZulCurrency& other) const { return Compare(*this, other) <=> 0; }
  /// A string on either side is taken as an amount.
  bool operator==(const CZulString& other) const { return *this == CZulCurrency(other); }
  std::weak_ordering operator<=>(const CZulString& other) const { return *this <=> CZulCurrency(other); }

 private:
  /// The numbers of digits before and after the first point.
  int Prefix() const;
  int Suffix() const;
  /// The digits and points alone, padded with zeros to these widths.
  std::string Normalize(int prefixWidth, int suffixWidth) const;
};
