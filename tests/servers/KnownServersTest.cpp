/*
 * Checks how servers are looked up, taken off line, streamed and described, using the local server
 * and an invented one. Building a connection exception for a server takes it off line, and so does
 * reading one from a stream, unless the stream is a peer's request; the local server is exempt.
 * Some tests store a server in one client and look at it from another, or after a restart, since
 * its state must outlast the client that set it.
 */
#include <zul/foundation/CZulManagerClientDump.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/servers/CZulODBCServer.h>
#include <zul/servers/CZulTCPIPServer.h>
#include <zul/servers/CZulVersionException.h>

#include "servers/CZulServerOIDRep.h"
#include "support/ServerTest.h"
#include "support/Streams.h"
#include "support/StringDump.h"
#include "values/DetachedCopies.h"

namespace zul::test {
namespace {

using KnownServers = ServerTest;

constexpr LID kFarLID = 7;

// Stores a server that cannot be reached, as names under .invalid never resolve. Its LID is set by
// hand, so that nothing has to be asked of it.
CZulTCPIPServer AddFarServer() {
  const CZulSystemUserScope systemUser;
  const CZulTCPIPServer far("Far", "far.invalid");
  far.SetServerLID(kFarLID);
  return far;
}

TEST_F(KnownServers, TheLocalOneIsReadyAndCannotGoOffLine) {
  InClient([] {
    const CZulServer& local = CZulServer::LocalServer;
    EXPECT_TRUE(CZulServer::FindServer(1) == local && local.GetServer() == local);
    EXPECT_TRUE(CZulServer::FindServer(1, local.GetDataID(), /*throwIfMissing=*/true) == local);
    EXPECT_TRUE(local.TestServerConnection() && local.IsAtFinalDestination() && local.AcceptsSubqueries());
    EXPECT_EQ(local.CountOfDIDsAvailable(), 0xFFFFFFFF);
    EXPECT_GT(local.get_size(), 0);

    // Building the exception is the whole test: for another server this would be enough to take it
    // off line.
    const CZulConnectionException failure(Error::ConnectionBroken, local);
    EXPECT_TRUE(local.TestServerConnection());

    EXPECT_EQ(CZulServer::NoServer.GetServerLID(), 1U);
    EXPECT_EQ(ErrorOf([] { CZulServer::NoServer.GetName(); }), Error::InvalidServer);
    EXPECT_EQ(ErrorOf([] { CZulServer::FindServer(1, 9999, /*throwIfMissing=*/true); }), Error::InvalidServer);
  });
}

TEST_F(KnownServers, AreFoundByNameAtOnceAndByLIDOnceItIsKnown) {
  InClient([] {
    const CZulSystemUserScope systemUser;
    const CZulTCPIPServer nameless("Far", "other.invalid", 4000);
    EXPECT_EQ(nameless.GetServerLID(/*fetch=*/false), 0U);
    // A server whose LID is not known yet reports 0, but a search for 0 must not find it.
    EXPECT_TRUE(CZulServer::FindServer(LID{0}).IsNull() && CZulServer::FindServer(kFarLID).IsNull());
    AddFarServer();
  });
  InClient([] {
    const CZulOIDListT<CZulServer> found = CZulServer::FindServer("Far");
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(CZulTCPIPServer(found[0]).GetPort(), 4000);
    EXPECT_EQ(CZulTCPIPServer(found[1]).GetPort(), 0) << "the default";
    EXPECT_TRUE(CZulServer::FindServer("far").empty());

    found[1].Collapse();
    EXPECT_TRUE(CZulServer::FindServer(kFarLID) == found[1]);
    EXPECT_EQ(CZulTCPIPServer(found[1]).GetAddress().ToUtf8(), "far.invalid");

    const CZulSystemUserScope systemUser;
    found[1].Delete();
    EXPECT_TRUE(found[1].IsDeleted() && CZulServer::FindServer(kFarLID).IsNull());
    // The local server and the one on port 4000 are left.
    EXPECT_EQ(CZulServer::GetServers().size(), 2);
  });
}

TEST_F(KnownServers, AFailedConnectionTakesOneOffLine) {
  InClient([] {
    // Static because the callback captures nothing and so could not use an ordinary local
    // variable.
    static std::string log;
    CZulManagerClientDump::m_LogCallback = [](CZulString line, int) { log += line.ToUtf8() + "\n"; };
    const CZulServer far = AddFarServer();
    EXPECT_FALSE(far.OffLine() || far.IsAtFinalDestination() || far.GetConnectionException(nullptr));

    const CZulVersionException failure(Error::VersionMismatch, far, 12, 0, 11, 3, "CZulStreamInfo");
    EXPECT_EQ(log, "Far is now offline\nVersion Mismatch\n   Expected: 12.0\n   Found: 11.3\n");
    CZulConnectionException recorded;
    EXPECT_TRUE(far.OffLine() && far.IsAtFinalDestination() && far.GetConnectionException(&recorded));
    EXPECT_EQ(recorded.GetType(), Error::VersionMismatch);
    uint32_t foundMajor = 0;
    // False here means that a mismatch is on record; the parts of the versions that are not wanted
    // are passed as null.
    EXPECT_FALSE(far.GetVersionMismatch(nullptr, nullptr, &foundMajor, nullptr));
    EXPECT_EQ(foundMajor, 11U);

    const CZulServerOIDRepWriteAccessor data(far);
    // The main block is used up, its current DID 11 being past its maximum of 10. The count must
    // then be the 10 that the reserve gives, 60 - 50, and not a huge number from going below zero.
    data->m_CurrentDID = 11;
    data->m_MaxDID = 10;
    data->m_ReserveCurrentDID = 50;
    data->m_ReserveMaxDID = 60;
    EXPECT_EQ(far.CountOfDIDsAvailable(), 10U);
  });
  // The off line mark must outlast both the client that set it and the server program.
  RestartServer();
  InClient([] { EXPECT_TRUE(CZulServer::FindServer(kFarLID).OffLine()); });
}

TEST_F(KnownServers, AFailureInAReplyDoesSoTooButNotOneInARequest) {
  InClient([] {
    const CZulServer far = AddFarServer();
    const DID did = far.GetDataID();
    // Code 7 in "f", line 2; system error 104; the server's record.
    const std::string bytes =
        "54 95 C6 5B 07 00 00 00 66 00 02 00 00 00 68 00 00 00 01 00 00 00 " + Hex(&did, sizeof did);

    DetachedCopies copies;
    CZulMemoryBlockStream request = StreamOf(bytes);
    // This alone makes the stream a request. It has to be tried before the reply below, which
    // takes the server off line for the rest of the test.
    request.SetPeerRequest(&copies);
    CZulConnectionException claimed;
    request >> claimed;
    EXPECT_EQ(Streamed(claimed), bytes);
    EXPECT_FALSE(far.OffLine());

    EXPECT_TRUE(Received<CZulConnectionException>(bytes).GetServer() == far);
    EXPECT_TRUE(far.OffLine());
  });
}

TEST_F(KnownServers, TravelWithTheirData) {
  InClient([] {
    const CZulString name = "Far";
    const CZulString address = "far.invalid";
    CZulTCPIPServerRep data(name, address, 0x1234);
    // These three appear below in hex as 07, 14 and 10, the maximum ahead of the current DID. The
    // port 0x1234 comes last, as 34 12.
    data.m_LID = 7;
    data.m_MaxDID = 20;
    data.m_CurrentDID = 16;
    EXPECT_EQ(Streamed(data), "CE EB 24 F5 " + Streamed(name) +
                                  " 07 00 00 00 14 00 00 00 10 00 00 00 00 00 00 00 01 00 00 00 00 00 A0 00"
                                  " E8 03 00 00 " +
                                  Streamed(address) + " 34 12");

    // Read back as a plain CZulServer, it still describes itself as the ODBC kind, so the class
    // travels with the data.
    const CZulServer received = Received<CZulServer>(Streamed(CZulODBCServer("Spare")));
    EXPECT_EQ(Dumped(received), "CZulODBCServer:  SpareLID: 0  DID: current 1, max 0");
  });
}

TEST_F(KnownServers, DescribeThemselves) {
  InClient([] {
    const CZulTCPIPServer far = AddFarServer();
    far.SetIPAddress("192.0.2.1");
    // The port was never given; the description shows the default, 1492, in its place.
    EXPECT_EQ(Dumped(brief, far), "Far (7): far.invalid, 1492");
    EXPECT_EQ(Dumped(far),
              "CZulTCPServer:\n\tName: Far\n\tLID: 7\n\tDID: current 1, max 0\n\tAddress: far.invalid\n\tPort: 1492\n"
              "\tIPAddress: 192.0.2.1\n");

    using testing::MatchesRegex;
    EXPECT_THAT(Dumped(brief, CZulServer::LocalServer),
                MatchesRegex("Local ServerLID: 1  DID: current [0-9]+, max [0-9]+"));
    EXPECT_THAT(Dumped(CZulServer::LocalServer),
                MatchesRegex("CZulODBCServer:  Local ServerLID: 1  DID: current [0-9]+, max [0-9]+"));
  });
}

}  // namespace
}  // namespace zul::test
