// How a server's DIDs are handed out: one by one from a block that all processes share, which its owner granted.

#include <limits>

#include "commands/server/DIDCommands.h"
#include "servers/CZulServerOIDRep.h"

using namespace zul;

namespace {

constexpr uint32_t kUnlimited = std::numeric_limits<uint32_t>::max();

struct Block {
  DID first;
  DID last;

  /// DID 0 names nothing, and counting past the greatest would start again there.
  bool IsUsable() const { return first != 0 && first <= last && last != std::numeric_limits<DID>::max(); }
};

Block RequestBlock(const CZulServer& server) {
  CZulServerGetMoreDIDsCmd command(server, CZulServer::LocalServer.GetRequestedDIDAllotment());
  command.Send(server.GetServerLID());
  return {command->FirstDID(), command->LastDID()};
}

uint32_t Distance(DID current, DID max) { return max > current ? max - current : 0; }

}  // namespace

DID CZulServer::GetNextDID() const {
  const CZulServerOIDRepWriteAccessor data(&Rep());
  if (data->m_CurrentDID > data->m_MaxDID) {
    const Block block = RequestBlock(*this);
    if (!block.IsUsable()) throw CZulException(Error::InvalidServer);
    data->m_CurrentDID = block.first;
    data->m_MaxDID = block.last;
  }
  const DID did = data->m_CurrentDID;
  data->m_CurrentDID = did + 1;
  return did;
}

void CZulServer::FillReserves() const {
  const CZulServerOIDRepWriteAccessor data(&Rep());
  if (data->m_OffLine || data->m_LID == 0 || data->m_ReserveMaxDID != 0) return;
  const Block block = RequestBlock(*this);
  if (block.IsUsable()) CZulServerSetReservesCmd(*this, block.first, block.last).SendLocal();
}

uint32_t CZulServer::CountOfDIDsAvailable() const {
  if (!OffLine()) return kUnlimited;
  const CZulServerOIDRepReadAccessor data(&Rep());
  return Distance(data->m_CurrentDID, data->m_MaxDID) + Distance(data->m_ReserveCurrentDID, data->m_ReserveMaxDID);
}
