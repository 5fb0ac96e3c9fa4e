#include <string>

#include "Figure.h"
#include "platform/File.h"
#include "platform/SettingsStore.h"
#include "support/PeerServers.h"
#include "support/RawPeer.h"

namespace zul::test {
namespace {

using Admission = PeerServerTest;

constexpr int kEntries = 100'000;
constexpr int kConnections = 100;

struct Times {
  Seconds start;
  Seconds admissions;
};

void Admit(const PeerServer& server) {
  const RawPeer peer(server.Port());
  peer.Send(Command("CZulServerGetLIDInternalCmdRep", Little(10)));
  if (!peer.Answer()) throw std::runtime_error("the server has closed the socket");
}

/// The server starts and admits a first peer, which reads the lists; then it admits so many more, one after the other.
Times TimeToStartAndAdmit(PeerServer& server) {
  const Seconds start = TimeOfOne([&] {
    server.Start();
    Admit(server);
  });
  const Seconds admissions = TimeOfOne([&] {
    for (int connection = 0; connection < kConnections; ++connection) Admit(server);
  });
  return {start, admissions};
}

// Read an element at a time, such a list took minutes at the start, and a second for each connection.
TEST_F(Admission, ALongListOfAcceptedAddresses) {
  // The first start makes the database, which neither figure is about.
  m_B.Start();
  m_B.Stop();
  const Times none = TimeToStartAndAdmit(m_B);
  m_B.Stop();
  AcceptAddresses(m_B, kEntries);
  const Times listed = TimeToStartAndAdmit(m_B);
  const std::string text = ReadFile(m_B.PathOf("settings.ini")).value_or("");
  const Floor readingTheList{"reading the settings once",
                             [&] { return TimeOfOne([&] { DoNotOptimize(SettingsStore(text)); }); }};
  const Floor admitWithNone{"the same with no list", [&] { return none.admissions; }};
  const std::string list = " with " + std::to_string(kEntries) + " accepted addresses";
  Report("the server's start and its first peer" + list, 4 * readingTheList, listed.start, readingTheList.measure());
  Report("admit " + std::to_string(kConnections) + " more peers one after the other" + list, 1.5 * admitWithNone,
         listed.admissions, none.admissions);
}

}  // namespace
}  // namespace zul::test
