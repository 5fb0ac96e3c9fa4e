#pragma once

#include <cstdint>
#include <functional>
#include <type_traits>

#include <zul/objects/CZulObject.h>
#include <zul/servers/Notification.h>
#include <zul/types/CZulAttribute.h>
#include <zul/types/CZulKeyword.h>
#include <zul/values/CZulDateTime.h>

#include "commands/CZulCmdRepT.h"
#include "database/Records.h"
#include "objects/ObjectLogEntries.h"

class CZulObjectRep;

namespace zul {

/// The traits of a change to an object, which users ask the object's server, or the server of a value's type, for.
constexpr CommandTraits ObjectChangeTraits(const char* name) {
  return {.name = name, .login = true, .logged = true, .fromPeers = true, .rebuiltLogged = false};
}

/// Look-ups of the commands in an object's data as it is, whoever may read what.
bool HoldsValue(const CZulObjectRep& data, const CZulKeyword& value);
bool HoldsType(const CZulObjectRep& data, const CZulType& type);
bool HoldsAttribute(const CZulObjectRep& data, const CZulKeyword& attribute);

/// The `Local` of a value row that a change of `flag` writes.
Locality RowLocality(LocalFlag flag, LID typeLID);

}  // namespace zul

/// What every change to an object carries to its server and back: the object, the times that its issuer saw, and the
/// two answers that decide what the first server on the way does with its own copy.
///
/// The owner refuses a change for a conflict time that is not its own with Conflict, and marks one for a copy that
/// was modified meanwhile as stale. The first server then records the conflict and repeats the change on its copy, now
/// a conflict copy, or fetches the stale copy anew.
class CZulObjectChangeCmdRep : public CZulCmdRep {
 public:
  CZulObjectChangeCmdRep() = default;
  CZulObjectChangeCmdRep(const CZulObject& object, zul::LocalFlag flag, const CZulDateTime& time);
  /// For a queued change, which only writes rows.
  CZulObjectChangeCmdRep(zul::LID lid, zul::DID did, zul::Scope scope, zul::LocalFlag flag);

  /// The time that the change was stamped with; the issuer's own last-modification time when it changed nothing.
  const CZulDateTime& GetTime() const { return m_Time; }
  zul::LID GetLID() const { return m_LID; }
  zul::DID GetDID() const { return m_DID; }
  zul::Scope GetScope() const { return m_Scope; }
  zul::LocalFlag GetLocalFlag() const { return m_LocalFlag; }
  const CZulDateTime& GetLastModified() const { return m_LastModified; }
  const CZulDateTime& GetConflictTime() const { return m_ConflictTime; }
  bool IsConflict() const { return m_Conflict; }
  bool IsStale() const { return m_Stale; }

 protected:
  /// Raises InvalidObject when the server does not know the object.
  CZulObject Object() const;
  /// The object where the change ends, for a check. Another server may change only the objects that this one serves:
  /// our copies of other servers' objects change by what our own clients do and by what their owners answer.
  CZulObject CheckedObject() const;
  /// Turns a normal change into one of the conflict copy while the object is in conflict here. Another server's change
  /// is a normal one whatever it says, so that its value is numbered here.
  void FollowConflict();
  /// Raises Conflict, remembering why, when the object's conflict time is not the issuer's.
  void CheckConflictTime(const CZulObject& object);
  /// NoDate becomes now.
  void StampNow();
  void CheckStale(const CZulObject& object);
  /// On the first server of a change that its owner refused for the conflict time: records the conflict and lets the
  /// change go on as a success. False when it was refused for another reason.
  bool TakeConflict(bool firstHop, bool direct);
  /// On the first server of a change that its owner took: repeats it on the local copy, or reloads that. A change that
  /// a replay sends leaves the copy as it is, unless the owner refused it as a conflict.
  void FollowOwner(const CZulObject& object, const std::function<void()>& mirror) const;
  /// Where the change ends, the object stays write-locked from the checks until its copy has changed, so that no other
  /// change of it comes between what this one found, the sequence and list that it queues, and what it applies. A
  /// change from another server holds no lock of its issuer's.
  void HoldObject(const CZulObject& object);
  /// Lets the object go, also when the change ends early or fails.
  void ReleaseObject();
  /// Lets the object go when AfterExecute returns, whichever way.
  class ObjectRelease {
   public:
    explicit ObjectRelease(CZulObjectChangeCmdRep& command) : m_Command(command) {}
    ObjectRelease(const ObjectRelease&) = delete;
    ObjectRelease& operator=(const ObjectRelease&) = delete;
    ~ObjectRelease() { m_Command.ReleaseObject(); }

