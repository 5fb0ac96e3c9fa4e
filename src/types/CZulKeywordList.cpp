/*
 * Searches, subtracts and compares lists of keywords. The find methods scan in order, by type and
 * value or by type alone. Subtraction and equality treat lists as collections in which duplicates
 * count, and use Matcher to pair each keyword with at most one position of the other list. Matcher
 * groups positions by type index and value hash, so that only likely partners are compared.
 */
#include <algorithm>
#include <unordered_map>
#include <vector>

#include <zul/types/CZulKeywordList.h>

#include "types/CZulKeywordRep.h"

namespace {

/// Keywords that may hold the same value: those of one type whose values hash alike.
struct Bucket {
  zul::TypeIndex index;
  size_t hash;

  bool operator==(const Bucket&) const = default;
};

struct BucketHash {
  size_t operator()(const Bucket& bucket) const noexcept { return bucket.hash * 31 + bucket.index; }
};

Bucket BucketOf(const CZulKeyword& keyword) {
  // A null keyword shares this bucket with keywords of index 0 whose value hash is 0; the
  // comparison in Take tells them apart.
  if (keyword.IsNull()) return {0, 0};
  const CZulKeywordRep& rep = keyword.Rep();
  return {rep.GetIndex(), rep.ValueHash()};
}

/// The positions of a list's keywords by bucket, each taken at most once, the earliest first.
class Matcher {
 public:
  // Keeps a reference, so the list has to outlive the matcher and stay unchanged while it is used.
  explicit Matcher(const CZulKeywordList& list) : m_List(list), m_Taken(list.size(), false) {
    for (int position = 0; position < list.size(); ++position) m_Buckets[BucketOf(list[position])].push_back(position);
  }

  /// The first position not taken yet whose keyword `matches`, which takes it; -1 when there is none.
  int Take(const CZulKeyword& keyword, auto&& matches) {
    const auto found = m_Buckets.find(BucketOf(keyword));
    if (found == m_Buckets.end()) return -1;
    std::vector<int>& positions = found->second;
    // The address can serve as a key because the buckets are not changed after construction. A
    // bucket's entry starts at 0 and only moves forward, which spares long runs of duplicates a
    // rescan: with positions {0, 3, 5} and the first two taken, the search starts at 5.
    size_t& first = m_FirstFree[&positions];
    while (first < positions.size() && m_Taken[positions[first]]) ++first;
    for (size_t at = first; at < positions.size(); ++at) {
      const int position = positions[at];
      // Sharing a bucket proves nothing, since different values can hash alike.
      if (!m_Taken[position] && matches(m_List[position], keyword)) {
        m_Taken[position] = true;
        return position;
      }
    }
    return -1;
  }

  bool IsTaken(int position) const { return m_Taken[position]; }

 private:
  const CZulKeywordList& m_List;
  std::vector<bool> m_Taken;
  std::unordered_map<Bucket, std::vector<int>, BucketHash> m_Buckets;
  std::unordered_map<const std::vector<int>*, size_t> m_FirstFree;
};

// Null keywords never match, as IsValueEqual is false for them.
bool SameValue(const CZulKeyword& a, const CZulKeyword& b) { return a.Equals(b) && a.IsValueEqual(b); }

/// Keywords without a value, such as attributes, are the same when their types are.
bool SameEntry(const CZulKeyword& a, const CZulKeyword& b) {
  if (!a.Equals(b)) return false;
  // Equal keywords are both null or both not, so testing one is enough, and Rep below cannot
  // throw.
  if (a.IsNull() || a.IsValueEqual(b)) return true;
  return a.Rep().GetKind() == zul::Scope::AttributeType && b.Rep().GetKind() == zul::Scope::AttributeType;
}

}  // namespace

CZulKeywordList::const_iterator CZulKeywordList::find(const CZulKeyword& keyword) const {
  return std::ranges::find_if(*this, [&](const CZulKeyword& element) { return SameValue(element, keyword); });
}

CZulKeywordList::iterator CZulKeywordList::find(const CZulKeyword& keyword) {
  // Without as_const this overload would call itself.
  return begin() + std::as_const(*this).find(keyword).Index();
}

CZulKeywordList::const_iterator CZulKeywordList::FindFirst(const CZulKeyword& keyword) const {
  return std::ranges::find_if(*this, [&](const CZulKeyword& element) { return element.Equals(keyword); });
}

CZulKeywordList::iterator CZulKeywordList::FindFirst(const CZulKeyword& keyword) {
  return begin() + std::as_const(*this).FindFirst(keyword).Index();
}

CZulKeywordList::const_iterator CZulKeywordList::FindNext(const CZulKeyword& keyword, const_iterator& position) const {
  // The position may come from a copy of this list; only its index counts.
  int index = position.Index();
  // A position at the end stays there; any other is left behind before the first comparison. For
  // types {A, B, A}, searching A from 0 gives 2, and from 2 gives 3, the end.
  if (index < size()) {
    do {
      ++index;
    } while (index < size() && !(*this)[index].Equals(keyword));
  }
  position = begin() + index;
  return position;
}

CZulKeywordList::iterator CZulKeywordList::FindNext(const CZulKeyword& keyword, iterator& position) {
  const_iterator at = std::as_const(*this).begin() + position.Index();
  position = begin() + std::as_const(*this).FindNext(keyword, at).Index();
  return position;
}

// Each keyword of the other list removes at most one match, the earliest: {1, 1, 2} minus {1}
// leaves {1, 2}.
CZulKeywordList& CZulKeywordList::operator-=(const CZulKeywordList& other) {
  Matcher matcher(*this);
  bool removed = false;
  for (const CZulKeyword& keyword : other) removed |= matcher.Take(keyword, SameValue) >= 0;
  if (!removed) return *this;
  CZulKeywordList rest;
  for (int position = 0; position < size(); ++position) {
    if (!matcher.IsTaken(position)) rest.push_back((*this)[position]);
  }
  // Bound only now, because the matcher reads this list until the loop is done.
  Rebind(rest);
  return *this;
}

CZulKeywordList CZulKeywordList::operator-(const CZulKeywordList& other) const {
  CZulKeywordList result(*this);
  return result -= other;
}

// Order does not matter, but duplicates do: {1, 2, 2} and {1, 1, 2} differ, because the second 2
// finds nothing left to take.
bool CZulKeywordList::operator==(const CZulKeywordList& other) const {
  if (size() != other.size()) return false;
  Matcher matcher(other);
  return std::ranges::all_of(*this, [&](const CZulKeyword& keyword) { return matcher.Take(keyword, SameEntry) >= 0; });
}

int CZulKeywordList::get_size() const {
  int total = size() * static_cast<int>(sizeof(CZulKeyword));
  for (const CZulKeyword& keyword : *this) total += keyword.get_size();
  return total;
}
