#pragma once

#include <type_traits>

#include <zul/directory/CZulUser.h>

#include "commands/entity/CZulEntityCmdRep.h"
#include "values/OIDWire.h"

namespace zul {

/// The user that a command is about, on the wire: its LID and DID.
struct UserNumbers {
  RecordedOID& user;

  void Fields(auto& wire) {
    wire(user.lid, user.did);
    if constexpr (std::remove_cvref_t<decltype(wire)>::kReading) user.scope = Scope::User;
  }
};

}  // namespace zul

/// Stores a new user, or one of another server's again under its DID, with its proxies. A new user is given a DID and
/// a name that no other user of the server has. The password is not touched.
class CZulUserInsertCmdRep final : public CZulCmdRepT<CZulUserInsertCmdRep, CZulEntityCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits = ChangeTraits("CZulUserInsertCmdRep");
  static constexpr auto kOp = zul::UserOp::Insert;
  using Handle = CZulUser;
  using RecordValue = CZulUser;

  CZulUserInsertCmdRep() = default;
  explicit CZulUserInsertCmdRep(const CZulUser& user, const CZulDateTime& timestamp = CZulDateTime::NoDate);

  const CZulUser& GetUser() const { return m_User; }

  void Request(auto& wire) {
    wire(m_User, m_Timestamp);
    if constexpr (std::remove_cvref_t<decltype(wire)>::kReading) m_Target = zul::RecordedOID::Of(m_User);
  }
  void Reply(auto& wire) {
    int32_t sid = m_User.IsNull() ? -1 : m_User.GetSID();
    wire(m_Target.did, sid, m_Timestamp);
    if constexpr (std::remove_cvref_t<decltype(wire)>::kReading) Learn();
  }

  void Execute(CZulODBCConnection& database) override;
  CZulLogEntry MakeLogEntry() const override;

 protected:
  void Check() const override;
  bool Prepare() override;
  void Finish() override;
  /// A user of this server takes its contact as a user's.
  void Propagate() override;
  void Mirror() override;

 private:
  void Learn();

  CZulUser m_User;
};
using CZulUserInsertCmd = CZulCmdT<CZulUserInsertCmdRep>;

/// Writes a user's row, but for the password, and its proxies anew from the user carried, whose name no other user of
/// the server may have.
class CZulUserReplaceCmdRep final : public CZulCmdRepT<CZulUserReplaceCmdRep, CZulEntityCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits = ChangeTraits("CZulUserReplaceCmdRep");

  CZulUserReplaceCmdRep() = default;
  explicit CZulUserReplaceCmdRep(const CZulUser& user, const CZulDateTime& timestamp = CZulDateTime::NoDate);

  const CZulUser& GetUser() const { return m_User; }

  void Request(auto& wire) {
    wire(m_User, m_Timestamp);
    if constexpr (std::remove_cvref_t<decltype(wire)>::kReading) m_Target = zul::RecordedOID::Of(m_User);
  }

  void Execute(CZulODBCConnection& database) override;

 protected:
  void Check() const override;
  bool Prepare() override;
  void Finish() override;
  void Mirror() override;

 private:
  CZulUser m_User;
};
using CZulUserReplaceCmd = CZulCmdT<CZulUserReplaceCmdRep>;

/// Caches a user's row, groups and proxies from the local database. The request names the user by LID and DID.
class CZulUserFetchCmdRep final : public CZulCmdRepT<CZulUserFetchCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulUserFetchCmdRep", .fromPeers = true, .afterQueue = false};

  CZulUserFetchCmdRep() = default;
  explicit CZulUserFetchCmdRep(const CZulUser& user);

  const CZulUser& GetUser() const { return m_User; }

  void Request(auto& wire) { wire(zul::ByNumbers(m_User, zul::Scope::User)); }
  void Reply(auto& wire) { wire(m_User); }

  void Execute(CZulODBCConnection& database) override;

 private:
  CZulUser m_User;
};
using CZulUserFetchCmd = CZulCmdT<CZulUserFetchCmdRep>;