   private:
    CZulObjectChangeCmdRep& m_Command;
  };

  void ObjectFields(auto& wire) { wire(m_LID, m_DID, m_Scope, m_LastModified, m_Time, m_ConflictTime); }

  /// The times of a logged record: those that the change was made against, and the one that it got here.
  void FillLoggedTimes(auto& record) const {
    record.lastModified = m_LastModified;
    record.time = m_Time;
    record.conflictTime = m_ConflictTime;
  }
  /// The times of a queued record: the object's as this process knows them. Raises InvalidObject when the process does
  /// not know the object.
  void FillQueuedTimes(auto& record) const {
    const CZulObject object = Object();
    record.lastModified = object.GetLastModified(/*fetch=*/true);
    record.conflictTime = object.GetConflictTime();
  }

  zul::LID m_LID = 0;
  zul::DID m_DID = 0;
  zul::Scope m_Scope = zul::Scope::NoScope;
  zul::LocalFlag m_LocalFlag = zul::LocalFlag::Normal;
  CZulDateTime m_LastModified = CZulDateTime::NoDate;
  CZulDateTime m_Time = CZulDateTime::NoDate;
  CZulDateTime m_ConflictTime = CZulDateTime::NoDate;
  bool m_Conflict = false;
  bool m_Stale = false;

 private:
  CZulObject m_Held;
};

/// A change of one value of an object, sent to the server of the value's type: the object's own server for its shared
/// values, the local server for the user's private ones. The owner queues the rows and updates its copy and indexes at
/// once; the first server on the way repeats the change on its own copy.
///
/// Adding a value takes the type's leave to create values, removing one its leave to delete them, and replacing the
/// values of a type, which removes those that the user cannot see, also its leave to read them (NoCreateAccess,
/// NoDeleteAccess, NoReadAccess). Values of the local server's types and of private types need no right to modify the
/// object; others need it (NoModifyAccess). A value of a type that is gone may always go.
class CZulObjectValueChangeCmdRep : public CZulObjectChangeCmdRep {
 public:
  CZulObjectValueChangeCmdRep() = default;
  CZulObjectValueChangeCmdRep(const CZulObject& object, const CZulKeyword& value, zul::LocalFlag flag,
                              const CZulDateTime& time = CZulDateTime::NoDate);
  CZulObjectValueChangeCmdRep(zul::LID lid, zul::DID did, zul::Scope scope, const CZulKeyword& value,
                              zul::LocalFlag flag);
  /// For a logged change that is replayed, with the times that it recorded.
  CZulObjectValueChangeCmdRep(const CZulObject& object, const CZulKeyword& value, zul::LocalFlag flag,
                              const CZulDateTime& time, const CZulDateTime& lastModified,
                              const CZulDateTime& conflictTime);

  const CZulKeyword& GetValue() const { return m_Value; }

  void Request(auto& wire) {
    ObjectFields(wire);
    wire(m_Value, m_LocalFlag);
  }

  bool BeforeExecute(bool firstHop, bool direct) final;
  bool QueueRequest() final;
  void Execute(CZulODBCConnection& database) final;
  bool AfterExecute(bool done, bool firstHop, bool direct) final;
  /// The record keeps the times that the change was made against, and the one that it got here, which the object's
  /// server then takes too.
  void Log() final;

 protected:
  enum class Presence {
    Goes,     ///< there is something to change
    Nothing,  ///< nothing to do: the command ends at once
    Late,     ///< nothing to do, but the times are still checked
  };

