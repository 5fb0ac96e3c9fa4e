// A client that is killed costs the shared heap no more than the handles that it held: once the server has released
// it, every cell size has as many cells in use as after a client that did the same and ended well.

#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <zul/directory/CZulACL.h>
#include <zul/foundation/CZulMutex.h>
#include <zul/objects/CZulContact.h>
#include <zul/query/CZulQuery.h>
#include <zul/servers/CZulServer.h>

#include "foundation/Heap.h"
#include "platform/File.h"
#include "support/ServerTest.h"
#include "support/Wait.h"
#include "types/Types.h"

namespace zul::test {
namespace {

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

std::string slotPrefix;
bool slotFound = false;

/// Whether the heap holds a slot of the client `process`. The server names each slot that it makes for a client after
/// the client's process, and drops its own end of them last, when it has released all else that the client left.
bool HoldsSlotsOf(uint32_t process) {
  slotPrefix = "CLIENT_" + std::to_string(process) + "_";
  slotFound = false;
  TheHeap().slots.ForEach([](char* name, int /*accessCount*/, const void* /*data*/, CZulMutex& /*mutex*/) {
    slotFound = slotFound || std::string_view(name).starts_with(slotPrefix);
  });
  return slotFound;
}

/// Stays on the heap and, at each checkpoint "measure <name>", writes the cells in use to the file of that name, once
/// the server has released the client whose process the file names, if it names one.
void Measure(std::vector<std::string> names) {
  for (const std::string& name : names) {
    Await("measure " + name);
    const uint32_t released = std::stoul(ReadFile(ScratchPath(name)).value());
    if (released != 0) WaitUntil([&] { return !HoldsSlotsOf(released); });
    ReplaceFile(ScratchPath(name), CellsInUse());
    Reach("measured " + name);
  }
}

/// The cells in use, once the server has released the client `released`, unless it is 0.
std::string Measured(const std::string& name, uint32_t released = 0) {
  ReplaceFile(ScratchPath(name), std::to_string(released));
  Reach("measure " + name);
  Await("measured " + name);
  return ReadFile(ScratchPath(name)).value();
}

TEST_F(ClientDeath, ReleasesAllButTheHandlesThatTheClientHeld) {
  const std::vector<DID> dids = InClient(MakeContacts);
  auto ended = SpawnClient(Hold, dids, /*toBeKilled=*/false);
  const uint32_t endedProcess = ended.Id();
  ended.Wait();
  auto measurer = SpawnClient(Measure, std::vector<std::string>{"after an end", "while held", "after a kill"});
  const std::string afterAnEnd = Measured("after an end", endedProcess);

  auto victim = SpawnClient(Hold, dids, /*toBeKilled=*/true);
  Await("holding");
  EXPECT_NE(Measured("while held"), afterAnEnd) << "the client's session and slot take cells";
  const uint32_t victimProcess = victim.Id();
  victim.Kill();
  EXPECT_EQ(Measured("after a kill", victimProcess), afterAnEnd)
      << "cells in use by size, after a kill and after an end";
  measurer.Wait();
}

}  // namespace
}  // namespace zul::test
