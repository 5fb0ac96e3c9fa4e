/*
 * Gives streamed objects their default behaviour: the class info is sent, read back and dropped,
 * and the fixup keeps the object.
 */
#include <zul/foundation/CZulStream.h>
#include <zul/foundation/CZulStreamable.h>

CZulStreamable::~CZulStreamable() = default;

void CZulStreamable::SendTo(CZulStream& stream) const { stream << GetClassInfo(); }

void CZulStreamable::ReceiveFrom(CZulStream& stream) {
  const CZulClassInfo* ignored = nullptr;
  stream >> ignored;
}

CZulStreamable* CZulStreamable::PostStreamingFixup() { return this; }
