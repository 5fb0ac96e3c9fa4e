/*
 * Does the part of list storage that needs no element type: it grows the byte array in the shared
 * heap and frames the dump, while the typed representation destroys and prints the elements.
 */
#include "foundation/CZulListRep.h"

#include <limits>

#include <zul/foundation/CZulException.h>

namespace zul {
namespace {

constexpr int kFirstCapacity = 4;
constexpr const char* kRule = "-----------------------------";

}  // namespace

// Only bytes are left to free, because the derived destructor has run before and destroyed the
// elements.
ListStorage::~ListStorage() { CZulSharedHeap::free(m_Storage); }

void ListStorage::Grow(int extra, size_t elementSize) {
  // Works in 64 bits so that doubling cannot overflow an int. With 4 elements in a capacity of 4
  // and one extra, the largest of 4, 5 and 8 gives 8.
  const int64_t capacity = std::max<int64_t>({kFirstCapacity, int64_t{m_Size} + extra, int64_t{m_Capacity} * 2});
  if (capacity > std::numeric_limits<int>::max()) throw CZulException(Error::SharedHeapExhausted);
  m_Storage = CZulSharedHeap::realloc(m_Storage, capacity * elementSize);
  m_Capacity = static_cast<int>(capacity);
}

void ListStorage::Dump(CZulDump& dump) const {
  const BriefScope scope(dump, "CZulList: ");
  if (!scope.WasVerbose()) {
    DumpElements(dump);
  } else if (m_Size == 0) {
    dump << "0 entries." << endl;
  } else {
    dump << m_Size << (m_Size == 1 ? " entry:" : " entries:") << endl << kRule << endl;
    DumpElements(dump);
    dump << endl << kRule;
  }
}

void ListStorage::DumpElements(CZulDump& dump) const {
  for (int index = 0; index < m_Size; ++index) {
    if (index > 0) dump << endl;
    DumpElement(dump, index);
  }
}

}  // namespace zul

template <>
const CZulClassInfo CZulListRep<int32_t>::kClassInfo = Register("CZulListRep_int");
template class CZulList<int32_t>;

template <>
const CZulClassInfo CZulListRep<uint32_t>::kClassInfo = Register("CZulListRep_unsigned long");
template class CZulList<uint32_t>;
