// A client that is killed costs the shared heap no more than the handles that it held: once the server has released
// it, every cell size has as many cells in use as after a client that did the same and ended well.

#include <chrono>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <zul/directory/CZulACL.h>
#include <zul/objects/CZulContact.h>
#include <zul/query/CZulQuery.h>
#include <zul/servers/CZulServer.h>

#include "foundation/Heap.h"
#include "platform/File.h"
#include "support/ServerTest.h"
#include "types/Types.h"

namespace zul::test {
namespace {

using namespace std::chrono_literals;

using ClientDeath = ServerTest;

std::vector<DID> MakeContacts() {
  const AsAdministrator administrator;
  std::vector<DID> dids;
  for (int n = 0; n < 20; ++n) dids.push_back(CZulContact(CZulServer::LocalServer, CZulACL::NoACL).GetDataID());
  return dids;
}

/// Logs in, queries, holds a handle on each contact, and waits to be killed, unless it is to end. A list of the query's
/// results would stay in the heap with the client, as a handle that it held; so it goes first.
void Hold(std::vector<DID> dids, bool toBeKilled) {
  const AsAdministrator administrator;
  EXPECT_EQ(CZulQuery("contacts", CZulServer::LocalServer).Execute().size(), dids.size());
  std::vector<CZulObject> held;
  for (const DID did : dids) held.push_back(CZulObject::FindObject(CZulServer::LocalServer.GetServerLID(), did, true));
  if (!toBeKilled) return;
  Reach("holding");
  WaitForever();
}

std::string CellsInUse() {
  std::ostringstream text;
  for (const auto& [size, count] : TheHeap().cells.GetCellsInUseBySize()) text << size << ":" << count << " ";
  return text.str();
}

/// Stays on the heap and writes the cells in use at each checkpoint "measure <name>" to a file of that name. The
/// last measure waits up to 20 s for the counts of the first.
void Measure(std::vector<std::string> names) {
  std::string first;
  for (const std::string& name : names) {
    Await("measure " + name);
    std::string now = CellsInUse();
    if (first.empty()) first = now;
    for (const auto deadline = std::chrono::steady_clock::now() + 20s;
         name == names.back() && now != first && std::chrono::steady_clock::now() < deadline; now = CellsInUse()) {
      std::this_thread::sleep_for(10ms);
    }
    ReplaceFile(ScratchPath(name), now);
    Reach("measured " + name);
  }
}

std::string Measured(const std::string& name) {
  Reach("measure " + name);
  Await("measured " + name);
  return ReadFile(ScratchPath(name)).value();
}

TEST_F(ClientDeath, ReleasesAllButTheHandlesThatTheClientHeld) {
  const std::vector<DID> dids = InClient(MakeContacts);
  InClient(Hold, dids, /*toBeKilled=*/false);
  auto measurer = SpawnClient(Measure, std::vector<std::string>{"after an end", "while held", "after a kill"});
  const std::string afterAnEnd = Measured("after an end");

  auto victim = SpawnClient(Hold, dids, /*toBeKilled=*/true);
  Await("holding");
  EXPECT_NE(Measured("while held"), afterAnEnd) << "the client's session and slot take cells";
  victim.Kill();
  EXPECT_EQ(Measured("after a kill"), afterAnEnd) << "cells in use by size, after a kill and after an end";
  measurer.Wait();
}

}  // namespace
}  // namespace zul::test
