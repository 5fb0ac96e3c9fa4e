// A client that is killed costs the shared heap no more than the handles that it held: once the server has released
// it, every cell size has as many cells in use as after a client that did the same and ended well. One that is stopped
// by a signal in the middle of a change costs it nothing either, since the signal waits for the change.

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <zul/directory/CZulACL.h>
#include <zul/foundation/CZulLock.h>
#include <zul/foundation/CZulMutex.h>
#include <zul/objects/CZulContact.h>
#include <zul/query/CZulQuery.h>
#include <zul/servers/CZulServer.h>

#include "foundation/Heap.h"
#include "foundation/HeapLifetime.h"
#include "platform/File.h"
#include "platform/Process.h"
#include "support/Listener.h"
#include "support/ServerTest.h"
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

/// Parses a query of the contacts, and runs it unless it is to be killed as it is. The one killed first writes its
/// process id to a file named after its role.
void QueryContacts(size_t count, std::string role) {
  const AsAdministrator administrator;
  CZulQuery query(CZulString("contacts"), CZulServer::LocalServer);
  ASSERT_TRUE(query.Parse(/*throwOnError=*/true));
  if (!role.empty()) {
    ReplaceFile(ScratchPath(role), std::to_string(CurrentProcessId()));
    Reach(role);
    if (role == "idle") WaitForever();
  }
  EXPECT_EQ(query.Execute().size(), count);
  if (!role.empty()) WaitForever();
}

/// Holds the contact until it is told to let go, once another thread waits for it. Its checkpoints begin with `prefix`.
void LockContact(DID did, std::string prefix) {
  const CZulObject contact = CZulObject::FindObject(CZulServer::LocalServer.GetServerLID(), did, /*mustExist=*/true);
  const CZulWriteLock lock(contact);
  Reach(prefix + "locked");
  WaitUntil([] { return TheHeap().locks.WaiterCount() == 1; });
  Reach(prefix + "another waits");
  Await(prefix + "let go");
}

constexpr int kMadeWhileSignalled = 3;
/// The exit code of a client whose own handler ends it.
constexpr int kEndedByItsHandler = 77;

void EndByItsHandler(int /*signal*/) { std::_Exit(kEndedByItsHandler); }

/// Holds write locks on two contacts, one inside the other, when it is signalled; then makes contacts and lets go of
/// one lock after the other. Beside it waits the library's thread of a listener, for what never happens here. It writes
/// its process id to a file named after the round.
void MakeContactsWhenSignalled(std::vector<DID> dids, std::string round, int signal, bool handled) {
  if (handled) std::signal(signal, EndByItsHandler);
  const AsAdministrator administrator;
  const Listener listener(Notification::ServerDeleted, /*polled=*/false);
  ReplaceFile(ScratchPath(round), std::to_string(CurrentProcessId()));
  const LID local = CZulServer::LocalServer.GetServerLID();
  const CZulObject outer = CZulObject::FindObject(local, dids[0], /*mustExist=*/true);
  const CZulObject inner = CZulObject::FindObject(local, dids[1], /*mustExist=*/true);
  {
    const CZulWriteLock outerLock(outer);
    {
      const CZulWriteLock innerLock(inner);
      Reach(round + " writing");
      Await(round + " signalled");
      for (int n = 0; n < kMadeWhileSignalled; ++n) {
        const CZulContact made(CZulServer::LocalServer, CZulACL::NoACL);
      }
    }
    Reach(round + " let go of one");
  }
  Reach(round + " let go of both");
}

