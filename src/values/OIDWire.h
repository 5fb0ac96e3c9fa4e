#pragma once

#include <cstdint>

#include <zul/foundation/CZulException.h>
#include <zul/values/CZulOID.h>

#include "foundation/Wire.h"

namespace zul {

// In a list of wire fields a persistent handle travels in its full form. These choose one of the other two for a plain
// member: `wire(ById(m_User), AsCopy(m_Object))`.

/// Like a CZulOIDReferenceT.
class ById {
 public:
  explicit ById(CZulOID& oid) : m_OID(oid) {}

  void Fields(WireWriter& wire) const { m_OID.SendReference(wire.stream); }
  void Fields(WireReader& wire) const { m_OID.ReceiveReference(wire.stream); }

 private:
  CZulOID& m_OID;
};

/// Like a CZulStreamedCopyT.
class AsCopy {
 public:
  explicit AsCopy(CZulOID& oid) : m_OID(oid) {}

  void Fields(WireWriter& wire) const { m_OID.CZulOID::SendTo(wire.stream); }
  void Fields(WireReader& wire) const { m_OID.ReceiveCopy(wire.stream); }

 private:
  CZulOID& m_OID;
};

/// A list of identifiers as its count (4, signed) and each one by reference. A count below 0 or above 2^24 raises
/// StreamRead, and so does an early end, which leaves the list as it was.
template <class List>
class ListById {
 public:
  explicit ListById(List& list) : m_List(list) {}

  void Fields(WireWriter& wire) const {
    wire(static_cast<int32_t>(m_List.size()));
    for (auto element : m_List) wire(ById(element));
  }
  void Fields(WireReader& wire) const {
    int32_t count = 0;
    wire(count);
    if (count < 0 || count > kMostElements) throw CZulException(Error::StreamRead);
    List read;
    for (int32_t index = 0; index < count; ++index) {
      typename List::value_type element;
      wire(ById(element));
      read.push_back(element);
    }
    m_List = read;
  }

 private:
  static constexpr int32_t kMostElements = 1 << 24;

  List& m_List;
};

/// The shared identifier of these numbers, which must be of this scope: what is known here as another kind of thing
/// raises `otherKind`.
inline CZulOID SharedOfScope(LID lid, DID did, Scope scope, Error otherKind = Error::StreamRead) {
  CZulOID shared = CZulOID::MakeOID(lid, did, scope);
  if (!shared.IsNull() && shared.GetScope() != scope) throw CZulException(otherKind);
  return shared;
}

/// LID and DID alone, of a thing whose scope the reader knows: `wire(ByNumbers(m_User, Scope::User))`. An empty
/// handle travels as zeros. What the numbers name here must be of that scope, or reading raises `otherKind`.
class ByNumbers {
 public:
  ByNumbers(CZulOID& oid, Scope scope, Error otherKind = Error::StreamRead)
      : m_OID(oid), m_Scope(scope), m_OtherKind(otherKind) {}

  void Fields(WireWriter& wire) const { wire(m_OID.IsNull() ? LID{0} : m_OID.GetLocationID(), m_OID.GetDataID()); }
  void Fields(WireReader& wire) const {
    LID lid = 0;
    DID did = 0;
    wire(lid, did);
    m_OID.Rebind(SharedOfScope(lid, did, m_Scope, m_OtherKind));
  }

 private:
  CZulOID& m_OID;
  Scope m_Scope;
  Error m_OtherKind;
};

/// The full form, of which the reader keeps what a reference would say: for a field whose thing its own commands keep.
/// The time and the data that come with it are the sender's copy, which replaces nothing here; a thing known here as
/// another kind raises StreamRead.
class InFullAsReference {
 public:
  explicit InFullAsReference(CZulOID& oid) : m_OID(oid) {}

  void Fields(WireWriter& wire) const { m_OID.CZulOID::SendTo(wire.stream); }
  void Fields(WireReader& wire) const { m_OID.ReceiveFullAsReference(wire.stream); }

 private:
  CZulOID& m_OID;
};

}  // namespace zul
