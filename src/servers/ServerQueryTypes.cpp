// Which of a remote server's objects are copied here.

#include <string>
#include <utility>
#include <vector>

#include <zul/servers/CZulServer.h>
#include <zul/types/CZulType.h>

#include "commands/conflict/ConflictTableCommands.h"
#include "commands/object/DeleteCommands.h"
#include "commands/server/LocalReferencesCommand.h"
#include "commands/server/QueryTypeCommands.h"
#include "commands/server/SettingCommands.h"
#include "foundation/Text.h"
#include "servers/CZulServerOIDRep.h"

using namespace zul;

namespace {

// Both forms of the query in GetRemoteQuery take this one list, so their rows have the same
// columns in the same order. The table name before xTimestamp keeps it unambiguous where ZULValues
// is joined.
constexpr const char* kObjectColumns =
    "\nOID_Type,\nOID_LID,\nOID_DID,\nOwner_DID,\nACL,\nLastModifierLID,\nLastModifierDID,\nZULObjects.xTimestamp,"
    "\nConflictTime,\n_Last_Name,\n_First_Name,\n_Middle_Name,\n_Time_Range_Start,\n_Time_Range_Finish,\n_Company,"
    "\n_Email,\n_Work_Phone,\n_Home_Phone,\n_Home_City,\n_Home_Country,\n_Home_State,\n_Home_Zip,\n_Work_City,"
    "\n_Work_Country,\n_Work_State,\n_Work_Zip,\n_Due_Date,\n_Title,\n_Completion,\n_Priority,\n_Event_Type";

struct Selection {
  CZulOIDListT<CZulType> queryTypes;
  bool syncEverything = false;
};

// Both values are read under one accessor, so they belong to the same moment, and the caller then
// works on a copy while it sends commands.
Selection SelectionOf(const CZulServer& server) {
  const CZulServerOIDRepReadAccessor data(&server.Rep());
  return {data->m_QueryTypes, data->m_SyncEverything};
}

bool IsQueryType(const CZulServer& server, const CZulType& type) {
  return CZulServerOIDRepReadAccessor(&server.Rep())->m_QueryTypes.contains(type);
}

/// The server's own query types, and the local server's; a type of any other server raises.
struct SplitTypes {
  std::vector<CZulType> own;
  std::vector<std::pair<int64_t, int64_t>> local;
};

// The test against `lid` comes first, so for the local server itself each type counts as its own
// and `local` stays empty. One type of a third server makes the whole split fail.
SplitTypes Split(const CZulOIDListT<CZulType>& types, LID lid) {
  const LID localLID = CZulServer::LocalServer.GetServerLID();
  SplitTypes split;
  for (const CZulType& type : types) {
    if (type.GetLocationID() == lid) {
      split.own.push_back(type);
    } else if (type.GetLocationID() == localLID) {
      split.local.emplace_back(type.GetLocationID(), type.GetDataID());
    } else {
      throw CZulException(Error::QueryUnrecognizedType);
    }
  }
  return split;
}

/// The DIDs of the server's objects with a value that only the local server has, of one of `localTypes` if any.
CZulList<DID> LocalReferencesOf(LID lid, const std::vector<std::pair<int64_t, int64_t>>& localTypes) {
  // The local server is asked, as the remote one could not find values that it does not have.
  const LocalReferences references{lid, localTypes};
  return CZulServerResolveLocalReferencesCmd(CZulString(references.Text().c_str()))
      .Send(CZulServer::LocalServer.GetServerLID())
      ->RecordDIDs();
}

}  // namespace

CZulOIDListT<CZulType> CZulServer::GetQueryTypes() const { return SelectionOf(*this).queryTypes; }

CZulList<DID> CZulServer::GetQueryTypeDIDs() const {
  CZulList<DID> dids;
  for (const CZulType& type : GetQueryTypes()) dids.push_back(type.GetDataID());
  return dids;
}

bool CZulServer::AddQueryType(const CZulType& type, bool updateNow) const {
  // A type that is listed already ends the call here, so no update is asked for either, even with
  // `updateNow`.
  if (IsQueryType(*this, type)) return false;
  CZulServerAddQueryTypeCmd(*this, type).Send(GetLocationID());
  if (updateNow) UpdateNow();
  return true;
}

