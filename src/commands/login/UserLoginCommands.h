#pragma once

#include <array>

#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulUser.h>

#include "commands/entity/CZulEntityCmdRep.h"
#include "commands/entity/UserCommands.h"
#include "database/statements/EntityStatements.h"

// What governs a user's login and defaults. The password commands are never logged for a server that is off line, and
// their dumps leave the password out. Each names its user by LID and DID.

/// Sets a user's password. The text travels in the wire form of EncodePassword, made at the first server; the user's
/// server stores a salted hash of that, worked out before any lock or transaction is taken.
class CZulUserSetPasswordCmdRep final : public CZulCmdRepT<CZulUserSetPasswordCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{
      .name = "CZulUserSetPasswordCmdRep", .login = true, .logged = false, .fromPeers = true, .afterQueue = false};

  CZulUserSetPasswordCmdRep() = default;
  CZulUserSetPasswordCmdRep(const CZulUser& user, const CZulString& password);
  ~CZulUserSetPasswordCmdRep() override;

  const zul::RecordedOID& Target() const { return m_Target; }

  void Request(auto& wire) { wire(zul::UserNumbers{m_Target}, m_Timestamp, m_Password); }
  void Reply(auto& wire) { wire(m_Timestamp); }

  bool BeforeExecute(bool firstHop, bool direct) override;
  void Execute(CZulODBCConnection& database) override;
  bool AfterExecute(bool done, bool firstHop, bool direct) override;

 private:
  zul::RecordedOID m_Target;
  CZulDateTime m_Timestamp = CZulDateTime::NoDate;
  CZulString m_Password;
  /// Only where it is stored, and never on the wire. The command is in the shared heap, so this holds its bytes itself.
  std::array<char, 128> m_Hash{};
};
using CZulUserSetPasswordCmd = CZulCmdT<CZulUserSetPasswordCmdRep>;

/// Checks a password at the user's server, which answers only whether it matches. At the first server a match marks
/// the user as verified on this machine; a request from another server marks nobody. The slow comparison with the
/// stored hash is made after the database connection has gone back to the pool.
class CZulUserCheckPasswordCmdRep final : public CZulCmdRepT<CZulUserCheckPasswordCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{
      .name = "CZulUserCheckPasswordCmdRep", .login = false, .logged = false, .fromPeers = true, .afterQueue = false};

  CZulUserCheckPasswordCmdRep() = default;
  CZulUserCheckPasswordCmdRep(const CZulUser& user, const CZulString& password);
  ~CZulUserCheckPasswordCmdRep() override;

  const zul::RecordedOID& Target() const { return m_Target; }

  void Request(auto& wire) { wire(zul::UserNumbers{m_Target}, m_Password); }
  void Reply(auto& wire) { wire(m_Accepted); }

  bool BeforeExecute(bool firstHop, bool direct) override;
  void Execute(CZulODBCConnection& database) override;
  bool AfterExecute(bool done, bool firstHop, bool direct) override;

  bool Accepted() const { return m_Accepted; }

 private:
  zul::RecordedOID m_Target;
  CZulString m_Password;
  bool m_Accepted = false;
  /// What the user's row holds, from Execute to AfterExecute; never on the wire.
  std::array<char, 128> m_Hash{};
};
using CZulUserCheckPasswordCmd = CZulCmdT<CZulUserCheckPasswordCmdRep>;

/// Sets one of a user's defaults, the operation `kOperation` of its log. `Derived` adds its traits, its statement and
/// the steps but Mirror; this repeats it on the local copy.
template <class Derived, auto kOperation, class Value>
class CZulUserSettingCmdRepT : public CZulCmdRepT<Derived, CZulEntityCmdRep> {
 public:
  static constexpr auto kOp = kOperation;
  using Handle = CZulUser;
  using RecordValue = Value;

  CZulUserSettingCmdRepT() = default;
  CZulUserSettingCmdRepT(const CZulUser& user, const Value& value, const CZulDateTime& timestamp = CZulDateTime::NoDate)
      : CZulCmdRepT<Derived, CZulEntityCmdRep>(user, timestamp), m_Value(value) {}

  const Value& GetValue() const { return m_Value; }

  void Request(auto& wire) { wire(zul::UserNumbers{this->m_Target}, this->m_Timestamp, m_Value); }

