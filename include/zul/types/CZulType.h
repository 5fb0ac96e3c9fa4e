#pragma once

#include <zul/values/CZulOID.h>

/// A field or a category that objects can have.
class CZulType : public CZulOID {
 public:
  static const CZulType NoType;

  constexpr CZulType() = default;
  explicit CZulType(const CZulOID& oid) : CZulOID(oid) {}
  CZulType(zul::LID lid, zul::DID did, Scope scope) : CZulOID(lid, did, scope) {}

  CZulString GetDecoratedName() const override;

 protected:
  bool CanName(Scope scope) const override;
};

extern template class CZulList<CZulType>;
extern template class CZulOIDListT<CZulType>;
extern template class CZulOIDReferenceT<CZulType>;
extern template class CZulStreamedCopyT<CZulType>;
