#pragma once

#include <zul/foundation/CZulString.h>

#include "commands/VerifyCommand.h"
#include "commands/entity/CZulEntityCmdRep.h"
#include "database/statements/EntityStatements.h"

/// Renames a user or a group. Among the users of a server, and among its groups, names differ in more than case.
class CZulEntitySetNameCmdRep final : public CZulEntitySetCmdRepT<CZulEntitySetNameCmdRep, zul::EntityOp::SetName,
                                                                  CZulString, CZulODBCEntitySetNameStatement> {
 public:
  static constexpr zul::CommandTraits kTraits = ChangeTraits("CZulEntitySetNameCmdRep");

  using CZulEntitySetCmdRepT::CZulEntitySetCmdRepT;

 protected:
  void Check() const override;
  bool Prepare() override;
  void Finish() override;
};
using CZulEntitySetNameCmd = CZulCmdT<CZulEntitySetNameCmdRep>;

/// Sets the rights of a user or a group. A group's change reaches its members at once.
class CZulEntitySetRightsCmdRep final : public CZulEntitySetCmdRepT<CZulEntitySetRightsCmdRep, zul::EntityOp::SetRights,
                                                                    int32_t, CZulODBCEntitySetRightsStatement> {
 public:
  static constexpr zul::CommandTraits kTraits = ChangeTraits("CZulEntitySetRightsCmdRep");

  using CZulEntitySetCmdRepT::CZulEntitySetCmdRepT;

 protected:
  void Check() const override;
  bool Prepare() override;
  void Finish() override;
};
using CZulEntitySetRightsCmd = CZulCmdT<CZulEntitySetRightsCmdRep>;

/// Gives a user or a group the contact of this DID on its server, which must exist; 0 takes it away. Users may set
/// their own.
class CZulEntitySetContactCmdRep final
    : public CZulEntitySetCmdRepT<CZulEntitySetContactCmdRep, zul::EntityOp::SetContact, zul::DID,
                                  CZulODBCEntitySetContactStatement> {
 public:
  static constexpr zul::CommandTraits kTraits = ChangeTraits("CZulEntitySetContactCmdRep");

  using CZulEntitySetCmdRepT::CZulEntitySetCmdRepT;

 protected:
  void Check() const override;
  bool Prepare() override;
  void Finish() override;
  /// Opens the new contact to the entity and marks it as a user's; the old one loses the mark when no user has it.
  void Propagate() override;

 private:
  zul::DID m_OldContact = 0;
};
using CZulEntitySetContactCmd = CZulCmdT<CZulEntitySetContactCmdRep>;

/// Stamps an entity's row and its cached time with the executing server's clock, or the time given. It checks no
/// right, so no peer may send it.
class CZulEntitySetTimestampCmdRep final : public CZulCmdRepT<CZulEntitySetTimestampCmdRep, CZulEntityCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulEntitySetTimestampCmdRep", .afterQueue = false};

  using CZulCmdRepT::CZulCmdRepT;

  void Request(auto& wire) { wire(m_Target, m_Timestamp); }

  void Execute(CZulODBCConnection& database) override;

 protected:
  void Check() const override {}
  bool Prepare() override { return true; }
  void Finish() override;
  void Mirror() override;
};
using CZulEntitySetTimestampCmd = CZulCmdT<CZulEntitySetTimestampCmdRep>;

/// Asks a server whether it has a user or group of that DID.
class CZulEntityVerifyCmdRep final : public CZulCmdRepT<CZulEntityVerifyCmdRep, zul::VerifyCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulEntityVerifyCmdRep", .fromPeers = true, .afterQueue = false};

  using CZulCmdRepT::CZulCmdRepT;

  void Execute(CZulODBCConnection& database) override;
  bool AfterExecute(bool done, bool firstHop, bool direct) override;

 private:
  bool IsOfKind(zul::Scope scope) const override { return zul::IsEntityScope(scope); }
};
using CZulEntityVerifyCmd = CZulCmdT<CZulEntityVerifyCmdRep>;

/// Deletes the row of a user or group, and nothing else, from an administrator. Another server may not send it, since
/// it erases what that server has no reason to erase.
class CZulEntityDeleteLocalCmdRep final : public CZulCmdRepT<CZulEntityDeleteLocalCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulEntityDeleteLocalCmdRep", .login = true};

  CZulEntityDeleteLocalCmdRep() = default;
  explicit CZulEntityDeleteLocalCmdRep(const CZulEntity& entity);

  zul::OIDKey Key() const { return {m_LID, m_DID}; }

  void Request(auto& wire) { wire(m_LID, m_DID); }

  bool BeforeExecute(bool firstHop, bool direct) override;
  void Execute(CZulODBCConnection& database) override;

 private:
  zul::LID m_LID = 0;
  zul::DID m_DID = 0;
};
using CZulEntityDeleteLocalCmd = CZulCmdT<CZulEntityDeleteLocalCmdRep>;
