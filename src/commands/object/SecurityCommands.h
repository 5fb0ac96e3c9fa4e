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
  virtual CZulLogEntry Logged() const = 0;
  /// The object's list as the change leaves it.
  virtual CZulACL Changed(const CZulACL& current) const = 0;
  virtual void Mirror(const CZulObject& object) const = 0;
  /// The head of the change's records, for the server `destination`.
  zul::ObjectHead HeadFor(zul::LID destination, int32_t mode) const;
};

/// One change of who may do what: `Derived` adds its traits, its checks, its rows and what it makes of the object's
/// list, and `Value()`, what it sets, and `Recorded(logged)`, what its records keep of that; this makes its two records
/// and the command again for the local copy. A record makes the command again from what it kept.
///
/// The logged record keeps the times that the change was made against; the queued one the object's times as this
/// process knows them, and it raises InvalidObject when the process does not know the object.
template <class Derived, zul::ObjectOp kOperation, class Value>
class CZulObjectProtectionCmdRepT : public CZulCmdRepT<Derived, CZulObjectProtectionCmdRep> {
  using Base = CZulCmdRepT<Derived, CZulObjectProtectionCmdRep>;

 public:
  static constexpr zul::ObjectOp kOp = kOperation;
  using RecordValue = Value;

  CZulObjectProtectionCmdRepT() = default;
  using Base::Base;

  /// The record of the change for `destination`, while that server is off line.
  CZulLogEntry Logged(zul::LID destination) const {
    zul::LoggedObjectProtection<Derived> record{};
    record.value = Self().Recorded(/*logged=*/true);
    this->FillLoggedTimes(record);
    return CZulObjectLogEntryRep::Logged(this->HeadFor(destination, zul::ObjectHead::kLoggedMode), record);
  }

  /// The record of the change's row, for the command cache of `destination`.
  CZulLogEntry Queued(zul::LID destination) const {
    zul::QueuedObjectProtection<Derived> record{};
    record.value = Self().Recorded(/*logged=*/false);
    this->FillQueuedTimes(record);
    record.time = this->m_Time;
    return CZulObjectLogEntryRep::Queued(this->HeadFor(destination, zul::ObjectHead::kQueuedMode), record);
  }

 private:
  const Derived& Self() const { return static_cast<const Derived&>(*this); }
  CZulLogEntry Queued() const final { return Queued(this->GetDestinationLID()); }
  CZulLogEntry Logged() const final { return Logged(this->GetDestinationLID()); }
  void Mirror(const CZulObject& object) const final {
    CZulCmdT<Derived>(object, Self().Value(), this->m_Time).SendLocal();
  }
};

/// Gives an object a new access list; NoACL stands for the effective user's default list. The user needs the right to
/// protect objects, and the list's leave to change it or to be its owner.
class CZulObjectSetACLCmdRep final
    : public CZulObjectProtectionCmdRepT<CZulObjectSetACLCmdRep, zul::ObjectOp::SetACL, CZulACL> {
 public:
  static constexpr zul::CommandTraits kTraits = zul::ObjectChangeTraits("CZulObjectSetACLCmdRep");

  CZulObjectSetACLCmdRep() = default;
  CZulObjectSetACLCmdRep(const CZulObject& object, const CZulACL& acl, const CZulDateTime& time = CZulDateTime::NoDate);
  CZulObjectSetACLCmdRep(const CZulObject& object, const CZulACL& acl, const CZulDateTime& time,
                         const CZulDateTime& lastModified, const CZulDateTime& conflictTime);
  CZulObjectSetACLCmdRep(zul::LID lid, zul::DID did, zul::Scope scope, const CZulACL& acl, const CZulDateTime& time);

  const CZulACL& GetACL() const { return m_ACL; }
  const CZulACL& Value() const { return m_ACL; }
  const CZulACL& Recorded(bool /*logged*/) const { return m_ACL; }

  void Request(auto& wire) {
    ObjectFields(wire);
    wire(m_ACL);
  }

  bool BeforeExecute(bool firstHop, bool direct) override;
  void Execute(CZulODBCConnection& database) override;

 private:
  CZulACL Changed(const CZulACL& current) const override;

  CZulACL m_ACL;
};
using CZulObjectSetACLCmd = CZulCmdT<CZulObjectSetACLCmdRep>;