  struct Form {
    bool isKeyword;
    /// It adds a value: the type must be valid, and its list must let the user create values.
    bool adds;
    /// It takes values away: the type's list must let the user delete values.
    bool removes;
  };
  virtual Form Kind() const = 0;
  virtual Presence Find(const CZulObjectRep& data) const = 0;
  /// Gives the value what it needs before it is queued: a sequence, or the stored value that goes.
  virtual void Prepare(const CZulObject& /*object*/, const CZulObjectRep& /*data*/) {}
  virtual CZulLogEntry Queued() const = 0;
  virtual CZulLogEntry Logged() const = 0;
  virtual void Write(CZulODBCConnection& database) const = 0;
  /// Changes the copy of the object on the server where the change ends, and its indexes.
  virtual void Apply(const CZulObject& object, CZulObjectRep& data) const = 0;
  /// The same command again, for the local copy.
  virtual void Mirror(const CZulObject& object, zul::LocalFlag flag) const = 0;
  virtual CZulType Announced() const { return m_Value.GetType(); }

  zul::LID TypeLID() const;
  zul::Locality Row() const;
  /// The head of the change's records, for the server `destination`.
  zul::ObjectHead HeadFor(zul::LID destination) const;

  CZulKeyword m_Value;

 private:
  void RequireRights(const CZulObject& object) const;
  void Stamp(const CZulObject& object) const;
  void FileUnderUnfiled(const CZulObject& object) const;
};

/// One change of a value: `Derived` adds its traits, its reply and its steps Find, Write and Apply, and Prepare where
/// the value needs it; this makes its two records and the command again for the local copy.
///
/// The logged record keeps the times that the change was made against and the one that it got here, so that the
/// object's server takes that too. The queued one keeps the object's times as this process knows them, and raises
/// InvalidObject when the process does not know the object.
template <class Derived, zul::ObjectOp kOperation, class Value>
class CZulObjectValueChangeCmdRepT : public CZulCmdRepT<Derived, CZulObjectValueChangeCmdRep> {
  using Base = CZulCmdRepT<Derived, CZulObjectValueChangeCmdRep>;

 public:
  static constexpr zul::ObjectOp kOp = kOperation;
  using RecordValue = Value;

  CZulObjectValueChangeCmdRepT() = default;
  using Base::Base;

  /// The record of the change for `destination`, while that server is off line.
  CZulLogEntry Logged(zul::LID destination) const {
    zul::LoggedObjectValueChange<Derived> record{};
    record.value = this->m_Value;
    this->FillLoggedTimes(record);
    return CZulObjectLogEntryRep::Logged(this->HeadFor(destination), record);
  }

  /// The record of the change's rows, for the command cache of `destination`.
  CZulLogEntry Queued(zul::LID destination) const {
    zul::QueuedObjectValueChange<Derived> record{};
    record.value = this->m_Value;
    this->FillQueuedTimes(record);
    return CZulObjectLogEntryRep::Queued(this->HeadFor(destination), record);
  }

 private:
  CZulLogEntry Queued() const final { return Queued(this->GetDestinationLID()); }
  CZulLogEntry Logged() const final { return Logged(this->GetDestinationLID()); }
  void Mirror(const CZulObject& object, zul::LocalFlag flag) const final {
    CZulCmdT<Derived>(object, this->m_Value, flag, this->m_Time).SendLocal();
  }
};

// The six commands differ in what they find, write and change. The log entries of their off-line servers repeat them.

