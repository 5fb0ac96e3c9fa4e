#pragma once

#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulUser.h>

#include "commands/object/KeywordCommands.h"
#include "objects/ObjectLogEntries.h"
#include "values/OIDWire.h"

/// A change of who may do what with an object, sent to the object's server. The stored list always keeps the object's
/// owner, whatever the new one names; only the owner change moves it.
class CZulObjectProtectionCmdRep : public CZulObjectChangeCmdRep {
 public:
  CZulObjectProtectionCmdRep() = default;
  CZulObjectProtectionCmdRep(const CZulObject& object, const CZulDateTime& time);
  /// For a logged change that is replayed, with the times that it recorded.
  CZulObjectProtectionCmdRep(const CZulObject& object, const CZulDateTime& time, const CZulDateTime& lastModified,
                             const CZulDateTime& conflictTime);
  /// For the queue's writer.
  CZulObjectProtectionCmdRep(zul::LID lid, zul::DID did, zul::Scope scope, const CZulDateTime& time);

  void Reply(auto& wire) { wire(m_Time, m_Conflict, m_Stale); }

  bool QueueRequest() final;
  bool AfterExecute(bool done, bool firstHop, bool direct) final;
  void Log() final;

 protected:
  virtual CZulLogEntry Queued() const = 0;
  virtual CZulLogEntry Logged(const zul::ObjectHead& head) const = 0;
  /// The object's list as the change leaves it.
  virtual CZulACL Changed(const CZulACL& current) const = 0;
  virtual void Mirror(const CZulObject& object) const = 0;
};

/// Gives an object a new access list; NoACL stands for the effective user's default list. The user needs the right to
/// protect objects, and the list's leave to change it or to be its owner.
class CZulObjectSetACLCmdRep final : public CZulCmdRepT<CZulObjectSetACLCmdRep, CZulObjectProtectionCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits = zul::ObjectChangeTraits("CZulObjectSetACLCmdRep");

  CZulObjectSetACLCmdRep() = default;
  CZulObjectSetACLCmdRep(const CZulObject& object, const CZulACL& acl, const CZulDateTime& time = CZulDateTime::NoDate);
  CZulObjectSetACLCmdRep(const CZulObject& object, const CZulACL& acl, const CZulDateTime& time,
                         const CZulDateTime& lastModified, const CZulDateTime& conflictTime);
  CZulObjectSetACLCmdRep(zul::LID lid, zul::DID did, zul::Scope scope, const CZulACL& acl, const CZulDateTime& time);

  const CZulACL& GetACL() const { return m_ACL; }

  void Request(auto& wire) {
    ObjectFields(wire);
    wire(m_ACL);
  }

  bool BeforeExecute(bool firstHop, bool direct) override;
  void Execute(CZulODBCConnection& database) override;

 private:
  CZulLogEntry Queued() const override;
  CZulLogEntry Logged(const zul::ObjectHead& head) const override;
  CZulACL Changed(const CZulACL& current) const override;
  void Mirror(const CZulObject& object) const override;

  CZulACL m_ACL;
};
using CZulObjectSetACLCmd = CZulCmdT<CZulObjectSetACLCmdRep>;

/// Makes a user the object's owner. Either the user's right to take ownership or the list's leave will do. A change
/// that brings its own time is checked for conflicts, one that asks for now is not.
class CZulObjectSetOwnerCmdRep final : public CZulCmdRepT<CZulObjectSetOwnerCmdRep, CZulObjectProtectionCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits = zul::ObjectChangeTraits("CZulObjectSetOwnerCmdRep");

  CZulObjectSetOwnerCmdRep() = default;
  CZulObjectSetOwnerCmdRep(const CZulObject& object, const CZulUser& owner,
                           const CZulDateTime& time = CZulDateTime::NoDate);
  CZulObjectSetOwnerCmdRep(const CZulObject& object, const CZulUser& owner, const CZulDateTime& time,
                           const CZulDateTime& lastModified, const CZulDateTime& conflictTime);
  /// For the queue's writer: the owner is of the object's server.
  CZulObjectSetOwnerCmdRep(zul::LID lid, zul::DID did, zul::Scope scope, zul::DID owner, const CZulDateTime& time);

  const CZulUser& GetOwner() const { return m_Owner; }

  void Request(auto& wire) {
    ObjectFields(wire);
    wire(zul::InFullAsReference(m_Owner));
  }

  bool BeforeExecute(bool firstHop, bool direct) override;
  void Execute(CZulODBCConnection& database) override;

 private:
  CZulLogEntry Queued() const override;
  CZulLogEntry Logged(const zul::ObjectHead& head) const override;
  CZulACL Changed(const CZulACL& current) const override;
  void Mirror(const CZulObject& object) const override;

  CZulUser m_Owner;
  /// What is stored, which the queue's writer knows without the user.
  zul::DID m_OwnerDID = 0;
};
using CZulObjectSetOwnerCmd = CZulCmdT<CZulObjectSetOwnerCmdRep>;

