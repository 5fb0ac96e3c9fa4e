/*
 * Carries a list of types over a stream as a 32-bit count followed by one OID reference per type,
 * an order and width on which SendTo and ReceiveFrom must agree.
 */
#include "query/CZulTypeReferenceList.h"

#include <zul/foundation/CZulStream.h>
#include <zul/values/CZulOIDReferenceT.h>

CZulTypeReferenceList::CZulTypeReferenceList() = default;

CZulTypeReferenceList::CZulTypeReferenceList(const CZulOIDListT<CZulType>& types) : CZulOIDListT<CZulType>(types) {}

CZulTypeReferenceList::CZulTypeReferenceList(const CZulTypeReferenceList& other) = default;

CZulTypeReferenceList& CZulTypeReferenceList::operator=(const CZulTypeReferenceList& other) = default;

CZulTypeReferenceList::~CZulTypeReferenceList() = default;

void CZulTypeReferenceList::SendTo(CZulStream& stream) const {
  stream << static_cast<int32_t>(size());
  for (const CZulType& type : *this) stream << CZulOIDReferenceT<CZulType>(type);
}

/// The count is not trusted: the list grows with the references that really arrive.
void CZulTypeReferenceList::ReceiveFrom(CZulStream& stream) {
  remove_all();
  int32_t count = 0;
  stream >> count;
  // A count of zero or less reads no reference and leaves the list empty.
  for (int32_t i = 0; i < count; ++i) {
    CZulOIDReferenceT<CZulType> reference;
    stream >> reference;
    push_back(reference);
  }
}
