/*
 * Treats a currency string as a signed decimal while keeping it as text, so no precision is lost
 * to a floating type. Characters other than digits, signs and dots are skipped. Comparison and
 * decimal output both rest on Normalize, which pads the digits to widths worked out with Prefix
 * and Suffix.
 */
#include <algorithm>

#include <zul/values/CZulCurrency.h>

#include "foundation/Text.h"

using namespace zul;

namespace {

int CountDigits(std::u16string_view text) { return static_cast<int>(std::ranges::count_if(text, IsDigit<char16_t>)); }

}  // namespace

CZulCurrency::CZulCurrency() = default;
CZulCurrency::CZulCurrency(const CZulString& text) : CZulString(text) {}
CZulCurrency::CZulCurrency(const char* text) : CZulString(text) {}
CZulCurrency::CZulCurrency(const char16_t* text) : CZulString(text) {}
CZulCurrency::~CZulCurrency() = default;

// A missing character is found at npos, the largest position, so no sign at all gives 1, and a
// minus anywhere without a plus gives -1.
int CZulCurrency::Sign() const { return View().find(u'-') < View().find(u'+') ? -1 : 1; }

std::optional<std::string> CZulCurrency::GetDecimalText() const {
  if (CountDigits(View()) == 0) return std::nullopt;
  std::string text = Normalize(/*prefixWidth=*/1, /*suffixWidth=*/0);
  // Dropping the dots and putting one back turns "12." into "12" and "1.234.5" into "1.2345".
  std::erase(text, '.');
  if (const int decimals = Suffix(); decimals > 0) text.insert(text.end() - decimals, '.');
  return Sign() < 0 ? '-' + text : text;
}

int CZulCurrency::Compare(const CZulCurrency& a, const CZulCurrency& b) {
  const int sign = a.Sign();
  if (sign != b.Sign()) return sign;
  // Equal widths make text order match numeric order: 9 against 10 compares "09." with "10.".
  const int prefix = std::max(a.Prefix(), b.Prefix());
  const int suffix = std::max(a.Suffix(), b.Suffix());
  return sign * std::clamp(a.Normalize(prefix, suffix).compare(b.Normalize(prefix, suffix)), -1, 1);
}

int CZulCurrency::Prefix() const { return CountDigits(View().substr(0, View().find(u'.'))); }

int CZulCurrency::Suffix() const { return CountDigits(View()) - Prefix(); }

std::string CZulCurrency::Normalize(int prefixWidth, int suffixWidth) const {
  std::string text(std::max(prefixWidth - Prefix(), 0), '0');
  for (const char16_t unit : View()) {
    if (IsDigit(unit) || unit == u'.') text += static_cast<char>(unit);
  }
  if (text.find('.') == std::string::npos) text += '.';
  return text.append(std::max(suffixWidth - Suffix(), 0), '0');
}