namespace zul {

/// Whether a change of an object of `objectLID` by a value of a type of `typeLID` stamps our copy of the object: at the
/// first hop when the object is ours or the type is another server's, further on when the type is ours. A private
/// value on another server's object does not make it modified.
bool StampsHere(bool firstHop, LID objectLID, LID typeLID);
/// The last modification that a change made at `time` gives `object`. Our own objects take the time at which the
/// change reaches them, also when it was made earlier elsewhere and logged, so that their stamps follow the order of
/// their changes here. A copy keeps the stamp of the synchronisation that it last took part in: a stamp of its owner's
/// taken in the second of a change could hide further changes of that second, and the next synchronisation brings
/// the owner's stamp with whatever the copy missed.
CZulDateTime StampOf(const CZulObject& object, const CZulDateTime& time);

}  // namespace zul

/// Stamps an object's last modification, its modifier and, unless NoDate, its conflict time. The value and list
/// changes send it after their own; a change that moves a value of conflict interest also moves the conflict time.
/// Only those changes, where they end, stamp an object: another server has no say in it, as the conflict time decides
/// which of its changes come too late.
class CZulObjectSetTimestampCmdRep final : public CZulCmdRepT<CZulObjectSetTimestampCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulObjectSetTimestampCmdRep", .login = true};

  CZulObjectSetTimestampCmdRep() = default;
  CZulObjectSetTimestampCmdRep(const CZulObject& object, const CZulDateTime& time, const CZulDateTime& conflictTime);
  /// For the queue's writer.
  CZulObjectSetTimestampCmdRep(zul::LID lid, zul::DID did, zul::Scope scope, zul::StoredKey modifier,
                               const CZulDateTime& time, const CZulDateTime& conflictTime);
  CZulObjectSetTimestampCmdRep(zul::LID lid, zul::DID did, zul::Scope scope, const CZulUser& modifier,
                               const CZulDateTime& time, const CZulDateTime& conflictTime);

  zul::LID GetLID() const { return m_LID; }
  zul::DID GetDID() const { return m_DID; }
  zul::Scope GetScope() const { return m_Scope; }
  const CZulDateTime& GetLastModified() const { return m_LastModified; }
  const CZulDateTime& GetTime() const { return m_Time; }
  const CZulDateTime& GetConflictTime() const { return m_ConflictTime; }

  void Request(auto& wire) { wire(m_LID, m_DID, m_Scope, m_LastModified, m_Time, m_ConflictTime); }
  void Reply(auto& wire) { wire(m_Time); }

  bool BeforeExecute(bool firstHop, bool direct) override;
  bool QueueRequest() override;
  void Execute(CZulODBCConnection& database) override;
  bool AfterExecute(bool done, bool firstHop, bool direct) override;

 private:
  zul::LID m_LID = 0;
  zul::DID m_DID = 0;
  zul::Scope m_Scope = zul::Scope::NoScope;
  /// Decided where the command ends; it does not travel.
  CZulUser m_Modifier;
  zul::StoredKey m_ModifierKey;
  CZulDateTime m_LastModified = CZulDateTime::NoDate;
  CZulDateTime m_Time = CZulDateTime::NoDate;
  CZulDateTime m_ConflictTime = CZulDateTime::NoDate;
};
using CZulObjectSetTimestampCmd = CZulCmdT<CZulObjectSetTimestampCmdRep>;

/// Moves an object's rows of one Local value to another: its copy becomes the conflict copy when the object goes into
/// the conflict table.
class CZulObjectSetConflictCmdRep final : public CZulCmdRepT<CZulObjectSetConflictCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulObjectSetConflictCmdRep"};

  CZulObjectSetConflictCmdRep() = default;
  CZulObjectSetConflictCmdRep(zul::LID lid, zul::DID did, zul::Locality to, zul::Locality from);

  zul::StoredKey GetKey() const { return {m_LID, m_DID}; }
  int32_t GetNewLocal() const { return m_NewLocal; }
  int32_t GetOldLocal() const { return m_OldLocal; }

  void Request(auto& wire) { wire(m_LID, m_DID, m_NewLocal, m_OldLocal); }

  bool QueueRequest() override;
  void Execute(CZulODBCConnection& database) override;

 private:
  zul::LID m_LID = 0;
  zul::DID m_DID = 0;
  int32_t m_NewLocal = 0;
  int32_t m_OldLocal = 0;
};
using CZulObjectSetConflictCmd = CZulCmdT<CZulObjectSetConflictCmdRep>;

/// Deletes an object's conflict copy when it leaves the conflict table. The copy in memory is forgotten, so that the
/// next use fetches it again.
class CZulObjectRemoveConflictCmdRep final : public CZulCmdRepT<CZulObjectRemoveConflictCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulObjectRemoveConflictCmdRep"};

  CZulObjectRemoveConflictCmdRep() = default;
  CZulObjectRemoveConflictCmdRep(zul::LID lid, zul::DID did);

  zul::StoredKey GetKey() const { return {m_LID, m_DID}; }

  void Request(auto& wire) { wire(m_LID, m_DID); }

  bool QueueRequest() override;
  void Execute(CZulODBCConnection& database) override;
  bool AfterExecute(bool done, bool firstHop, bool direct) override;

 private:
  zul::LID m_LID = 0;
  zul::DID m_DID = 0;
};
using CZulObjectRemoveConflictCmd = CZulCmdT<CZulObjectRemoveConflictCmdRep>;