/// Asks for a write lock on the first contact, which another client holds, holding one on the second meanwhile or
/// none. It writes its process id to a file named after the round.
void WriteContact(std::vector<DID> dids, std::string round, bool holdingAnother) {
  const AsAdministrator administrator;
  ReplaceFile(ScratchPath(round), std::to_string(CurrentProcessId()));
  const LID local = CZulServer::LocalServer.GetServerLID();
  const CZulObject wanted = CZulObject::FindObject(local, dids[0], /*mustExist=*/true);
  const CZulObject other = CZulObject::FindObject(local, dids[1], /*mustExist=*/true);
  {
    const CZulWriteLock otherLock(holdingAnother ? other.GetMutex() : nullptr);
    const CZulWriteLock lock(wanted);
    Reach(round + " written");
  }
  WaitForever();
}

/// Is on the heap before the signal. Once the server has released the signalled client, the heap is still there and
/// holds the contacts that it should.
void FindContactsOnceReleased(size_t count, std::string round) {
  const AsAdministrator administrator;
  Reach(round + " on the heap");
  Await(round + " gone");
  const auto victim = static_cast<uint32_t>(std::stoul(ReadFile(ScratchPath(round)).value()));
  WaitUntil([&] { return HeapLifetime::HasEnded() || HeapLifetime::ThreadsOf(victim).empty(); });
  ASSERT_FALSE(HeapLifetime::HasEnded()) << "the heap was given up";
  EXPECT_EQ(CZulQuery("contacts", CZulServer::LocalServer).Execute().size(), count);
}

std::string CellsInUse() {
  std::ostringstream text;
  for (const auto& [size, count] : TheHeap().cells.GetCellsInUseBySize()) text << size << ":" << count << " ";
  return text.str();
}

std::string slotPrefix;
bool slotFound = false;

/// Whether the server is still releasing what the client `process` left: the heap holds a slot of the client, which the
/// server names after the client's process, or the client's threads, which the server drops last of all.
bool StillReleases(uint32_t process) {
  slotPrefix = "CLIENT_" + std::to_string(process) + "_";
  slotFound = false;
  TheHeap().slots.ForEach([](char* name, int /*accessCount*/, const void* /*data*/, CZulMutex& /*mutex*/) {
    slotFound = slotFound || std::string_view(name).starts_with(slotPrefix);
  });
  return slotFound || !HeapLifetime::ThreadsOf(process).empty();
}

/// Stays on the heap and, at each checkpoint "measure <name>", writes the cells in use to the file of that name, once
/// the server has released the client whose process the file names, if it names one.
void Measure(std::vector<std::string> names) {
  for (const std::string& name : names) {
    Await("measure " + name);
    const uint32_t released = std::stoul(ReadFile(ScratchPath(name)).value());
    if (released != 0) WaitUntil([&] { return !StillReleases(released); });
    ReplaceFile(ScratchPath(name), CellsInUse());
    Reach("measured " + name);
  }
}

/// As Measure, but each measure "after <role>" waits until the server has released the client of that role, whose
/// process the file of the role names.
void MeasureOnceReleased(std::vector<std::string> roles) {
  for (const std::string& role : roles) {
    Await("measure after " + role);
    if (const std::optional<std::string> process = ReadFile(ScratchPath(role))) {
      WaitUntil([&] { return !StillReleases(std::stoul(*process)); });
    }
    ReplaceFile(ScratchPath("after " + role), CellsInUse());
    Reach("measured after " + role);
  }
}

/// What changed from one measure to the next, size by size.
std::string Growth(const std::string& from, const std::string& to) {
  std::map<int, int> change;
  const auto count = [&](const std::string& cells, int sign) {
    std::istringstream text(cells);
    for (std::string entry; text >> entry;) {
      const size_t colon = entry.find(':');
      change[std::stoi(entry.substr(0, colon))] += sign * std::stoi(entry.substr(colon + 1));
    }
  };
  count(from, -1);
  count(to, 1);
  std::ostringstream text;
  for (const auto& [size, difference] : change) {
    if (difference != 0) text << size << ":" << std::showpos << difference << std::noshowpos << " ";
  }
  return text.str();
}

/// The cells in use; for Measure, once the server has released the client `released`, unless it is 0.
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

