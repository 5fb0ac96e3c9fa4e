/*
 * Times the look-ups of servers and identifiers and the read of a cached name, against multiples
 * of the lock floor. One figure repeats the look-up in four threads at once, to show what the
 * shared path costs when they all use it.
 */
#include <algorithm>
#include <thread>
#include <vector>

#include <zul/servers/CZulServer.h>

#include "Figure.h"
#include "support/ServerTest.h"

namespace zul::test {
namespace {

using Identifiers = ServerTest;

/// Each thread finds a user of its own, so that they share only the way to it. Identifiers that are made one after the
/// other share cache lines, so others are made in between.
Seconds TimeOfFindingInFourThreads() {
  constexpr int kRounds = 100'000;
  constexpr DID kSpacers = 4;
  const CZulServer& local = CZulServer::LocalServer;
  std::vector<CZulOID> users;
  std::vector<CZulOID> spacers;
  for (const DID did : {5001, 5002, 5003, 5004}) {
    users.push_back(CZulOID::MakeOID(local.GetServerLID(), did, Scope::User));
    local.SetVerifiedOID(did, true);
    for (DID spacer = 1; spacer <= kSpacers; ++spacer) {
      // For the user 5001 these are 50011 to 50014, so they meet neither the users' DIDs nor the
      // next user's spacers, from 50021 on.
      spacers.push_back(CZulOID::MakeOID(local.GetServerLID(), did * 10 + spacer, Scope::User));
    }
  }
  const auto findEach = [&] {
    // The threads are joined when this vector goes, at the end of the lambda, so the time covers
    // all their rounds.
    std::vector<std::jthread> threads;
    for (const CZulOID& user : users) {
      threads.emplace_back([lid = user.GetLocationID(), did = user.GetDataID()] {
        for (int round = 0; round < kRounds; ++round) DoNotOptimize(CZulOID::FindOID(lid, did, Scope::User));
      });
    }
  };
  Seconds best = Seconds::max();
  for (int run = 0; run < 5; ++run) best = std::min(best, TimeOfOne(findEach));
  // Divided by the rounds of one thread, not of all four: if the threads don't hinder each other,
  // this is the time of a single look-up.
  return best / kRounds;
}

TEST_F(Identifiers, LookUps) {
  InClient([] {
    const CZulServer& local = CZulServer::LocalServer;
    const OIDKey record = local.GetKey();
    Measure("the local LID", 1 * kLock, [&] { DoNotOptimize(local.GetServerLID()); });
    Measure("find a server by LID", 3 * kLock, [&] { DoNotOptimize(CZulServer::FindServer(record.lid)); });
    Measure("find a loaded identifier", 10 * kLock, [&] { DoNotOptimize(CZulOID::FindOID(record.lid, record.did)); });
    Report("find an identifier, in each of four threads at once", 10 * kLock, TimeOfFindingInFourThreads());
    Measure("read cached data", 10 * kLock, [&] { DoNotOptimize(local.GetName()); });
  });
}

}  // namespace
}  // namespace zul::test
