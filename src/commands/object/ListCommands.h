#pragma once

#include <zul/types/CZulAttributeList.h>
#include <zul/types/CZulKeywordList.h>

#include "commands/object/KeywordCommands.h"

/// Gives an object a whole new list of categories or keywords. What travels is the differences, split by the server of
/// each value's type: the object's server gets only the changes of its own types, while those of the local server's
/// types stay on the local server. A value of a third server's type raises InvalidServer as the command is built.
///
/// Where the command ends, every row of the object's values is written anew from its whole list, with the values that
/// the user may not read carried over as they were. Each value that comes needs its type's leave to create values, each
/// that goes its leave to delete them, as for a single value.
template <class List>
class CZulObjectListChangeCmdRep : public CZulObjectChangeCmdRep {
 public:
  using Element = typename List::value_type;

  CZulObjectListChangeCmdRep() = default;
  /// Takes the differences from what the effective user reads of the object here, so that what the user may not read
  /// stays.
  CZulObjectListChangeCmdRep(const CZulObject& object, const List& list, zul::LocalFlag flag,
                             const CZulDateTime& time = CZulDateTime::NoDate);
  /// For a change that the object's server missed while it was off line. Our copy holds it already, so the server
  /// takes the differences from its own version when it gets the command; `conflictTime` is the one that the change
  /// was made against.
  CZulObjectListChangeCmdRep(const CZulObject& object, const List& list, const CZulDateTime& time,
                             const CZulDateTime& conflictTime);
  /// For the queue's writer: `list` is the object's whole new list.
  CZulObjectListChangeCmdRep(zul::LID lid, zul::DID did, zul::Scope scope, const List& list, zul::LocalFlag flag);

  const List& GetOwnAdds() const { return m_OwnAdds; }
  const List& GetOwnRemoves() const { return m_OwnRemoves; }
  const List& GetNewList() const { return m_NewList; }
  bool IsAgainstOwner() const { return m_AgainstOwner; }

  void Request(auto& wire) {
    ObjectFields(wire);
    wire(m_OwnAdds, m_OwnRemoves, m_LocalFlag, m_AgainstOwner);
    if (m_AgainstOwner) wire(m_NewList);
  }
  void Reply(auto& wire) { wire(m_Time, m_Conflict); }

  bool BeforeExecute(bool firstHop, bool direct) final;
  bool QueueRequest() final;
  void Execute(CZulODBCConnection& database) final;
  bool AfterExecute(bool done, bool firstHop, bool direct) final;
  /// The record holds the whole list as it is here now, and the times that the change was made against.
  void Log() final;

 protected:
  /// The records of the change whose whole new list is `list`, for its own destination.
  virtual CZulLogEntry Queued(const List& list) const = 0;
  virtual CZulLogEntry Logged(const List& list) const = 0;
  virtual void Mirror(const CZulObject& object, const List& list, zul::LocalFlag flag) const = 0;
  /// The head of the change's records, for the server `destination`.
  zul::ObjectHead HeadFor(zul::LID destination, zul::LocalFlag flag) const;

 private:
  /// Splits the differences between `from` and `to` by the servers of their types. A third server raises
  /// InvalidServer.
  void FillDifferenceLists(const CZulObject& object, const List& from, const List& to);
  bool HasChanges() const;
  /// Raises what RequireMayChangeValues finds for a value that comes or goes.
  void RequireRights(const CZulObject& object, const List& adds, const List& removes) const;
  /// What `current` becomes, its values of each type numbered from 0.
  List Result(const CZulObject& object, const List& current) const;
  void ValidateReceived();
  void Reindex(const CZulObject& object, const List& before, const List& after) const;

  List m_LocalAdds;
  List m_LocalRemoves;
  List m_OwnAdds;
  List m_OwnRemoves;
  /// The whole new list, where it is known.
  List m_NewList;
  /// The differences are taken where the command ends.
  bool m_AgainstOwner = false;
};

extern template class CZulObjectListChangeCmdRep<CZulAttributeList>;
extern template class CZulObjectListChangeCmdRep<CZulKeywordList>;

