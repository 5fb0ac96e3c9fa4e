/*
 * Runs up to three servers, A, B and C, against each other over loopback TCP and checks what one
 * knows of another, who answers a request, and who is marked off line. InClient runs a function in
 * a client of the given server and hands back its result, so the same helper gives different
 * answers on A and on B. The usual order is Introduce, which gives A or B a record of a peer, then
 * a change such as Stop, Kill or Rename, then Answerer, NameOf or IsOffLine. Answerer is the main
 * probe: the peer's LID means that the request got through, the asking server's own LID that its
 * local copy answered.
 */
#include <atomic>
#include <thread>

#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/servers/CZulConnectionException.h>
#include <zul/servers/CZulTCPIPServer.h>

#include "commands/server/LIDCommands.h"
#include "platform/Socket.h"
#include "support/Listener.h"
#include "support/PeerServers.h"
#include "support/RawPeer.h"
#include "support/Sessions.h"
#include "support/Wait.h"

namespace zul::test {
namespace {

using Remote = PeerServerTest;

// The name passed is only what the caller calls the server; the LID comes from whoever listens at
// the port, so a failed connection surfaces here as an error.
LID Introduce(std::string name, uint16_t port) {
  const CZulSystemUserScope systemUser;
  return CZulTCPIPServer(CZulString(name.c_str()), kLoopback, port).GetServerLID();
}

// Acts on the server whose client runs it, so m_B.InClient(Rename, ...) changes B's record of
// itself.
void Rename(std::string name) {
  const CZulSystemUserScope systemUser;
  CZulServer::LocalServer.SetName(CZulString(name.c_str()));
}

std::string NameOf(LID lid) { return CZulServer::FindServer(lid).GetName().ToUtf8(); }

// Tells the view of the asking server alone: A may hold C to be off line while B does not.
bool IsOffLine(LID lid) { return CZulServer::FindServer(lid).OffLine(); }

/// The LID of whichever server answers a question meant for `lid`.
LID Answerer(LID lid) { return CZulServerGetLIDInternalCmd(10).Send(lid)->Introduction().lid; }

TEST_F(Remote, AServerLearnsAnotherByItsAddressAndKeepsWhatItLearnt) {
  m_B.InClient(Rename, std::string("Bergen"));
  EXPECT_EQ(m_A.InClient(Introduce, std::string("B"), m_B.Port()), m_B.Lid());
  // A introduced the server as "B", so "Bergen" can only have come from B itself.
  EXPECT_EQ(m_A.InClient(NameOf, m_B.Lid()), "Bergen");
  EXPECT_EQ(m_A.InClient(Answerer, m_B.Lid()), m_B.Lid());
  m_A.Stop();
  m_A.Start();
  EXPECT_EQ(m_A.InClient(NameOf, m_B.Lid()), "Bergen");
  EXPECT_EQ(m_A.InClient(Answerer, m_B.Lid()), m_B.Lid());
}

TEST_F(Remote, AServerJoinedWhileOursRunsIsReadyAndIsSoAgainWhenItsDeletedRecordIsBack) {
  m_B.Start();
  ASSERT_EQ(m_A.InClient(Introduce, std::string("B"), m_B.Port()), m_B.Lid());
  m_A.InClient(
      [](LID lid) {
        const AsAdministrator administrator;
        const CZulServer b = CZulServer::FindServer(lid);
        // Readiness may come some time after the introduction, hence the wait; after Undelete it
        // is expected at once, without one.
        WaitUntil([&] { return b.IsReady(); });
        EXPECT_TRUE(b.TestServerConnection());
        b.Delete();
        b.Undelete();
        EXPECT_TRUE(b.IsReady() && b.TestServerConnection());
        EXPECT_TRUE(CZulServer::FindServer(lid) == b);
      },
      m_B.Lid());
  // The record that came back is stored as it was.
  m_A.Stop();
  m_A.Start();
  EXPECT_EQ(m_A.InClient(Answerer, m_B.Lid()), m_B.Lid());
}

TEST_F(Remote, ACommandIsRelayedUnreadThroughAThirdServer) {
  m_C.InClient(Rename, std::string("Chur"));
  // B must know C's real port first, since B is the one that has to pass A's request on.
  ASSERT_EQ(m_B.InClient(Introduce, std::string("C"), m_C.Port()), m_C.Lid());
  // A reaches C at B's address.
  m_A.InClient(
      [](LID lid, uint16_t port) {
        const CZulSystemUserScope systemUser;
        // The LID is stated, not asked for: whoever listens at this port is B, and would introduce
        // itself with B's LID.
        CZulTCPIPServer("C", kLoopback, port).SetServerLID(lid);
      },
      m_C.Lid(), m_B.Port());
  EXPECT_EQ(m_A.InClient(Answerer, m_C.Lid()), m_C.Lid());
}

TEST_F(Remote, ARequestThatGoesRoundInCirclesEndsAfterSixteenHopsAndOnlyItsDestinationGoesOffLine) {
  const auto believeCAt = [](LID lid, uint16_t port) {
    const CZulSystemUserScope systemUser;
    CZulTCPIPServer("C", kLoopback, port).SetServerLID(lid);
  };
  // A reaches C at B's address, and B reaches it at A's.
  m_A.Start();
  m_B.Start();
  // With these two records a request for C goes from A to B, from B back to A, and so on.
  m_A.InClient(believeCAt, m_C.Lid(), m_B.Port());
  m_B.InClient(believeCAt, m_C.Lid(), m_A.Port());
  m_A.InClient(
      [](LID lid) {
        EXPECT_EQ(Answerer(lid), CZulServer::GetLocalLID()) << "C is unreachable, so our copy answers";
        EXPECT_TRUE(IsOffLine(lid));
        CZulConnectionException why;
        EXPECT_TRUE(CZulServer::FindServer(lid).GetConnectionException(&why));
        // Not ConnectionRefused, as A and B both accept connections; it is the route to C that
        // leads nowhere.
        EXPECT_EQ(why.GetType(), Error::ServerUnreachable);
        EXPECT_FALSE(CZulServer::LocalServer.OffLine());
      },
      m_C.Lid());
  EXPECT_EQ(m_B.InClient([] { return CZulServer::LocalServer.OffLine(); }), false);
  EXPECT_FALSE(m_B.InClient(IsOffLine, m_C.Lid())) << "B only passed the request on";
}

TEST_F(Remote, AServerBetweenDoesNotAnswerFromItsCopyOfAThirdThatIsDown) {
  m_C.Start();
  ASSERT_EQ(m_B.InClient(Introduce, std::string("C"), m_C.Port()), m_C.Lid());
  m_A.InClient(
      [](LID lid, uint16_t port) {
        const CZulSystemUserScope systemUser;
        CZulTCPIPServer("C", kLoopback, port).SetServerLID(lid);
      },
      m_C.Lid(), m_B.Port());
  m_C.Kill();
  // Makes sure that B does fall back on its copy for its own clients, so that the next check has
  // something to tell apart.
  ASSERT_EQ(m_B.InClient(Answerer, m_C.Lid()), m_B.Lid()) << "B's copy answers B's clients";
  m_A.InClient(
      [](LID lid) {
        // Had B answered from its copy, this would be B's LID. A's own LID shows that the failure
        // came back to A, which then used its copy.
        EXPECT_EQ(Answerer(lid), CZulServer::GetLocalLID()) << "what A sends on for C is A's to log";
        EXPECT_TRUE(IsOffLine(lid));
      },
      m_C.Lid());
}

TEST_F(Remote, RenamingAnotherServerHereChangesOurRecordOfItAndIsHeardByOurOtherClients) {
  m_B.Start();
  ASSERT_EQ(m_A.InClient(Introduce, std::string("B"), m_B.Port()), m_B.Lid());
  auto other = m_A.SpawnClient(
      [](LID lid) {
        const CZulServer b = CZulServer::FindServer(lid);
        // The listener must exist before the rename, or the notification would be missed;
        // "listening" holds the renaming client back until then.
        Listener listener(Notification::ServerChanged, /*polled=*/false);
        Reach("listening");
        EXPECT_EQ(listener.AwaitCallbacks(), Heard{"ServerChanged " + std::to_string(b.GetDataID())});
        EXPECT_EQ(b.GetName().ToUtf8(), "Bodø");
      },
      m_B.Lid());
  Await("listening");
  m_A.InClient(
      [](LID lid) {
        const CZulSystemUserScope systemUser;
        CZulServer::FindServer(lid).SetName(CZulString("Bodø"));
      },
      m_B.Lid());
  // The listening client needs A, so it has to finish before A stops.
  other.Wait();
  m_A.Stop();
  EXPECT_EQ(m_A.InClient(NameOf, m_B.Lid()), "Bodø");
  EXPECT_EQ(m_B.InClient(NameOf, m_B.Lid()), "Local Server") << "B's own record is B's";
}

TEST_F(Remote, AServerThatDiesIsOffLineUntilItIsBack) {
  m_B.Start();
  ASSERT_EQ(m_A.InClient(Introduce, std::string("B"), m_B.Port()), m_B.Lid());
  m_A.InClient([](LID lid) { Answerer(lid); }, m_B.Lid());
  m_B.Kill();
  m_A.InClient(
      [](LID lid) {
        EXPECT_EQ(Answerer(lid), CZulServer::GetLocalLID()) << "the local copy answers";
        EXPECT_TRUE(IsOffLine(lid));
      },
      m_B.Lid());
  m_B.Start();
  m_A.InClient(
      [](LID lid) {
        // A has marked B off line, so it is asked to try again before the next request is expected
        // to reach B.
        EXPECT_TRUE(CZulServer::FindServer(lid).AttemptToGoOnline());
        EXPECT_EQ(Answerer(lid), lid);
      },
      m_B.Lid());
}

TEST_F(Remote, AServerThatWasRestartedMeanwhileIsStillOnLine) {
  m_B.Start();
  ASSERT_EQ(m_A.InClient(Introduce, std::string("B"), m_B.Port()), m_B.Lid());
  m_A.InClient([](LID lid) { Answerer(lid); }, m_B.Lid());
  m_B.Stop();
  m_B.Start();
  m_A.InClient(
      [](LID lid) {
        // Any connection to the earlier B ended with it, so this answer has to come over a new
        // one, without B being taken for dead.
        EXPECT_EQ(Answerer(lid), lid);
        EXPECT_FALSE(IsOffLine(lid));
      },
      m_B.Lid());
}

TEST_F(Remote, AServerThatIsDownIsFoundSoAtOnce) {
  const uint16_t nobodyListens = SparePort();
  m_A.InClient(
      [](uint16_t port) {
        const CZulSystemUserScope systemUser;
        // Kept in a variable because no LID is ever obtained by which FindServer could look the
        // record up afterwards.
        const CZulTCPIPServer down("Down", kLoopback, port);
        EXPECT_EQ(ErrorOf([&] { down.GetServerLID(); }), Error::ConnectionRefused);
        EXPECT_TRUE(down.OffLine());
      },
      nobodyListens);
}

TEST_F(Remote, AnotherMajorVersionAtTheOtherEndIsRefused) {
  // Port 0 lets the system pick a free port, which listener.Port() then gives to the client.
  const SocketListener listener(kLoopback, 0);
  // Declared after the listener, so the thread is joined before the listener it uses is destroyed.
  std::jthread otherEnd([&] {
    const Socket socket = listener.Accept();
    const std::string header = StreamHeader(13, 0);
    socket.SendAll(header.data(), header.size());
    char byte = 0;
    // Reads until A closes the connection. Closing first with unread bytes could reset the
    // connection and lose the header before A has read it.
    while (socket.Receive(&byte, 1) != 0) {
    }
  });
  m_A.InClient(
      [](uint16_t port) {
        const CZulSystemUserScope systemUser;
        const CZulTCPIPServer newer("Newer", kLoopback, port);
        EXPECT_EQ(ErrorOf([&] { newer.GetServerLID(); }), Error::VersionMismatch);
        EXPECT_TRUE(newer.OffLine());
      },
      listener.Port());
}

TEST_F(Remote, AServerStopsWhileAnotherLeavesItsRequestUnanswered) {
  const SocketListener listener(kLoopback, 0);
  std::atomic<bool> asked = false;
  // Sends a header that A accepts, then reads without ever replying, so the client's GetServerLID
  // stays pending.
  std::jthread silent([&] {
    const Socket socket = listener.Accept();
    const std::string header = StreamHeader();
    socket.SendAll(header.data(), header.size());
    char byte = 0;
    while (socket.Receive(&byte, 1) != 0) asked = true;
  });
  auto waiting = m_A.SpawnClient(
      [](uint16_t port) {
        const CZulSystemUserScope systemUser;
        return ErrorOf([&] { CZulTCPIPServer("Silent", kLoopback, port).GetServerLID(); });
      },
      listener.Port());
  // Stopping earlier could come before A has sent anything, and no exchange would be under way.
  WaitUntil([&] { return asked.load(); });
  m_A.Stop();
  // Whatever the client was told, it was told something.
  static_cast<void>(waiting.Wait());
}

TEST_F(Remote, APortInUseIsLoggedAndLocalClientsAreStillServed) {
  m_B.ListenOn(kLoopback, m_A.Port());
  // A has to hold the port before B starts and tries to listen on it.
  m_A.Start();
  m_B.InClient(Rename, std::string("Bergen"));
  EXPECT_EQ(m_B.InClient(NameOf, m_B.Lid()), "Bergen");
  EXPECT_THAT(m_B.Log(), testing::HasSubstr("Other servers cannot connect: port " + std::to_string(m_A.Port()) +
                                            " of 127.0.0.1: cannot listen: Address already in use (98)."));
  // The port still leads to A: B, set to the same one, would have given its own LID.
  EXPECT_EQ(m_C.InClient(Introduce, std::string("A"), m_A.Port()), m_A.Lid());
}

}  // namespace
}  // namespace zul::test