 protected:
  void Mirror() override { CZulCmdT<Derived>(this->User(), m_Value, this->m_Timestamp).SendLocal(); }

  Value m_Value{};
};

/// The user's new objects get this list. The user or an administrator may set it.
class CZulUserSetDefaultACLCmdRep final
    : public CZulUserSettingCmdRepT<CZulUserSetDefaultACLCmdRep, zul::UserOp::SetDefaultACL, CZulACL> {
 public:
  static constexpr zul::CommandTraits kTraits = ChangeTraits("CZulUserSetDefaultACLCmdRep");

  using CZulUserSettingCmdRepT::CZulUserSettingCmdRepT;

  void Execute(CZulODBCConnection& database) override;

 protected:
  void Check() const override { RequireSelfOrAdministrator(zul::Error::CannotChangeDefaultACL); }
  bool Prepare() override;
  void Finish() override;
};
using CZulUserSetDefaultACLCmd = CZulCmdT<CZulUserSetDefaultACLCmdRep>;

/// Whether the user may log in from other servers. Setting what is set already does nothing.
class CZulUserSetRemoteLoginAllowedCmdRep final
    : public CZulUserSettingCmdRepT<CZulUserSetRemoteLoginAllowedCmdRep, zul::UserOp::SetRemoteLoginAllowed, bool> {
 public:
  static constexpr zul::CommandTraits kTraits = ChangeTraits("CZulUserSetRemoteLoginAllowedCmdRep");

  using CZulUserSettingCmdRepT::CZulUserSettingCmdRepT;

  void Execute(CZulODBCConnection& database) override;

 protected:
  void Check() const override { RequireSelfOrAdministrator(zul::Error::CannotAlterEntity); }
  bool Prepare() override;
  void Finish() override;
};
using CZulUserSetRemoteLoginAllowedCmd = CZulCmdT<CZulUserSetRemoteLoginAllowedCmdRep>;

/// The remote server that the user works with by default, named by its own LID; 0 for none. Setting what is set
/// already does nothing.
///
/// Where a client asked for it, the user's blocked time follows, as the system user: the server logs in as the user,
/// and each user of that login on any server takes as home contact the contact of the login's user on the new default
/// server, or, when that contact is one of this server's, gives it its blocked time and keeps none; without a default
/// server, or without a user there, the blocked time comes back to the login's own contact. Such a login is no proxy,
/// so each of these contacts is one of the user's own users'. What fails here is passed over, and the default server
/// stays changed.
class CZulUserSetDefaultRemoteServerCmdRep final
    : public CZulUserSettingCmdRepT<CZulUserSetDefaultRemoteServerCmdRep, zul::UserOp::SetDefaultRemoteServer,
                                    zul::LID> {
 public:
  static constexpr zul::CommandTraits kTraits = ChangeTraits("CZulUserSetDefaultRemoteServerCmdRep");
  /// The record names the server's record; the command, the server's own LID.
  using RecordValue = zul::OIDKey;

  using CZulUserSettingCmdRepT::CZulUserSettingCmdRepT;

  /// The LID of the server that the record names here; 0 for none, or for one that this server does not know.
  static zul::LID FromRecord(const zul::OIDKey& server);

  void Execute(CZulODBCConnection& database) override;

 protected:
  void Check() const override { RequireSelfOrAdministrator(zul::Error::CannotChangeDefaultServer); }
  bool Prepare() override;
  void Finish() override;
  void Propagate() override;

 private:
  CZulServer DefaultServer() const;
};
using CZulUserSetDefaultRemoteServerCmd = CZulCmdT<CZulUserSetDefaultRemoteServerCmdRep>;

/// How many users the executing server has of its own. The library does not ask it; other programs and servers may.
class CZulUserCountLocalUsersCmdRep final : public CZulCmdRepT<CZulUserCountLocalUsersCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{
      .name = "CZulUserCountLocalUsersCmdRep", .fromPeers = true, .afterQueue = true};

  CZulUserCountLocalUsersCmdRep() = default;

  void Request(auto& /*wire*/) {}
  void Reply(auto& wire) { wire(m_Count); }

  void Execute(CZulODBCConnection& database) override;

  uint32_t Count() const { return m_Count; }

 private:
  uint32_t m_Count = 0;
};
using CZulUserCountLocalUsersCmd = CZulCmdT<CZulUserCountLocalUsersCmdRep>;
