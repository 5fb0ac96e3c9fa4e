#pragma once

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

}  // namespace zul
