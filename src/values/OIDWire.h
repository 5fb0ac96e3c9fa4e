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

/// The full form, of which the reader takes only the identifier, as from a reference: for a field whose thing its
/// own commands keep, so that what a sender says of it changes nothing here.
class FullById {
 public:
  explicit FullById(CZulOID& oid) : m_OID(oid) {}

  void Fields(WireWriter& wire) const { m_OID.CZulOID::SendTo(wire.stream); }
  void Fields(WireReader& wire) const { m_OID.ReceiveFullAsReference(wire.stream); }

 private:
  CZulOID& m_OID;
};

}  // namespace zul
