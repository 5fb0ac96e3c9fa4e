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
  virtual CZulLogEntry Queued(const List& list) const = 0;
  virtual CZulLogEntry Logged(const List& list) const = 0;
  virtual void Mirror(const CZulObject& object, const List& list, zul::LocalFlag flag) const = 0;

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

/// "_User_Contact" is never changed by a list; the user's own contact has it.
class CZulObjectSetAttributesCmdRep final
    : public CZulCmdRepT<CZulObjectSetAttributesCmdRep, CZulObjectListChangeCmdRep<CZulAttributeList>> {
 public:
  static constexpr zul::CommandTraits kTraits = zul::ObjectChangeTraits("CZulObjectSetAttributesCmdRep");

  CZulObjectSetAttributesCmdRep() = default;
  using CZulCmdRepT::CZulCmdRepT;

 private:
  CZulLogEntry Queued(const CZulAttributeList& list) const override;
  CZulLogEntry Logged(const CZulAttributeList& list) const override;
  void Mirror(const CZulObject& object, const CZulAttributeList& list, zul::LocalFlag flag) const override;
};
using CZulObjectSetAttributesCmd = CZulCmdT<CZulObjectSetAttributesCmdRep>;

/// Time blocks are kept: they have commands of their own.
class CZulObjectSetKeywordsCmdRep final
    : public CZulCmdRepT<CZulObjectSetKeywordsCmdRep, CZulObjectListChangeCmdRep<CZulKeywordList>> {
 public:
  static constexpr zul::CommandTraits kTraits = zul::ObjectChangeTraits("CZulObjectSetKeywordsCmdRep");

  CZulObjectSetKeywordsCmdRep() = default;
  using CZulCmdRepT::CZulCmdRepT;

 private:
  CZulLogEntry Queued(const CZulKeywordList& list) const override;
  CZulLogEntry Logged(const CZulKeywordList& list) const override;
  void Mirror(const CZulObject& object, const CZulKeywordList& list, zul::LocalFlag flag) const override;
};
using CZulObjectSetKeywordsCmd = CZulCmdT<CZulObjectSetKeywordsCmdRep>;
