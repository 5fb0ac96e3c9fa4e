#pragma once

#include <zul/directory/CZulGroup.h>
#include <zul/directory/CZulUser.h>

#include "commands/entity/CZulEntityCmdRep.h"
#include "values/OIDWire.h"

/// Stores a new group, or one of another server's again under its DID, with its members. A new group is given a DID
/// and a name that no other group of the server has.
class CZulGroupInsertCmdRep final : public CZulCmdRepT<CZulGroupInsertCmdRep, CZulEntityCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits = ChangeTraits("CZulGroupInsertCmdRep");
  static constexpr auto kOp = zul::GroupOp::Insert;
  using Handle = CZulGroup;
  using RecordValue = CZulGroup;

  CZulGroupInsertCmdRep() = default;
  explicit CZulGroupInsertCmdRep(const CZulGroup& group, const CZulDateTime& timestamp = CZulDateTime::NoDate);

  void Request(auto& wire) {
    wire(m_Group, m_Timestamp);
    if constexpr (std::remove_cvref_t<decltype(wire)>::kReading) m_Target = zul::RecordedOID::Of(m_Group);
  }
  void Reply(auto& wire) {
    wire(m_Target.did, m_Timestamp);
    if constexpr (std::remove_cvref_t<decltype(wire)>::kReading) Learn();
  }

  void Execute(CZulODBCConnection& database) override;
  CZulLogEntry MakeLogEntry() const override;

 protected:
  void Check() const override;
  bool Prepare() override;
  void Finish() override;
  void Propagate() override;
  void Mirror() override;

 private:
  /// What the reply tells the sender.
  void Learn();

  CZulGroup m_Group;
};
using CZulGroupInsertCmd = CZulCmdT<CZulGroupInsertCmdRep>;

/// Writes a group's row and its members anew from the group carried, whose name no other group of the server may have.
class CZulGroupReplaceCmdRep final : public CZulCmdRepT<CZulGroupReplaceCmdRep, CZulEntityCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits = ChangeTraits("CZulGroupReplaceCmdRep");

  CZulGroupReplaceCmdRep() = default;
  explicit CZulGroupReplaceCmdRep(const CZulGroup& group, const CZulDateTime& timestamp = CZulDateTime::NoDate);

  void Request(auto& wire) {
    wire(m_Group, m_Timestamp);
    if constexpr (std::remove_cvref_t<decltype(wire)>::kReading) m_Target = zul::RecordedOID::Of(m_Group);
  }

  void Execute(CZulODBCConnection& database) override;

 protected:
  void Check() const override;
  bool Prepare() override;
  void Finish() override;
  void Mirror() override;

 private:
  CZulGroup m_Group;
};
using CZulGroupReplaceCmd = CZulCmdT<CZulGroupReplaceCmdRep>;

/// Caches a group's row and members from the local database.
class CZulGroupFetchCmdRep final : public CZulCmdRepT<CZulGroupFetchCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulGroupFetchCmdRep", .fromPeers = true, .afterQueue = false};

  CZulGroupFetchCmdRep() = default;
  explicit CZulGroupFetchCmdRep(const CZulGroup& group);

  zul::OIDKey Key() const { return {m_Group.GetLocationID(), m_Group.GetDataID()}; }
  /// The group with its data, once the reply is read.
  const CZulGroup& Group() const { return m_Group; }

  /// The request names the group by its LID and DID alone. Whatever else they name is no group, as a fetch of a
  /// group that is not there says.
  void Request(auto& wire) { wire(zul::ByNumbers(m_Group, zul::Scope::Group, zul::Error::InvalidGroup)); }
  void Reply(auto& wire) { wire(m_Group); }

  void Execute(CZulODBCConnection& database) override;

 private:
  CZulGroup m_Group;
};
using CZulGroupFetchCmd = CZulCmdT<CZulGroupFetchCmdRep>;

/// Deletes a group: its row, its memberships, and its entries in what is cached. Everyone cannot be deleted.
class CZulGroupDeleteCmdRep final : public CZulCmdRepT<CZulGroupDeleteCmdRep, CZulEntityCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits = ChangeTraits("CZulGroupDeleteCmdRep");
  static constexpr auto kOp = zul::GroupOp::Delete;
  using Handle = CZulGroup;

  using CZulCmdRepT::CZulCmdRepT;

  void Request(auto& wire) { wire(m_Target.lid, m_Target.did); }
  void Reply(auto& /*wire*/) {}

  void Execute(CZulODBCConnection& database) override;
  CZulLogEntry MakeLogEntry() const override;

 protected:
  void Check() const override;
  bool Prepare() override;
  void Finish() override;
  void Propagate() override;
  void Mirror() override;
};
using CZulGroupDeleteCmd = CZulCmdT<CZulGroupDeleteCmdRep>;

/// Adds a user of the group's server to the group, or with `kAdd` false removes one.
template <bool kAdd>
class CZulGroupMemberCmdRepT final : public CZulCmdRepT<CZulGroupMemberCmdRepT<kAdd>, CZulEntityCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits =
      CZulEntityCmdRep::ChangeTraits(kAdd ? "CZulGroupAddUserCmdRep" : "CZulGroupRemoveUserCmdRep");
  static constexpr auto kOp = kAdd ? zul::GroupOp::AddUser : zul::GroupOp::RemoveUser;
  using Handle = CZulGroup;
  using RecordValue = zul::RecordedOID;

  CZulGroupMemberCmdRepT() = default;
  CZulGroupMemberCmdRepT(const CZulGroup& group, const CZulUser& user);

  static CZulUser FromRecord(const zul::RecordedOID& user) { return CZulUser(user.MakeOID()); }

  const zul::RecordedOID& Member() const { return m_User; }

  void Request(auto& wire) { wire(this->m_Target, m_User); }
  void Reply(auto& /*wire*/) {}

  void Execute(CZulODBCConnection& database) override;
  CZulLogEntry MakeLogEntry() const override;

 protected:
  void Check() const override;
  bool Prepare() override;
  void Finish() override;
  void Mirror() override;

 private:
  zul::RecordedOID m_User;
};
// Constructed in the library only, so that every process finds the library's dispatch table.
extern template class CZulGroupMemberCmdRepT<true>;
extern template class CZulGroupMemberCmdRepT<false>;
using CZulGroupAddUserCmdRep = CZulGroupMemberCmdRepT<true>;
using CZulGroupRemoveUserCmdRep = CZulGroupMemberCmdRepT<false>;
using CZulGroupAddUserCmd = CZulCmdT<CZulGroupAddUserCmdRep>;
using CZulGroupRemoveUserCmd = CZulCmdT<CZulGroupRemoveUserCmdRep>;
