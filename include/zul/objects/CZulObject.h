#pragma once

#include <zul/values/CZulOID.h>

/// A stored record of typed values.
class CZulObject : public CZulOID {
 public:
  static const CZulObject NoObject;

  constexpr CZulObject() = default;
  explicit CZulObject(const CZulOID& oid) : CZulOID(oid) {}
  CZulObject(zul::LID lid, zul::DID did, Scope scope) : CZulOID(lid, did, scope) {}

  CZulString GetDecoratedName() const override;

 protected:
  bool CanName(Scope scope) const override;
};

extern template class CZulList<CZulObject>;
extern template class CZulOIDListT<CZulObject>;
extern template class CZulOIDReferenceT<CZulObject>;
extern template class CZulStreamedCopyT<CZulObject>;
