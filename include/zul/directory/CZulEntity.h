#pragma once

#include <zul/values/CZulOID.h>

/// A user or a group.
class CZulEntity : public CZulOID {
 public:
  constexpr CZulEntity() = default;
  explicit CZulEntity(const CZulOID& oid) : CZulOID(oid) {}
  CZulEntity(zul::LID lid, zul::DID did, Scope scope) : CZulOID(lid, did, scope) {}

  /// Whether it may add, change and delete servers. The system user may.
  bool CanAdministrateServers() const;

 protected:
  bool CanName(Scope scope) const override;
};

extern template class CZulList<CZulEntity>;
extern template class CZulOIDListT<CZulEntity>;
extern template class CZulOIDReferenceT<CZulEntity>;
