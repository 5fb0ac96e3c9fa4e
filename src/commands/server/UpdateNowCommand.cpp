#include "commands/server/UpdateNowCommand.h"

#include <zul/calendar/CZulEventList.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulRegistry.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulContact.h>
#include <zul/servers/CZulConflictTable.h>
#include <zul/servers/CZulNotifyData.h>
#include <zul/types/CZulAttribute.h>
#include <zul/types/CZulType.h>
#include <zul/values/CZulDIDMap.h>

#include "commands/server/SyncCommand.h"
#include "servers/CZulCommandLog.h"
#include "types/CZulTypeTable.h"

using namespace zul;

namespace {

/// How often a run asks again when objects come into conflict while the owner answers.
constexpr int kAttempts = 3;

}  // namespace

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
  KeepUserContacts();
  // An object that comes into conflict here while the owner answers refuses the answer; the next request leaves it
  // out.
  for (int attempt = 1;; ++attempt) {
    try {
      CZulRemoteQueryCmd(m_Server, included, CZulConflictTable::GetConflictDIDList(lid), KeepsHeldCopies(lid))
          .Send(lid);
      return;
    } catch (const CZulException& failure) {
      if (failure.GetType() != Error::Conflict || attempt == kAttempts) throw;
    }
  }
}

// The owner's version of a copy that the log has changed lacks what the log has still to send: taking it would hide
// those changes here, and a change made on it, which joins the log, would carry its conflict time and be refused. So
// while the log holds entries the run keeps what the copy holds, as before a replay, and the run after the replay
// brings the rest.
bool CZulServerUpdateNowCmdRep::KeepsHeldCopies(LID lid) const {
  return m_KeepMissing || CZulCommandLog::HoldsEntries(lid);
}

void CZulServerUpdateNowCmdRep::KeepUserContacts() const {
  const CZulType userContact = CZulAttribute(Predefined::User_Contact, m_Server).GetType();
  if (!userContact.IsNull()) m_Server.AddQueryType(userContact, /*updateNow=*/false);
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
