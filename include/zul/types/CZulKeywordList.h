#pragma once

#include <zul/types/CZulKeyword.h>

/// The keywords of an object. What is declared here goes by type and value; what it inherits, by type alone.
class CZulKeywordList : public CZulList<CZulKeyword> {
 public:
  using CZulList::CZulList;
  CZulKeywordList() = default;
  CZulKeywordList(const CZulList<CZulKeyword>& other) : CZulList(other) {}

  /// Never finds an attribute, which has no value.
  const_iterator find(const CZulKeyword& keyword) const;
  iterator find(const CZulKeyword& keyword);

  /// These walk the keywords that have the type of `keyword`. FindNext moves `position`, and returns it.
  const_iterator FindFirst(const CZulKeyword& keyword) const;
  iterator FindFirst(const CZulKeyword& keyword);
  const_iterator FindNext(const CZulKeyword& keyword, const_iterator& position) const;
  iterator FindNext(const CZulKeyword& keyword, iterator& position);

  /// Each keyword of `other` takes away the first that is left of its type and value.
  CZulKeywordList& operator-=(const CZulKeywordList& other);
  CZulKeywordList operator-(const CZulKeywordList& other) const;
  /// The same values, equally often, in any order and with any sequences.
  bool operator==(const CZulKeywordList& other) const;

  int get_size() const override;
};
