/*
 * Introduces two servers to each other. The asking side connects to the server that a record
 * describes and sends it the internal question; that server takes a block from its own DIDs and
 * answers with it, its LID, name and allotment. The asker then stores all of this in its record.
 * Setting a LID also guards against two records with the same one.
 */
#include "commands/server/LIDCommands.h"

#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/servers/CZulConnection.h>

#include "commands/server/DIDCommands.h"
#include "commands/server/LimitCommands.h"
#include "servers/CZulServerOIDRep.h"

using namespace zul;

namespace {

ServerIntroduction AskForIntroduction(const CZulServer& server) {
  if (server.OffLine()) throw CZulException(Error::ServerOffLine);
  const CZulConnection connection = server.CreateConnection();
  if (connection.IsFinalConnection()) throw CZulException(Error::ServerOffLine);

  CZulServerGetLIDInternalCmd question(CZulServer::LocalServer.GetRequestedDIDAllotment());
  connection.Execute(question);
  if (question->Introduction().lid == 0) throw CZulException(Error::InvalidServer);
  return question->Introduction();
}

}  // namespace

bool CZulServerGetLIDCmdRep::Prepare(const CZulServer& server) { return server.GetServerLID(/*fetch=*/false) == 0; }

void CZulServerGetLIDCmdRep::Execute() {
  const CZulServer server = Record();
  // The whole answer is here before the first write, so a failed question leaves the record as it
  // was.
  const ServerIntroduction introduction = AskForIntroduction(server);

  const CZulSystemUserScope systemUser;
  // The LID has to come first: the allotment command below names its server by LID and finds the
  // record through it.
  server.SetServerLID(introduction.lid);
  server.SetName(introduction.name);
  CZulServerSetReservesCmd(server, introduction.firstDID, introduction.lastDID).SendLocal();
  CZulServerSetMaxDIDAllotmentCmd(server, introduction.maxDIDAllotment).SendLocal();
}

void CZulServerGetLIDInternalCmdRep::Execute() {
  const CZulServer& local = CZulServer::LocalServer;
  CZulServerGetMoreDIDsCmd reserve(local, m_RequestedDIDAllotment);
  reserve.SendLocal();
  m_Introduction = {.lid = local.GetServerLID(),
                    .name = local.GetName(),
                    .maxDIDAllotment = local.GetMaxDIDAllotment(),
                    .firstDID = reserve->FirstDID(),
                    .lastDID = reserve->LastDID()};
}

Atomic<LID>& CZulServerSetLIDCmdRep::Cached(CZulServerRep& data) const { return data.m_LID; }

bool CZulServerSetLIDCmdRep::Prepare(const CZulServer& server) {
  const bool isHoldersOwn = server.GetServerLID(/*fetch=*/false) == m_RecordLID;
  if (isHoldersOwn || !CZulServerChangeCmdRep::Prepare(server)) return false;
  // A LID of 0 identifies no server, so it is not looked up as a duplicate.
  if (m_Value != 0 && !CZulServer::FindServer(m_Value).IsNull()) {
    server.TakeOffLine(Error::DuplicateServer);
    throw CZulException(Error::InvalidServer);
  }
  return true;
}

void CZulServerSetLIDCmdRep::Apply(CZulServerRep& /*data*/) const { Record().Rep().SetServerLID(m_Value); }
