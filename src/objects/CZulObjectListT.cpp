#include <zul/foundation/CZulStream.h>

#include "objects/ObjectListTemplates.h"

template class CZulObjectListT<CZulObject>;

CZulObjectReferenceList::CZulObjectReferenceList(const CZulObjectReferenceList& other) = default;

CZulObjectReferenceList& CZulObjectReferenceList::operator=(const CZulObjectReferenceList& other) = default;

CZulObjectReferenceList::~CZulObjectReferenceList() = default;

void CZulObjectReferenceList::SendTo(CZulStream& stream) const {
  stream << static_cast<int32_t>(size());
  for (const CZulObject& member : *this) member.SendReference(stream);
}

void CZulObjectReferenceList::ReceiveFrom(CZulStream& stream) {
  int32_t count = 0;
  stream >> count;
  if (count < 0) throw CZulException(zul::Error::StreamRead);
  // Read aside, so that a broken stream leaves the list as it was. Each member is read before it takes room, so a
  // false count runs into the end of the stream.
  CZulObjectListT<CZulObject> members;
  for (int32_t i = 0; i < count; ++i) {
    CZulObject member(CZulOID::NoOID);
    member.ReceiveReference(stream);
    members.push_back(member);
  }
  Rebind(members);
}
