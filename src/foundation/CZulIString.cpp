/*
 * Orders and hashes strings without regard to case, one UTF-16 unit at a time. Both use FoldCase,
 * so that strings which compare equal also hash equally, as hashed containers require.
 */
#include <algorithm>

#include <zul/foundation/CZulIString.h>

#include "foundation/Text.h"

using namespace zul;

CZulIString::~CZulIString() = default;

int CZulIString::Compare(const CZulString& a, const CZulString& b) {
  if (a.IsNull() || b.IsNull()) return CZulString::Compare(a, b);
  const std::u16string_view left = a.View();
  const std::u16string_view right = b.View();
  const auto order =
      std::lexicographical_compare_three_way(left.begin(), left.end(), right.begin(), right.end(),
                                             [](char16_t x, char16_t y) { return FoldCase(x) <=> FoldCase(y); });
  // Turns the ordering into -1, 0 or 1: for "less" it is 0 - 1 = -1.
  return (order > 0) - (order < 0);
}

size_t std::hash<CZulIString>::operator()(const CZulString& text) const {
  std::u16string folded(text.View());
  std::ranges::transform(folded, folded.begin(), FoldCase<char16_t>);
  return hash<u16string>{}(folded);
}
