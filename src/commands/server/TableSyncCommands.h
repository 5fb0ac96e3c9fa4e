#pragma once

#include <zul/directory/CZulGroup.h>
#include <zul/directory/CZulUser.h>
#include <zul/types/CZulType.h>
#include <zul/values/CZulDateTime.h>

#include "commands/CZulCmdRepT.h"

// How the local server keeps its copy of another server's users, groups and types.

/// Asks a server for what changed in its tables since the copy was last brought up to date, and for the DIDs that the
/// copy lacks or has too many, and then applies that answer here. It runs on the server that owns the tables; the
/// local server applies the answer when it comes back. An answer that brings nothing writes nothing here, not even
/// the time of the load.
class CZulServerLoadTablesCmdRep final : public CZulCmdRepT<CZulServerLoadTablesCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{
      .name = "CZulServerLoadTablesCmdRep", .fromPeers = true, .inProcess = true};

  CZulServerLoadTablesCmdRep() = default;
  explicit CZulServerLoadTablesCmdRep(const CZulServer& server);

  /// The DIDs of one table: those that the copy holds, those of them that the owner no longer has, and those that
  /// the copy lacks.
  struct TableDIDs {
    const CZulList<zul::DID>& held;
    const CZulList<zul::DID>& deleted;
    const CZulList<zul::DID>& added;
  };
  TableDIDs GroupDIDs() const { return {m_GroupDIDs, m_DeletedGroupDIDs, m_NewGroupDIDs}; }
  TableDIDs UserDIDs() const { return {m_UserDIDs, m_DeletedUserDIDs, m_NewUserDIDs}; }
  TableDIDs TypeDIDs() const { return {m_TypeDIDs, m_DeletedTypeDIDs, m_NewTypeDIDs}; }

  void Request(auto& wire) { wire(m_ServerLID, m_LastSynced, m_GroupDIDs, m_UserDIDs, m_TypeDIDs); }
  void Reply(auto& wire) {
    wire(m_Users, m_Groups, m_Types, m_DeletedGroupDIDs, m_DeletedUserDIDs, m_DeletedTypeDIDs, m_NewGroupDIDs,
         m_NewUserDIDs, m_NewTypeDIDs, m_ServerName, m_MaxBlobSize, m_LastSynced);
  }

  /// False at the first server when the command ends there, as it does when the server has gone off line on the way:
  /// the copy that we have is then all there is.
  bool BeforeExecute(bool firstHop, bool direct) override;
  void Execute() override;
  bool AfterExecute(bool done, bool firstHop, bool direct) override;

 private:
  /// False when an item could not be applied, so that it is asked for again next time.
  bool Apply() const;
  /// Whether the server answered that nothing has changed.
  bool IsEmpty() const;

  zul::LID m_ServerLID = 0;
  CZulOIDListT<CZulUser> m_Users;
  CZulList<zul::DID> m_UserDIDs;
  CZulList<zul::DID> m_DeletedUserDIDs;
  CZulList<zul::DID> m_NewUserDIDs;
  CZulOIDListT<CZulGroup> m_Groups;
  CZulList<zul::DID> m_GroupDIDs;
  CZulList<zul::DID> m_DeletedGroupDIDs;
  CZulList<zul::DID> m_NewGroupDIDs;
  CZulOIDListT<CZulType> m_Types;
  CZulList<zul::DID> m_TypeDIDs;
  CZulList<zul::DID> m_DeletedTypeDIDs;
  CZulList<zul::DID> m_NewTypeDIDs;
  CZulString m_ServerName;
  uint32_t m_MaxBlobSize = 0;
  CZulDateTime m_LastSynced = CZulDateTime::NoDate;
};
using CZulServerLoadTablesCmd = CZulCmdT<CZulServerLoadTablesCmdRep>;