/// The first step of deleting a user: it leaves its groups, the proxies, the default lists and the user table, and
/// what it owned passes to the successor.
class CZulUserPrepareForDeleteCmdRep final : public CZulCmdRepT<CZulUserPrepareForDeleteCmdRep, CZulEntityCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits = ChangeTraits("CZulUserPrepareForDeleteCmdRep");
  static constexpr auto kOp = zul::UserOp::PrepareForDelete;
  using Handle = CZulUser;
  /// The successor's DID.
  using RecordValue = zul::DID;

  CZulUserPrepareForDeleteCmdRep() = default;
  CZulUserPrepareForDeleteCmdRep(const CZulUser& user, zul::DID successor,
                                 const CZulDateTime& timestamp = CZulDateTime::NoDate);

  zul::DID Successor() const { return m_Successor; }

  void Request(auto& wire) { wire(zul::UserNumbers{m_Target}, m_Successor, m_Timestamp); }

  void Execute(CZulODBCConnection& database) override;
  CZulLogEntry MakeLogEntry() const override;

 protected:
  void Check() const override;
  bool Prepare() override;
  void Finish() override;
  void Propagate() override;
  void Mirror() override;

 private:
  zul::DID m_Successor = 0;
};
using CZulUserPrepareForDeleteCmd = CZulCmdT<CZulUserPrepareForDeleteCmdRep>;

/// Deletes a user's row, once it has been prepared for that.
class CZulUserDeleteCmdRep final : public CZulCmdRepT<CZulUserDeleteCmdRep, CZulEntityCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits = ChangeTraits("CZulUserDeleteCmdRep");
  static constexpr auto kOp = zul::UserOp::Delete;
  using Handle = CZulUser;

  using CZulCmdRepT::CZulCmdRepT;

  void Request(auto& wire) { wire(zul::UserNumbers{m_Target}); }
  void Reply(auto& /*wire*/) {}

  void Execute(CZulODBCConnection& database) override;
  CZulLogEntry MakeLogEntry() const override;

 protected:
  void Check() const override;
  bool Prepare() override;
  void Finish() override;
  /// The user's contact may be deleted again, and is no user's once nobody else has it.
  void Propagate() override;
  void Mirror() override;

 private:
  zul::DID m_Contact = 0;
};
using CZulUserDeleteCmd = CZulCmdT<CZulUserDeleteCmdRep>;

/// Lets a user of the same server act as the user, or with `kAdd` false no longer. Users may choose their own.
template <bool kAdd>
class CZulUserProxyCmdRepT final : public CZulCmdRepT<CZulUserProxyCmdRepT<kAdd>, CZulEntityCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits = CZulEntityCmdRep::ChangeTraits(
      kAdd ? "CZulUserAddProxyCmdRep" : "CZulUserRemoveProxyCmdRep", /*rebuiltLogged=*/true);
  static constexpr auto kOp = kAdd ? zul::UserOp::AddProxy : zul::UserOp::RemoveProxy;
  using Handle = CZulUser;
  using RecordValue = zul::RecordedOID;

  CZulUserProxyCmdRepT() = default;
  CZulUserProxyCmdRepT(const CZulUser& user, const CZulUser& proxy,
                       const CZulDateTime& timestamp = CZulDateTime::NoDate);

  static CZulUser FromRecord(const zul::RecordedOID& proxy) { return CZulUser(proxy.MakeOID()); }

  const zul::RecordedOID& Proxy() const { return m_Proxy; }

  void Request(auto& wire) { wire(m_Proxy, this->m_Target, this->m_Timestamp); }

  void Execute(CZulODBCConnection& database) override;
  CZulLogEntry MakeLogEntry() const override;

 protected:
  void Check() const override;
  bool Prepare() override;
  void Finish() override;
  void Mirror() override;

 private:
  zul::RecordedOID m_Proxy;
};
// Constructed in the library only, so that every process finds the library's dispatch table.
extern template class CZulUserProxyCmdRepT<true>;
extern template class CZulUserProxyCmdRepT<false>;
using CZulUserAddProxyCmdRep = CZulUserProxyCmdRepT<true>;
using CZulUserRemoveProxyCmdRep = CZulUserProxyCmdRepT<false>;
using CZulUserAddProxyCmd = CZulCmdT<CZulUserAddProxyCmdRep>;
using CZulUserRemoveProxyCmd = CZulCmdT<CZulUserRemoveProxyCmdRep>;
