#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulUser.h>
#include <zul/servers/CZulServer.h>

#include "directory/CZulDIDArrayRep.h"
#include "directory/CZulEntityRep.h"
#include "directory/CZulProxySet.h"
#include "values/CZulOIDRepT.h"

class CZulUserRep final : public CZulRepT<CZulUserRep, CZulEntityRep> {
 public:
  static constexpr const char* kClassName = "CZulUserRep";

  using CZulRepT::CZulRepT;

  int get_size() const override;
  void Fields(zul::WireWriter& wire) const;
  void Fields(zul::WireReader& wire);

  /// Everyone need not be among them. After a change, call CZulUser::UpdateSID.
  CZulDIDArrayRep m_Groups;
  CZulProxySet m_Proxies;
  /// Its owner may be missing; CZulUser::GetDefaultACL supplies it.
  CZulACL m_DefaultACL;
  CZulServer m_DefaultRemoteServer;
  bool m_RemoteLoginAllowed = false;
};

/// Also holds what the instance knows about a user that is not stored, and so outlives the cached data.
class CZulUserOIDRep final : public CZulOIDRepT<CZulUserOIDRep, CZulUserRep, CZulEntityOIDRep> {
 public:
  static constexpr const char* kClassName = "CZulUserOIDRep";
  static constexpr int32_t kNoSID = -1;

  /// Raises InvalidUser for Nobody.
  static CZulUserOIDRep& Of(const CZulUser& user);

  using CZulOIDRepT::CZulOIDRepT;

  int32_t GetEffectiveRights() override;
  /// The new data may list other groups, so this retires the SID.
  void SetData(CZulRep* data) override;
  void Delete() override;
  void Undelete() override;
  int get_size() const override;
  void Dump(CZulDump& dump) const override;

  /// The lists refer to their owner, so a deleted user is freed only after this.
  void ReleaseACLs();

  std::atomic<uint32_t> m_SessionReferences = 0;
  std::atomic<bool> m_Verified = false;
  std::atomic<int32_t> m_SID = kNoSID;

  CZulMutex m_ACLMutex;
  zul::SharedSet<CZulACL> m_ACLs;
  /// How many lists the last sweep of m_ACLs left.
  size_t m_ACLsKept = 0;

 protected:
  void Fetch() override;
};

using CZulUserOIDRepAccessor = zul::PlainAccessor<CZulUserRep>;
using CZulUserOIDRepReadAccessor = zul::ReadAccessor<CZulUserRep>;
using CZulUserOIDRepWriteAccessor = zul::WriteAccessor<CZulUserRep>;

namespace zul {

/// The groups that `user` lists. It is a copy, so that walking it takes no lock.
CZulDIDArrayRep ListedGroups(const CZulUser& user);

/// The default list that the row of `user`, who is called `name`, stores. One that cannot be decoded is written to the
/// log and read as an empty list, which lets nobody but the owner at the user's new objects, so that one damaged row
/// keeps neither the user nor the server from working.
CZulACL StoredDefaultACL(const CZulUser& user, const CZulString& name, std::string_view text, bool intern);

}  // namespace zul