/// Makes a user the object's owner. Either the user's right to take ownership or the list's leave will do. A change
/// that brings its own time is checked for conflicts, one that asks for now is not.
class CZulObjectSetOwnerCmdRep final
    : public CZulObjectProtectionCmdRepT<CZulObjectSetOwnerCmdRep, zul::ObjectOp::SetOwner, zul::OIDKey> {
 public:
  static constexpr zul::CommandTraits kTraits = zul::ObjectChangeTraits("CZulObjectSetOwnerCmdRep");

  CZulObjectSetOwnerCmdRep() = default;
  CZulObjectSetOwnerCmdRep(const CZulObject& object, const CZulUser& owner,
                           const CZulDateTime& time = CZulDateTime::NoDate);
  CZulObjectSetOwnerCmdRep(const CZulObject& object, const CZulUser& owner, const CZulDateTime& time,
                           const CZulDateTime& lastModified, const CZulDateTime& conflictTime);
  /// For a logged change that is replayed: the owner by its key.
  CZulObjectSetOwnerCmdRep(const CZulObject& object, zul::OIDKey owner, const CZulDateTime& time,
                           const CZulDateTime& lastModified, const CZulDateTime& conflictTime);
  /// For the queue's writer: the owner is of the object's server.
  CZulObjectSetOwnerCmdRep(zul::LID lid, zul::DID did, zul::Scope scope, zul::OIDKey owner, const CZulDateTime& time);

  const CZulUser& GetOwner() const { return m_Owner; }
  const CZulUser& Value() const { return m_Owner; }
  /// No owner is the key 0 in the log, and the local server's in the queue, whose writer takes only the DID.
  zul::OIDKey Recorded(bool logged) const;

  void Request(auto& wire) {
    ObjectFields(wire);
    wire(zul::InFullAsReference(m_Owner));
  }

  bool BeforeExecute(bool firstHop, bool direct) override;
  void Execute(CZulODBCConnection& database) override;

 private:
  CZulACL Changed(const CZulACL& current) const override;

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

  /// The record for the command cache of `destination`: the user stamps the object as modified and, unless NoDate, in
  /// conflict from that time. It keeps the object's last change as this process knows it, and raises InvalidObject
  /// when the process does not know the object.
  static CZulLogEntry Queued(zul::LID destination, zul::LID lid, zul::DID did, zul::Scope scope, const CZulUser& user,
                             const CZulDateTime& modified, const CZulDateTime& conflictTime);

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

  /// The record for the command cache of `destination`, headed with the users on the local server. It looks nothing
  /// up.
  static CZulLogEntry Queued(zul::LID destination, zul::LID lid, zul::DID did, int32_t to, int32_t from);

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

  /// The record for the command cache of `destination`, headed with the users on the local server. It looks nothing
  /// up.
  static CZulLogEntry Queued(zul::LID destination, zul::LID lid, zul::DID did);

 private:
  zul::LID m_LID = 0;
  zul::DID m_DID = 0;
};
using CZulObjectRemoveConflictCmd = CZulCmdT<CZulObjectRemoveConflictCmdRep>;

namespace zul {

/// A new access list or owner, with the object's times and the change's own between them.
template <class Command>
struct ObjectProtectionRecord {
  static constexpr ObjectOp kOp = Command::kOp;

  typename Command::RecordValue value{};
  CZulDateTime lastModified;
  CZulDateTime time;
  CZulDateTime conflictTime;

  void Fields(auto& wire) { wire(value, lastModified, time, conflictTime); }
};

template <class Command>
struct LoggedObjectProtection : ObjectProtectionRecord<Command> {
  /// Sends the change again, with the times that it was made against.
  void Replay(const ObjectHead& head) const {
    CZulCmdT<Command>(head.Object(), this->value, this->time, this->lastModified, this->conflictTime)
        .Send(head.destination);
  }
};

template <class Command>
struct QueuedObjectProtection : ObjectProtectionRecord<Command> {
  /// The access list and the owner are one column each.
  void Write(const ObjectHead& head, CZulODBCConnection& database) const {
    CZulCmdT<Command>(head.lid, head.did, head.scope, this->value, this->time).RunOn(database);
  }
};

/// The user who stamps the object, its last change as it was known, and the two new times.
struct QueuedObjectSetTimestamp {
  static constexpr ObjectOp kOp = ObjectOp::SetTimestamp;

  RecordedOID user{};
  CZulDateTime lastModified;
  CZulDateTime modified;
  CZulDateTime conflictTime;

  void Fields(auto& wire) { wire(user, lastModified, modified, conflictTime); }
  void Write(const ObjectHead& head, CZulODBCConnection& database) const;
};

/// The rows' Local values, to and from. The records of the conflict table name the object without its scope.
struct QueuedObjectSetConflict {
  static constexpr ObjectOp kOp = ObjectOp::SetConflict;

  int32_t first = 0;
  int32_t second = 0;

  void Fields(auto& wire) { wire(first, second); }
  void Write(const ObjectHead& head, CZulODBCConnection& database) const;
};

struct QueuedObjectRemoveConflict {
  static constexpr ObjectOp kOp = ObjectOp::RemoveConflict;

  void Fields(auto& /*wire*/) {}
  void Write(const ObjectHead& head, CZulODBCConnection& database) const;
};

}  // namespace zul

// The commands of the other records, which an entry needs whole wherever one of these commands is used.
#include "commands/object/ObjectRecords.h"