TEST_F(ClientDeath, WhileItWaitsForAReplyLeavesOnlyTheHandlesThatItHeldOnceTheServerHasFinished) {
  const std::vector<DID> dids = InClient(MakeContacts);
  auto ended = SpawnClient(QueryContacts, dids.size(), std::string());
  ReplaceFile(ScratchPath("an end"), std::to_string(ended.Id()));
  ended.Wait();
  auto measurer = SpawnClient(MeasureOnceReleased, std::vector<std::string>{"an end", "idle", "waiting"});
  const std::string afterAnEnd = Measured("after an end");

  auto idle = SpawnClient(QueryContacts, dids.size(), std::string("idle"));
  Await("idle");
  idle.Kill();
  const std::string afterAnIdleKill = Measured("after idle");

  auto holder = SpawnClient(LockContact, dids.front(), std::string());
  Await("locked");
  auto waiting = SpawnClient(QueryContacts, dids.size(), std::string("waiting"));
  Await("another waits");
  waiting.Kill();
  Reach("let go");
  holder.Wait();
  EXPECT_EQ(Growth(afterAnIdleKill, Measured("after waiting")), Growth(afterAnEnd, afterAnIdleKill))
      << "cells in use by size, that each of two clients with the same handles left";
  measurer.Wait();
}

// Ctrl-C, a shutdown or a closed terminal in the middle of a change would leave the shared data half changed, and so
// cost every process its heap. The signal does what it does once the client holds no write lock.
TEST_F(ClientDeath, ByAStopSignalComesOnceTheClientHoldsNoWriteLock) {
  struct Round {
    int signal;
    bool handled;
  };
  const std::vector<DID> dids = InClient(MakeContacts);
  size_t count = dids.size();
  for (const auto [signal, handled] :
       {Round{SIGINT, false}, Round{SIGTERM, false}, Round{SIGHUP, false}, Round{SIGINT, /*handled=*/true}}) {
    const std::string round = std::string(strsignal(signal)) + (handled ? ", handled" : "");
    count += kMadeWhileSignalled;
    auto bystander = SpawnClient(FindContactsOnceReleased, count, round);
    auto victim = SpawnClient(MakeContactsWhenSignalled, dids, round, signal, handled);
    Await(round + " on the heap");
    Await(round + " writing");
    victim.Signal(signal);
    Reach(round + " signalled");
    EXPECT_EQ(victim.Join(), handled ? kEndedByItsHandler : -signal) << round;
    EXPECT_TRUE(Reached(round + " let go of one")) << round;
    EXPECT_FALSE(Reached(round + " let go of both")) << round;
    Reach(round + " gone");
    bystander.Wait();
  }
}

// A client that waits for its first write lock has changed nothing yet, and ends at once; one that holds another
// ends once it holds none.
TEST_F(ClientDeath, ByAStopSignalWhileItWaitsForAWriteLockComesOnceItHoldsNone) {
  const std::vector<DID> dids = InClient(MakeContacts);
  for (const bool holdingAnother : {false, true}) {
    const std::string round = holdingAnother ? "holding another" : "holding none";
    const std::string prefix = round + " ";
    auto bystander = SpawnClient(FindContactsOnceReleased, dids.size(), round);
    auto holder = SpawnClient(LockContact, dids[0], prefix);
    Await(round + " on the heap");
    Await(prefix + "locked");
    auto waiter = SpawnClient(WriteContact, dids, round, holdingAnother);
    Await(prefix + "another waits");
    waiter.Signal(SIGINT);
    if (!holdingAnother) WaitUntil([&] { return !waiter.IsAlive(); });
    Reach(prefix + "let go");
    EXPECT_EQ(waiter.Join(), -SIGINT) << round;
    EXPECT_EQ(Reached(round + " written"), holdingAnother) << round;
    holder.Wait();
    Reach(round + " gone");
    bystander.Wait();
  }
}

}  // namespace
}  // namespace zul::test
