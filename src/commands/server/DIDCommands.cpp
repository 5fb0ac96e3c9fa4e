/*
 * Hands out DIDs from blocks and keeps track of what is left. A grant for the local server moves
 * the cached current DID forward, after enlarging the block in the database when too few remain; a
 * grant for another server uses up the reserve held here for it. Prepare chooses between the two,
 * and its false result keeps Execute from running for a reserve. The other two commands store such
 * a reserve, and write the unused rest of a block to the rows.
 */
#include "commands/server/DIDCommands.h"

#include <algorithm>
#include <limits>

#include "database/statements/ServerStatements.h"
#include "servers/CZulServerRep.h"

using namespace zul;

namespace {

/// A used-up block has its current DID one past its last, and that must not wrap either.
constexpr uint64_t kHighestDID = std::numeric_limits<DID>::max() - 1;

/// The row first, so that a failure leaves the block as it was.
void EnlargeBlock(CZulODBCConnection& database, const CZulServer& server, uint32_t count) {
  const CZulServerOIDRepWriteAccessor data(server);
  // Added in 64 bits, so that the sum cannot wrap before it is compared.
  if (uint64_t{data->m_MaxDID} + count > kHighestDID) throw CZulException(Error::InvalidCommand);

  const CZulDateTime now;
  database.Borrow<CZulODBCServerGetMoreDIDsStatement>().Execute(count, count, now, server.GetLocationID(),
                                                                server.GetDataID());
  data->m_MaxDID = data->m_MaxDID + count;
  server.SetLastModified(now);
}

}  // namespace

CZulServerGetMoreDIDsCmdRep::CZulServerGetMoreDIDsCmdRep(const CZulServer& server, uint32_t count)
    : m_ServerLID(server.GetServerLID()), m_Count(count) {}

CZulServer CZulServerGetMoreDIDsCmdRep::Record() const { return ServerOf(m_ServerLID); }

/// Another server's DIDs come only from the reserve, which is for our own requests that could not get to that server.
void CZulServerGetMoreDIDsCmdRep::Check() const {
  const bool standsIn = !IsFromPeer() && GetDestinationLID() == m_ServerLID;
  if (m_ServerLID != CZulServer::GetLocalLID() && !standsIn) throw CZulException(Error::InvalidServer);
  if (CZulODBCConnection::ThreadIsInTransaction()) throw CZulException(Error::InvalidCommand);
}

bool CZulServerGetMoreDIDsCmdRep::Prepare(const CZulServer& server) {
  if (server != CZulServer::LocalServer) {
    GrantReserve(server);
    return false;
  }
  m_Count = std::min(m_Count, server.GetMaxDIDAllotment());
  if (m_Count == 0) throw CZulException(Error::InvalidCommand);
  return true;
}

void CZulServerGetMoreDIDsCmdRep::GrantReserve(const CZulServer& server) {
  const CZulServerOIDRepWriteAccessor data(server);
  m_FirstDID = data->m_ReserveCurrentDID;
  m_LastDID = data->m_ReserveMaxDID;
  // A last DID of 0, or a first beyond the last, means an empty reserve. The 1 and 0 stored below
  // meet both tests, so a second request raises ServerOffLine until a new reserve is set.
  if (m_LastDID == 0 || m_FirstDID > m_LastDID) throw CZulException(Error::ServerOffLine);
  CZulServerSetReservesCmd(server, /*current=*/1, /*max=*/0).SendLocal();
}

void CZulServerGetMoreDIDsCmdRep::Execute(CZulODBCConnection& database) {
  const CZulServer server = Record();
  const CZulServerOIDRepWriteAccessor data(server);
  const uint64_t last = uint64_t{data->m_CurrentDID} + m_Count - 1;
  // Growing by m_Count is enough as long as the current DID is at most one past the block's last.
  // With current 91, last 100 and a count of 50, `last` is 140: the block grows to 150, 91 to 140
  // are granted, and 141 to 150 remain.
  if (last > data->m_MaxDID) EnlargeBlock(database, server, m_Count);

  m_FirstDID = data->m_CurrentDID;
  m_LastDID = static_cast<DID>(last);
  data->m_CurrentDID = m_LastDID + 1;
}

CZulServerSetReservesCmdRep::CZulServerSetReservesCmdRep(const CZulServer& server, DID current, DID max,
                                                         const CZulDateTime& timestamp)
    : CZulCmdRepT(server, timestamp), m_ReserveCurrentDID(current), m_ReserveMaxDID(max) {}

void CZulServerSetReservesCmdRep::Execute(CZulODBCConnection& database) {
  Store<CZulODBCServerSetReservesStatement>(database, m_ReserveCurrentDID, m_ReserveMaxDID);
}

void CZulServerSetReservesCmdRep::Apply(CZulServerRep& data) const {
  data.m_ReserveCurrentDID = m_ReserveCurrentDID;
  data.m_ReserveMaxDID = m_ReserveMaxDID;
}

void CZulServerSetReservesCmdRep::Mirror(const CZulServer& server) const {
  CZulServerSetReservesCmd(server, m_ReserveCurrentDID, m_ReserveMaxDID, m_Timestamp).SendLocal();
}

bool CZulServerSetDIDsCmdRep::Prepare(const CZulServer& server) {
  m_CurrentDID = server.GetCurrentDID();
  m_MaxDID = server.GetMaxDID();
  return true;
}

void CZulServerSetDIDsCmdRep::Execute(CZulODBCConnection& database) {
  database.Borrow<CZulODBCServerSetDIDsStatement>().Execute(m_CurrentDID, m_MaxDID, m_RecordLID, m_RecordDID);
}

void CZulServerSetDIDsCmdRep::Finish(const CZulServer& server) {
  // For a block of 141 to 150 the rows keep 141, while the cached current DID becomes 151, so a
  // later grant from this data has to enlarge the block first.
  CZulServerOIDRepWriteAccessor(server)->m_CurrentDID = m_MaxDID + 1;
}