void CZulServer::AddQueryTypes(const CZulOIDListT<CZulType>& types) const {
  bool added = false;
  {
    // The write accessor spans the checks and the commands, so that the list is not changed from
    // elsewhere between them. Its block ends before UpdateNow, which runs without it.
    const CZulServerOIDRepWriteAccessor data(&Rep());
    for (const CZulType& type : types) {
      if (data->m_QueryTypes.contains(type)) continue;
      CZulServerAddQueryTypeCmd(*this, type).Send(GetLocationID());
      added = true;
    }
    // With everything synced, a further type adds no objects to the copy, so the update is left
    // out.
    if (!added || data->m_SyncEverything) return;
  }
  UpdateNow();
}

void CZulServer::RemoveQueryType(const CZulType& type) const {
  if (!IsQueryType(*this, type)) return;
  CZulServerRemoveQueryTypeCmd(*this, type).Send(GetLocationID());
  UpdateNow();
}

void CZulServer::ClearQueryTypes() const {
  // Held to the end, so that the types, the copies and the setting go together. With no types and
  // the setting off, GetRemoteQuery returns an empty string.
  const CZulServerOIDRepWriteAccessor data(&Rep());
  CZulServerRemoveQueryTypesCmd(*this).Send(GetLocationID());
  // Our versions of the objects in conflict go with the copies, and so do their conflicts.
  CZulConflictTableRemoveAllCmd(GetServerLID()).Send(LocalServer.GetServerLID());
  CZulObjectDeleteAllCmd(GetServerLID(), /*conflicts=*/true).Send(LocalServer.GetServerLID());
  if (data->m_SyncEverything) CZulServerSetSyncEverythingCmd(*this, false).Send(GetLocationID());
}

CZulString CZulServer::GetRemoteQuery() const {
  const Selection selection = SelectionOf(*this);
  if (selection.queryTypes.empty() && !selection.syncEverything) return {};
  const LID lid = GetServerLID();
  const SplitTypes types = Split(selection.queryTypes, lid);

  std::string text;
  if (types.own.empty() || selection.syncEverything) {
    text = Format("select %s \nfrom ZULObjects where OID_LID = %u", kObjectColumns, lid);
  } else {
    // The outer join keeps objects without a row in ZULValues, so invitations are found by their
    // type alone. An object with several matching values would come back once for each, hence
    // `distinct`.
    text = Format(
        "select distinct %s \nfrom ZULObjects\nleft outer join ZULValues on (\n    ZULObjects.OID_LID = "
        "ZULValues.Record_LID and\n    ZULObjects.OID_DID = ZULValues.Record_DID)\nwhere OID_LID = %u and ((OID_Type "
        "= %d) or (\n    ",
        kObjectColumns, lid, static_cast<int>(Scope::Invitation));
  }
  if (selection.syncEverything) return CZulString(text.c_str());

  // For types 7 and 9 of server 5 this writes the condition for 7, "or", the condition for 9, and
  // then the two brackets that close those left open after `where`.
  for (size_t index = 0; index < types.own.size(); ++index) {
    const CZulType& type = types.own[index];
    text +=
        Format("    (ZULValues.Column_LID = %u and ZULValues.Column_DID = %u)", type.GetLocationID(), type.GetDataID());
    text += index + 1 < types.own.size() ? " or\n    " : "\n    ))\n";
  }
  const CZulList<DID> referring = LocalReferencesOf(lid, types.local);
  // This `or` stands outside the first condition, so OID_LID has to be tested again. DIDs 12 and
  // 15 give "in (12, 15)"; an empty list is skipped, since standard SQL does not allow "in ()".
  if (!referring.empty()) {
    text += Format(" or (OID_LID = %u and OID_DID in (", lid);
    const char* separator = "";
    for (const DID did : referring) {
      text += Format("%s%u", separator, did);
      separator = ", ";
    }
    text += "))";
  }
  return CZulString(text.c_str());
}
