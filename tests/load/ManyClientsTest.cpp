#include <unistd.h>

#include <array>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <zul/calendar/CZulConferenceRoom.h>
#include <zul/calendar/CZulEvent.h>
#include <zul/calendar/CZulInvitation.h>
#include <zul/directory/CZulACL.h>
#include <zul/objects/CZulContact.h>
#include <zul/query/CZulQuery.h>
#include <zul/servers/CZulServer.h>
#include <zul/servers/CZulSession.h>
#include <zul/types/Keywords.h>
#include <zul/values/CZulDateTimeSpan.h>

#include "support/Dates.h"
#include "support/ServerTest.h"
#include "support/Supervisor.h"
#include "types/Types.h"

namespace zul::test {
namespace {

using ManyClients = ServerTest;
using Clock = std::chrono::steady_clock;

const CZulServer& local = CZulServer::LocalServer;

// Sanitizers make each process several times slower, so fewer clients work there, in the same way.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr int kClients = 16;
#else
constexpr int kClients = 64;
#endif
constexpr int kRounds = 10;
constexpr const char* kUser = "Load";
constexpr const char* kPassword = "Five Hundred Oranges";
const char* const kWeek =
    "events [start(_Time_Range) between {ts '2031-03-02 00:00:00'} and {ts '2031-03-08 23:59:59'}]";

/// What all clients change, as the one user whom they all log in as: few contacts and rooms, so that many clients
/// want each at once.
struct Shared {
  std::array<DID, 3> contacts;
  std::array<DID, 2> rooms;
};

Shared MakeShared() {
  MakeTrustedUser(kUser, kPassword);
  EXPECT_FALSE(CZulSession::Login(kUser, kPassword).IsNull());
  Shared shared{};
  for (DID& did : shared.contacts) did = CZulContact(local, CZulACL::NoACL).GetDataID();
  for (DID& did : shared.rooms) did = CZulConferenceRoom(local, CZulACL::NoACL).GetDataID();
  return shared;
}

std::string Progress(int client, int round) {
  return "client " + std::to_string(client) + " round " + std::to_string(round);
}

/// Logs in, waits for `go`, then works for `kRounds` rounds, reaching a checkpoint after each. A deadlock that the
/// library reports (code 91) fails the expectation with the client's number.
void Work(int client, Shared shared) {
  ASSERT_FALSE(CZulSession::Login(kUser, kPassword).IsNull());
  const LID lid = local.GetServerLID();
  Reach(Progress(client, 0));
  Await("go");
  const auto object = [lid](DID did) { return CZulObject::FindObject(lid, did, /*mustExist=*/true); };
  for (int round = 1; round <= kRounds; ++round) {
    const std::optional<Error> error = ErrorOf([&] {
      const CZulContact own(local, CZulACL::NoACL);
      own.SetLastName("Client " + std::to_string(client));
      const CZulContact contact(object(shared.contacts[(client + round) % shared.contacts.size()]));
      contact.ReplaceKeyword(CZulIntKeyword(Predefined::Priority, client * kRounds + round, local));

      const CZulEvent meeting(CZulEvent::Meeting, local, CZulACL::NoACL);
      const CZulDateTime start = At("2031-03-02 08:00") + CZulDateTimeSpan(0, 0, 0, client % 7, round, 0, 0);
      meeting.SetDateTime(CZulDateTimeRange(start, CZulDateTimeSpan(0, 0, 0, 0, 1, 0, 0)));
      meeting.SetTitle("Round " + std::to_string(round));
      const CZulConferenceRoom room(object(shared.rooms[client % shared.rooms.size()]));
      meeting.Book(room, /*required=*/true, CZulInvitation::Invite, /*repeat=*/false);
      meeting.Book(contact, /*required=*/false, CZulInvitation::Invite, /*repeat=*/false);

      CZulQuery week(kWeek, local);
      EXPECT_FALSE(week.Execute().empty());
      EXPECT_EQ(meeting.GetTitle(), "Round " + std::to_string(round));
      EXPECT_TRUE(room.IsBlocking(meeting));
    });
    ASSERT_EQ(error, std::nullopt) << "client " << client << " in round " << round;
    Reach(Progress(client, round));
  }
}

/// The last round that each client has finished, or -1 before it has logged in.
std::vector<int> RoundsDone() {
  std::vector<int> done(kClients, -1);
  for (int client = 0; client < kClients; ++client) {
    while (done[client] < kRounds && Reached(Progress(client, done[client] + 1))) ++done[client];
  }
  return done;
}

std::string Laggards(const std::vector<int>& done) {
  std::string laggards;
  for (int client = 0; client < kClients; ++client) {
    if (done[client] < kRounds) laggards += " " + std::to_string(client) + " (" + std::to_string(done[client]) + ")";
  }
  return laggards;
}

// All clients contend for the same contacts, rooms and week; each must make its way through every round, with no
// deadlock reported and within a bound that leaves the test's own time limit room to say who is stuck.
TEST_F(ManyClients, WorkAtOnceWithoutDeadlockOrStarvation) {
  const Shared shared = InClient(MakeShared);
  std::vector<Child<>> clients;
  for (int client = 0; client < kClients; ++client) clients.push_back(SpawnClient(Work, client, shared));
  for (int client = 0; client < kClients; ++client) Await(Progress(client, 0));
  Reach("go");

  // A client that has ended reached its last checkpoint before, or will not reach it.
  const auto anyGaveUp = [&] {
    for (int client = 0; client < kClients; ++client) {
      if (!clients[client].IsAlive() && !Reached(Progress(client, kRounds))) return true;
    }
    return false;
  };
  const Clock::time_point deadline = Clock::now() + TimeLimit() * 2 / 3;
  std::vector<int> done = RoundsDone();
  while (!Laggards(done).empty() && !anyGaveUp() && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    done = RoundsDone();
  }
  EXPECT_EQ(Laggards(done), "") << "clients that did not finish, each with the rounds that it did";
  for (int client = 0; client < kClients; ++client) {
    if (done[client] < kRounds && clients[client].IsAlive()) {
      clients[client].Kill();
    } else {
      clients[client].Wait();
    }
  }
}

}  // namespace
}  // namespace zul::test
