#pragma once

#include <zul/directory/CZulGroup.h>

#include "directory/CZulDIDArrayRep.h"
#include "directory/CZulEntityRep.h"
#include "values/CZulOIDRepT.h"

class CZulGroupRep final : public CZulRepT<CZulGroupRep, CZulEntityRep> {
 public:
  static constexpr const char* kClassName = "CZulGroupRep";

  using CZulRepT::CZulRepT;

  int get_size() const override;
  void Fields(auto& wire) { wire(m_Users); }

  /// Everyone has its members without listing them.
  CZulDIDArrayRep m_Users;
};

class CZulGroupOIDRep final : public CZulOIDRepT<CZulGroupOIDRep, CZulGroupRep, CZulEntityOIDRep> {
 public:
  static constexpr const char* kClassName = "CZulGroupOIDRep";

  using CZulOIDRepT::CZulOIDRepT;

  void Delete() override;
  void Undelete() override;
  void Dump(CZulDump& dump) const override;

 protected:
  void Fetch() override;
};

using CZulGroupOIDRepReadAccessor = zul::ReadAccessor<CZulGroupRep>;
using CZulGroupOIDRepWriteAccessor = zul::WriteAccessor<CZulGroupRep>;

namespace zul {

/// The users that `group` lists. It is a copy, so that walking it takes no lock.
CZulDIDArrayRep ListedUsers(const CZulGroup& group);

/// Enter and remove a membership in what is cached of both sides.
void CacheMembership(const CZulGroup& group, const CZulUser& user);
void UncacheMembership(const CZulGroup& group, const CZulUser& user);

}  // namespace zul
