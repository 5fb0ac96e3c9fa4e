#pragma once

#include <cstdint>

#include <zul/directory/CZulEntity.h>
#include <zul/foundation/CZulString.h>

#include "foundation/CZulRepT.h"
#include "values/OIDAccessor.h"

/// The cached data that users and groups have in common.
class CZulEntityRep : public CZulRepT<CZulEntityRep, CZulDataRep> {
 public:
  static constexpr const char* kClassName = "CZulEntityRep";

  CZulEntityRep();
  CZulEntityRep(const CZulString& name, int32_t rights, zul::OIDKey contact);
  CZulEntityRep(const CZulEntityRep&) = delete;
  ~CZulEntityRep() override;

  void Fields(auto& wire) {
    zul::Scope contactScope = zul::Scope::Contact;
    wire(m_Name, m_Rights, m_Contact, contactScope);
  }

  CZulString m_Name;
  int32_t m_Rights = 0;
  /// The DID is 0 for none.
  zul::OIDKey m_Contact;
};

class CZulEntityOIDRep : public CZulOIDRep {
 public:
  using CZulOIDRep::CZulOIDRep;
  CZulEntityOIDRep() = default;
  CZulEntityOIDRep(const CZulEntityOIDRep&) = delete;

  virtual int32_t GetEffectiveRights();
  void Dump(CZulDump& dump) const override;

 protected:
  /// The first step of deleting: an entity whose deletion is interrupted can do no more harm. Raises CannotDeleteEntity
  /// unless the caller may delete it.
  void RevokeRights();
};

using CZulEntityOIDRepAccessor = zul::PlainAccessor<CZulEntityRep>;
using CZulEntityOIDRepReadAccessor = zul::ReadAccessor<CZulEntityRep>;
using CZulEntityOIDRepWriteAccessor = zul::WriteAccessor<CZulEntityRep>;

namespace zul {

/// As much of `name` as the database keeps.
CZulString CutEntityName(const CZulString& name);

}  // namespace zul
