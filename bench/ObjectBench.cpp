/*
 * Times reads and writes of contacts, first in one client and then from several processes at once.
 * The writers keep in step by named marks: each reports that it is ready and waits for a common
 * go, which the test gives once it has heard from all of them. Each writer returns its own
 * seconds, and the test turns the slowest into a rate.
 */
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulContact.h>
#include <zul/servers/CZulServer.h>
#include <zul/types/Keywords.h>

#include "Figure.h"
#include "servers/SessionStore.h"
#include "support/ServerTest.h"

namespace zul::test {
namespace {

using Objects = ServerTest;
using Clock = std::chrono::steady_clock;

const CZulServer& local = CZulServer::LocalServer;

// The system user's scope ends with this function, so what follows runs in the session that it
// opened.
void LogInAsAdministrator() {
  const CZulSystemUserScope systemUser;
  const CZulUser administrator = CZulUser::Administrator(local);
  SessionStore::Open({{administrator, administrator}});
}

TEST_F(Objects, ReadAndChange) {
  InClient([] {
    LogInAsAdministrator();
    const CZulContact contact(local, CZulACL::NoACL);
    contact.SetLastName("Lovelace");
    Measure("read a cached native field of a contact", 40 * kLock, [&] { DoNotOptimize(contact.GetLastName()); });
    // Counts up so that each replacement brings a new value.
    int priority = 0;
    Measure("replace a keyword of a stored object", 3 * kSync,
            [&] { contact.ReplaceKeyword(CZulIntKeyword(Predefined::Priority, ++priority, local)); });
    const CZulTempContact draft(local, CZulACL::NoACL);
    draft.SetLastName("Babbage");
    Measure("store a new temporary contact", 3 * kSync, [&] { DoNotOptimize(CZulContact(draft, true)); });
  });
}

/// Changes a contact of its own `count` times once `go` is reached; gives the seconds that it took.
double WriteContact(int count, std::string go) {
  LogInAsAdministrator();
  const CZulContact contact(local, CZulACL::NoACL);
  // The process ID makes the mark this writer's own; the test awaits the same name, made from the
  // child's ID.
  Reach("ready " + std::to_string(getpid()));
  Await(go);
  const Clock::time_point start = Clock::now();
  for (int step = 0; step < count; ++step) {
    contact.ReplaceKeyword(CZulIntKeyword(Predefined::Priority, step, local));
  }
  return Seconds(Clock::now() - start).count();
}

// Concurrent commands share their syncs, so writers of several processes are faster together than one alone.
TEST_F(Objects, WritersOfSeveralProcesses) {
  constexpr int kEach = 500;
  const auto writesPerSecond = [&](int writers) {
    // Holds the number of writers, so that the eight don't start on the go of the round before.
    const std::string go = "go " + std::to_string(writers);
    std::vector<Child<double>> children;
    for (int writer = 0; writer < writers; ++writer) children.push_back(SpawnClient(WriteContact, kEach, go));
    for (const Child<double>& child : children) Await("ready " + std::to_string(child.Id()));
    Reach(go);
    double longest = 0;
    for (Child<double>& child : children) longest = std::max(longest, child.Wait());
    // Eight writers of 500 changes whose slowest takes 2 seconds make 4,000 / 2 = 2,000 writes per
    // second.
    return writers * kEach / longest;
  };
  const double one = writesPerSecond(1);
  const double eight = writesPerSecond(8);
  // A third means that eight clients together write three times as much per second as one.
  ReportCount("writes of one client over those of 8 together", one / eight, 1.0 / 3);
}

}  // namespace
}  // namespace zul::test