/// Files an object under a category. Removing its last filing category, or adding its first, also changes
/// "_Unfiled".
class CZulObjectAddAttributeCmdRep final
    : public CZulObjectValueChangeCmdRepT<CZulObjectAddAttributeCmdRep, zul::ObjectOp::AddAttribute, CZulAttribute> {
 public:
  static constexpr zul::CommandTraits kTraits = zul::ObjectChangeTraits("CZulObjectAddAttributeCmdRep");

  CZulObjectAddAttributeCmdRep() = default;
  using CZulObjectValueChangeCmdRepT::CZulObjectValueChangeCmdRepT;

  void Reply(auto& wire) { wire(m_Time, m_Stale); }

 private:
  Form Kind() const override { return {.isKeyword = false, .adds = true, .removes = false}; }
  Presence Find(const CZulObjectRep& data) const override;
  void Write(CZulODBCConnection& database) const override;
  void Apply(const CZulObject& object, CZulObjectRep& data) const override;
};
using CZulObjectAddAttributeCmd = CZulCmdT<CZulObjectAddAttributeCmdRep>;

class CZulObjectRemoveAttributeCmdRep final
    : public CZulObjectValueChangeCmdRepT<CZulObjectRemoveAttributeCmdRep, zul::ObjectOp::RemoveAttribute,
                                          CZulAttribute> {
 public:
  static constexpr zul::CommandTraits kTraits = zul::ObjectChangeTraits("CZulObjectRemoveAttributeCmdRep");

  CZulObjectRemoveAttributeCmdRep() = default;
  using CZulObjectValueChangeCmdRepT::CZulObjectValueChangeCmdRepT;

  void Reply(auto& wire) { wire(m_Time, m_Stale); }

 private:
  Form Kind() const override { return {.isKeyword = false, .adds = false, .removes = true}; }
  Presence Find(const CZulObjectRep& data) const override;
  void Prepare(const CZulObject& object, const CZulObjectRep& data) override;
  void Write(CZulODBCConnection& database) const override;
  void Apply(const CZulObject& object, CZulObjectRep& data) const override;
  CZulType Announced() const override { return CZulType::NoType; }
};
using CZulObjectRemoveAttributeCmd = CZulCmdT<CZulObjectRemoveAttributeCmdRep>;

/// Adds one value. The reply carries it with the sequence that it was stored under.
class CZulObjectAddKeywordCmdRep final
    : public CZulObjectValueChangeCmdRepT<CZulObjectAddKeywordCmdRep, zul::ObjectOp::AddKeyword, CZulKeyword> {
 public:
  static constexpr zul::CommandTraits kTraits = zul::ObjectChangeTraits("CZulObjectAddKeywordCmdRep");

  CZulObjectAddKeywordCmdRep() = default;
  using CZulObjectValueChangeCmdRepT::CZulObjectValueChangeCmdRepT;

  void Reply(auto& wire) { wire(m_Value, m_Time, m_Stale); }

 private:
  Form Kind() const override { return {.isKeyword = true, .adds = true, .removes = false}; }
  Presence Find(const CZulObjectRep& data) const override;
  void Prepare(const CZulObject& object, const CZulObjectRep& data) override;
  void Write(CZulODBCConnection& database) const override;
  void Apply(const CZulObject& object, CZulObjectRep& data) const override;
};
using CZulObjectAddKeywordCmd = CZulCmdT<CZulObjectAddKeywordCmdRep>;

/// Removes one value, the one of that type that is equal to the given one.
class CZulObjectRemoveKeywordCmdRep final
    : public CZulObjectValueChangeCmdRepT<CZulObjectRemoveKeywordCmdRep, zul::ObjectOp::RemoveKeyword, CZulKeyword> {
 public:
  static constexpr zul::CommandTraits kTraits = zul::ObjectChangeTraits("CZulObjectRemoveKeywordCmdRep");

  CZulObjectRemoveKeywordCmdRep() = default;
  using CZulObjectValueChangeCmdRepT::CZulObjectValueChangeCmdRepT;

  void Reply(auto& wire) { wire(m_Time, m_Stale); }

 private:
  Form Kind() const override { return {.isKeyword = true, .adds = false, .removes = true}; }
  Presence Find(const CZulObjectRep& data) const override;
  void Prepare(const CZulObject& object, const CZulObjectRep& data) override;
  void Write(CZulODBCConnection& database) const override;
  void Apply(const CZulObject& object, CZulObjectRep& data) const override;
  CZulType Announced() const override { return CZulType::NoType; }
};
using CZulObjectRemoveKeywordCmd = CZulCmdT<CZulObjectRemoveKeywordCmdRep>;