/// One change of a whole list: `Derived` adds its traits; this makes its two records and the command again for the
/// local copy.
///
/// The logged record holds the whole list and the times that the change was made against, and the time that it got
/// here; it is headed as a normal change. The queued one holds the object's whole new list and the object's times as
/// this process knows them, and raises InvalidObject when the process does not know the object.
template <class Derived, zul::ObjectOp kOperation, class List>
class CZulObjectListChangeCmdRepT : public CZulCmdRepT<Derived, CZulObjectListChangeCmdRep<List>> {
  using Base = CZulCmdRepT<Derived, CZulObjectListChangeCmdRep<List>>;

 public:
  static constexpr zul::ObjectOp kOp = kOperation;
  using RecordValue = List;

  CZulObjectListChangeCmdRepT() = default;
  using Base::Base;

  /// The record of the change for `destination`, while that server is off line.
  CZulLogEntry Logged(zul::LID destination, const List& list) const {
    zul::LoggedObjectListChange<Derived> record{};
    record.value = list;
    this->FillLoggedTimes(record);
    return CZulObjectLogEntryRep::Logged(this->HeadFor(destination, zul::LocalFlag::Normal), record);
  }

  /// The record of the change's rows, for the command cache of `destination`: `list` is the object's whole new list.
  CZulLogEntry Queued(zul::LID destination, const List& list) const {
    zul::QueuedObjectListChange<Derived> record{};
    record.value = list;
    this->FillQueuedTimes(record);
    return CZulObjectLogEntryRep::Queued(this->HeadFor(destination, this->m_LocalFlag), record);
  }
  /// That of the queue's writer's command, which has the whole new list.
  CZulLogEntry Queued(zul::LID destination) const { return Queued(destination, this->GetNewList()); }

 private:
  CZulLogEntry Queued(const List& list) const final { return Queued(this->GetDestinationLID(), list); }
  CZulLogEntry Logged(const List& list) const final { return Logged(this->GetDestinationLID(), list); }
  void Mirror(const CZulObject& object, const List& list, zul::LocalFlag flag) const final {
    CZulCmdT<Derived>(object, list, flag, this->m_Time).SendLocal();
  }
};

/// "_User_Contact" is never changed by a list; the user's own contact has it.
class CZulObjectSetAttributesCmdRep final
    : public CZulObjectListChangeCmdRepT<CZulObjectSetAttributesCmdRep, zul::ObjectOp::SetAttributes,
                                         CZulAttributeList> {
 public:
  static constexpr zul::CommandTraits kTraits = zul::ObjectChangeTraits("CZulObjectSetAttributesCmdRep");

  CZulObjectSetAttributesCmdRep() = default;
  using CZulObjectListChangeCmdRepT::CZulObjectListChangeCmdRepT;
};
using CZulObjectSetAttributesCmd = CZulCmdT<CZulObjectSetAttributesCmdRep>;

/// Time blocks are kept: they have commands of their own.
class CZulObjectSetKeywordsCmdRep final
    : public CZulObjectListChangeCmdRepT<CZulObjectSetKeywordsCmdRep, zul::ObjectOp::SetKeywords, CZulKeywordList> {
 public:
  static constexpr zul::CommandTraits kTraits = zul::ObjectChangeTraits("CZulObjectSetKeywordsCmdRep");

  CZulObjectSetKeywordsCmdRep() = default;
  using CZulObjectListChangeCmdRepT::CZulObjectListChangeCmdRepT;
};
using CZulObjectSetKeywordsCmd = CZulCmdT<CZulObjectSetKeywordsCmdRep>;

namespace zul {

template <class Command>
struct LoggedObjectListChange : ObjectValueRecord<Command::kOp, typename Command::RecordValue> {
  CZulDateTime time;

  void Fields(auto& wire) { wire(this->value, this->lastModified, this->conflictTime, time); }
  /// Our copy holds the list already, so the object's server takes the differences from its own version.
  void Replay(const ObjectHead& head) const {
    CZulCmdT<Command>(head.Object(), this->value, time, this->conflictTime).Send(head.destination);
  }
};

template <class Command>
struct QueuedObjectListChange : ObjectValueRecord<Command::kOp, typename Command::RecordValue> {
  void Fields(auto& wire) { wire(this->value, this->lastModified, this->conflictTime); }
  void Write(const ObjectHead& head, CZulODBCConnection& database) const {
    CZulCmdT<Command>(head.lid, head.did, head.scope, this->value, head.Flag()).RunOn(database);
  }
};

}  // namespace zul

// The commands of the other records, which an entry needs whole wherever one of these commands is used.
#include "commands/object/ObjectRecords.h"
