#pragma once

#include <zul/directory/CZulEntity.h>

/// A named set of users.
class CZulGroup : public CZulEntity {
 public:
  static const CZulGroup NoGroup;

  constexpr CZulGroup() = default;
  explicit CZulGroup(const CZulOID& oid) : CZulEntity(oid) {}
  CZulGroup(zul::LID lid, zul::DID did) : CZulEntity(lid, did, Scope::Group) {}

  CZulString GetDecoratedName() const override;

 protected:
  bool CanName(Scope scope) const override;
};

extern template class CZulList<CZulGroup>;
extern template class CZulOIDListT<CZulGroup>;
extern template class CZulOIDReferenceT<CZulGroup>;
