#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include <zul/servers/CZulConnectionException.h>
#include <zul/servers/CZulServer.h>
#include <zul/values/CZulDIDMap.h>

#include "foundation/SharedContainers.h"
#include "platform/Event.h"
#include "servers/CZulServerRep.h"
#include "servers/IdentifierMap.h"
#include "values/CZulOIDRep.h"

/// All that the instance keeps about one server while it runs. The mutex guards what is neither atomic nor has a lock
/// of its own.
class CZulServerOIDRep : public CZulOIDRep {
 public:
  struct Versions {
    uint32_t expectedMajor = 0;
    uint32_t expectedMinor = 0;
    uint32_t foundMajor = 0;
    uint32_t foundMinor = 0;
  };

  using CZulOIDRep::CZulOIDRep;
  CZulServerOIDRep();
  CZulServerOIDRep(const CZulServerOIDRep&) = delete;
  ~CZulServerOIDRep() override;

  /// The LID that the data has or last had; 0 while it is unknown. It takes no lock and never loads.
  zul::LID GetServerLID() const { return m_ServerLID; }
  /// Changes only what is cached.
  void SetServerLID(zul::LID lid);

  /// A new connection to the server itself.
  virtual CZulConnection CreateConnection() = 0;

  void SetData(CZulRep* data) override;
  void Delete() override;
  void Undelete() override;
  /// The local server keeps its data.
  void Collapse() override;
  int get_size() const override;
  void Dump(CZulDump& dump) const override;

  zul::IdentifierMap m_Identifiers;

  /// The DIDs of the cached objects by scope, of the cached events by their type, and of the repeat specifications.
  std::array<CZulDIDMap, zul::kScopeCount> m_ScopeDIDs;
  zul::SharedMap<int32_t, CZulDIDMap> m_EventTypeDIDs;
  CZulDIDMap m_RepeatDIDs;
  std::atomic<bool> m_ObjectsValid = false;

  /// Held while the server's users, groups and types are copied.
  CZulMutex m_TablesMutex;
  std::atomic<bool> m_TablesLoaded = false;

  std::atomic<bool> m_Ready = false;
  zul::Condition m_BecameReady;
  /// Of the type Unknown while no failure is recorded.
  CZulConnectionException m_ConnectionException;
  Versions m_Versions;

  /// In the memory of the server program.
  std::atomic<CZulServerService*> m_Service = nullptr;
  std::atomic<bool> m_InfoFetched = false;
  std::atomic<bool> m_AcceptsSubqueries = GetScope() == zul::Scope::ODBCServer;

  /// Whether the log that this instance keeps for the server holds changes, for every process to read. The server
  /// process keeps it in step with the log: an entry that joins it, or a log left from before a start, sets it, and a
  /// replay that leaves the log empty clears it.
  bool LogHoldsEntries() const { return (m_LogState & kLogHoldsEntries) != 0; }
  void EntryLogged();
  /// Clears the mark when `holdsEntries` then finds the log empty, unless an entry was noted meanwhile.
  void LogChecked(auto holdsEntries) {
    uint64_t seen = m_LogState;
    if ((seen & kLogHoldsEntries) != 0 && !holdsEntries())
      m_LogState.compare_exchange_strong(seen, seen & ~kLogHoldsEntries);
  }

 protected:
  CZulServer Handle() const;
  void Fetch() override;
  /// The name, the LID and the block of DIDs, after `label` if the dump is verbose.
  void DumpAs(CZulDump& dump, const char* label) const;

 private:
  int SizeOfIndexes() const;
  int SizeOfIdentifiers() const;

  std::atomic<zul::LID> m_ServerLID = 0;

  /// The mark, in the lowest bit, and above it a count of the entries noted, so that a clearing that missed one fails.
  static constexpr uint64_t kLogHoldsEntries = 1;
  std::atomic<uint64_t> m_LogState = 0;
};

namespace zul {

/// Whether changes that were made here for the server `lid` wait in its log, also once it is back on line and until
/// the replay has sent them; never for the local server. Every process of the instance sees it. The server lacks the
/// things that those changes make, and so the local copy answers for what the server calls missing meanwhile.
bool HoldsLoggedChanges(LID lid);

/// Whether the server is marked off line, whatever a change that stands in for its log makes of it on this thread.
bool IsMarkedOffLine(const CZulServer& server);

}  // namespace zul