/// Removes every value of the keyword's type; only the type of the keyword counts.
class CZulObjectRemoveKeywordsCmdRep final
    : public CZulObjectValueChangeCmdRepT<CZulObjectRemoveKeywordsCmdRep, zul::ObjectOp::RemoveKeywords, CZulKeyword> {
 public:
  static constexpr zul::CommandTraits kTraits = zul::ObjectChangeTraits("CZulObjectRemoveKeywordsCmdRep");

  CZulObjectRemoveKeywordsCmdRep() = default;
  using CZulObjectValueChangeCmdRepT::CZulObjectValueChangeCmdRepT;

  void Reply(auto& wire) { wire(m_Time, m_Conflict, m_Stale); }

 private:
  Form Kind() const override { return {.isKeyword = true, .adds = false, .removes = true}; }
  Presence Find(const CZulObjectRep& data) const override;
  void Write(CZulODBCConnection& database) const override;
  void Apply(const CZulObject& object, CZulObjectRep& data) const override;
};
using CZulObjectRemoveKeywordsCmd = CZulCmdT<CZulObjectRemoveKeywordsCmdRep>;

/// Makes the keyword the only value of its type. The reply carries the sequence that it was stored under.
class CZulObjectReplaceKeywordCmdRep final
    : public CZulObjectValueChangeCmdRepT<CZulObjectReplaceKeywordCmdRep, zul::ObjectOp::ReplaceKeyword, CZulKeyword> {
 public:
  static constexpr zul::CommandTraits kTraits = zul::ObjectChangeTraits("CZulObjectReplaceKeywordCmdRep");

  CZulObjectReplaceKeywordCmdRep() = default;
  using CZulObjectValueChangeCmdRepT::CZulObjectValueChangeCmdRepT;

  void Reply(auto& wire);

 private:
  Form Kind() const override { return {.isKeyword = true, .adds = true, .removes = true}; }
  Presence Find(const CZulObjectRep& /*data*/) const override { return Presence::Goes; }
  void Prepare(const CZulObject& object, const CZulObjectRep& data) override;
  void Write(CZulODBCConnection& database) const override;
  void Apply(const CZulObject& object, CZulObjectRep& data) const override;
};
using CZulObjectReplaceKeywordCmd = CZulCmdT<CZulObjectReplaceKeywordCmdRep>;

void CZulObjectReplaceKeywordCmdRep::Reply(auto& wire) {
  int32_t sequence = m_Value.IsNull() ? -1 : m_Value.GetSequence();
  wire(m_Time, sequence, m_Conflict, m_Stale);
  if constexpr (std::remove_cvref_t<decltype(wire)>::kReading) {
    if (!m_Value.IsNull()) m_Value.SetSequence(sequence);
  }
}

namespace zul {

template <class Command>
struct LoggedObjectValueChange : ObjectValueRecord<Command::kOp, typename Command::RecordValue> {
  CZulDateTime time;

  void Fields(auto& wire) { wire(this->value, this->lastModified, this->conflictTime, time); }
  /// Sends the change again, with the times that it was made against. A record of no value does nothing.
  void Replay(const ObjectHead& head) const {
    if (this->value.IsNull()) return;
    CZulCmdT<Command>(head.Object(), this->value, head.Flag(), time, this->lastModified, this->conflictTime)
        .Send(head.destination);
  }
};

template <class Command>
struct QueuedObjectValueChange : ObjectValueRecord<Command::kOp, typename Command::RecordValue> {
  void Fields(auto& wire) { wire(this->value, this->lastModified, this->conflictTime); }
  void Write(const ObjectHead& head, CZulODBCConnection& database) const {
    if (this->value.IsNull()) return;
    CZulCmdT<Command>(head.lid, head.did, head.scope, this->value, head.Flag()).RunOn(database);
  }
};

}  // namespace zul

// The commands of the other records, which an entry needs whole wherever one of these commands is used.
#include "commands/object/ObjectRecords.h"
