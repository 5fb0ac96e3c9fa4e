#pragma once

#include <zul/directory/CZulEntity.h>

/// An account on a server.
class CZulUser : public CZulEntity {
 public:
  static const CZulUser Nobody;

  constexpr CZulUser() = default;
  explicit CZulUser(const CZulOID& oid) : CZulEntity(oid) {}
  CZulUser(zul::LID lid, zul::DID did) : CZulEntity(lid, did, Scope::User) {}

  CZulString GetDecoratedName() const override;

 protected:
  bool CanName(Scope scope) const override;
};

extern template class CZulList<CZulUser>;
extern template class CZulOIDListT<CZulUser>;
extern template class CZulOIDReferenceT<CZulUser>;
