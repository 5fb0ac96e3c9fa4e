#include "commands/server/UpdateNowCommand.h"

#include <zul/calendar/CZulEventList.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulRegistry.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulContact.h>
#include <zul/servers/CZulConflictTable.h>
#include <zul/servers/CZulNotifyData.h>
#include <zul/types/CZulType.h>
#include <zul/values/CZulDIDMap.h>

#include "commands/server/RemoteQueryCommand.h"
#include "types/CZulTypeTable.h"

using namespace zul;

void CZulServerUpdateNowCmdRep::Execute() {
  if (m_Server.IsNull() || m_Server.OffLine()) return;
  const LID lid = m_Server.GetServerLID(/*fetch=*/true);
  const CZulNotifyDisabler quiet(m_Server);
  m_Server.LoadRemoteTables(/*force=*/true);
  // What the copy holds is listed from memory, so that what has gone from it meanwhile is found.
  if (!m_Server.ObjectsValid()) {
    m_Server.CacheObjects();
    m_Server.CacheBlobs();
  }
  const CZulList<DID> included = m_Server.GetSyncEverything() ? CZulList<DID>() : IncludedDIDs(lid);
  CZulRemoteQueryCmd(m_Server, included, CZulConflictTable::GetConflictDIDList(lid), m_KeepMissing).Send(lid);
}

CZulList<DID> CZulServerUpdateNowCmdRep::IncludedDIDs(LID lid) const {
  const CZulSystemUserScope systemUser;
  CZulDIDMap included;
  // Categories and fields that this server has added to the server's objects.
  for (const CZulType& type : CZulTypeTable::GetTypes(CZulServer::LocalServer)) included |= type.GetDIDs(m_Server);

  const CZulUser user =
      CZulUser::FindUser(CZulRegistry::Get(CZulRegistry::LastEffectiveUserName), CZulServer::LocalServer);
  if (user.IsNull()) return included.GetDIDs();
  const CZulContact home = user.GetHomeContact();
  if (home.IsNull()) return included.GetDIDs();
  for (const CZulEvent& event : home.GetTimeBlockEvents()) {
    if (event.GetLocationID() == lid) included.AddDID(event.GetDataID());
  }
  if (home.GetLocationID() == lid) included.AddDIDs(home.GetInvitationDIDs());
  return included.GetDIDs();
}
