/*
 * Sends hand-built requests to a running server over raw sockets, and checks which it answers,
 * which it refuses with a code and which make it close the connection. The server tests build
 * their bytes from AskLID, Command, Request and RequestBlock, and read the outcome from the
 * reply's failure code or the closed socket. Several end with ExpectServing on a fresh connection,
 * to show that the refusals have not stopped the server from serving others. The last two tests
 * need no server: they put addresses to PeerAdmission directly, through ExpectAdmissions.
 */
#include <vector>

#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulRegistry.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/servers/CZulServer.h>

#include "foundation/Crc32.h"
#include "platform/Socket.h"
#include "servers/PeerAdmission.h"
#include "support/PeerServers.h"
#include "support/RawPeer.h"

namespace zul::test {
namespace {

using PeerRequests = PeerServerTest;

constexpr std::string_view kIntroduction = "CZulServerGetLIDInternalCmdRep";
// Failure codes as they arrive in a reply, where 0 means success.
constexpr uint32_t kInvalidUser = 50;
constexpr uint32_t kInvalidCommand = 51;

/// A question that any server answers to any admitted peer: its LID comes first.
std::string AskLID() { return Command(kIntroduction, /*allotment*/ Little(10)); }

// Connects anew, so it also shows that the server still accepts connections after whatever the
// test did before. The first four bytes of the fields must be the server's own LID. A failed
// ASSERT_TRUE leaves only this function, and the calling test goes on.
void ExpectServing(const PeerServer& server) {
  const RawPeer peer(server.Port());
  peer.Send(AskLID());
  const std::optional<RawReply> reply = peer.Answer();
  ASSERT_TRUE(reply) << "the server has closed the socket";
  EXPECT_EQ(reply->commandClass, Crc32(kIntroduction));
  EXPECT_EQ(reply->failure, 0u);
  EXPECT_EQ(reply->fields.substr(0, 4), Little(server.Lid()));
}

// An empty address stores an empty list, which lifts the block. The tests call it while the server
// runs, and expect the next connection to be judged by the new list without a restart.
void SetBlocked(std::string address) {
  CZulList<CZulString> list;
  if (!address.empty()) list.push_back(CZulString(address.c_str()));
  CZulRegistry::Set(CZulRegistry::BlockedAddresses, list, /*alsoCache=*/false);
}

TEST_F(PeerRequests, AnotherMinorVersionIsServedAndAnotherMajorRefused) {
  m_B.Start();
  {
    const RawPeer peer(m_B.Port(), StreamHeader(12, 1));
    // The server answers with its own version, 12.0, not with the 12.1 that the peer announced.
    EXPECT_EQ(peer.TheirHeader(), StreamHeader(12, 0));
    peer.Send(AskLID());
    const std::optional<RawReply> reply = peer.Answer();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->failure, 0u);
  }
  {
    const RawPeer peer(m_B.Port(), StreamHeader(13, 0));
    EXPECT_TRUE(peer.IsClosedByServer());
  }
  // The closed socket and the log line need not come at the same moment, so the log is polled.
  WaitUntil([&] { return m_B.Log().find("incompatible") != std::string::npos; });
  ExpectServing(m_B);
}

/// No user has it, and no type or other thing that every server is made with.
constexpr DID kNobodysDID = 0x1000;

struct Refused {
  const char* what;
  std::string bytes;
  /// The code of the answer; 0 where the server only closes the socket.
  uint32_t code;
};

TEST_F(PeerRequests, AreRefusedWithoutChangeWhenTheyAreNotForPeersOrNotWhole) {
  const std::string reserves = Little(500) + Little(900);
  // The real user and the effective user, in that order, both under a DID that nobody has.
  const std::string someone = UserReference(m_B.Lid(), kNobodysDID) + UserReference(m_B.Lid(), kNobodysDID);
  const std::string askLID = AskLID();
  // In the second case the envelope names a permitted class and the block inside it a forbidden
  // one, so a check of the envelope alone would let it through.
  const Refused cases[] = {
      {"a command for the own server only", Command("CZulServerSetReservesCmdRep", reserves), kInvalidCommand},
      {"one whose envelope names another class",
       Request(kIntroduction, RequestBlock("CZulServerSetReservesCmdRep", reserves)), kInvalidCommand},
      {"an unknown class", Command("CZulNoSuchCmdRep", reserves), kInvalidCommand},
      {"the deletion of a row alone", Command("CZulEntityDeleteLocalCmdRep", Little(m_B.Lid()) + Little(3)),
       kInvalidCommand},
      {"one that names a user who may not log in",
       Request(kIntroduction, RequestBlock(kIntroduction, Little(10), /*systemUser=*/false, someone)), kInvalidUser},
      {"a length of 4 GB", Request(kIntroduction, RequestBlock(kIntroduction, Little(10)), 0xFFFFFFFF), 0},
      {"half a request", askLID.substr(0, askLID.size() / 2), 0},
      {"garbage", std::string(64, '\xEE'), 0},
  };
  m_B.Start();
  const Rows servers = m_B.Query("select * from ZULServers");
  const Rows entities = m_B.Query("select * from ZULEntities");
  // Half a request stays open on this connection throughout the loop, so each case also shows that
  // a waiting peer does not hold up the others.
  const RawPeer stalled(m_B.Port());
  stalled.Send(askLID.substr(0, askLID.size() / 2));
  for (const Refused& refused : cases) {
    SCOPED_TRACE(refused.what);
    {
      const RawPeer peer(m_B.Port());
      peer.Send(refused.bytes);
      // Ends only the sending side: the server learns that no more bytes follow, which settles the
      // half request, and its answer can still be read.
      peer.EndSending();
      const std::optional<RawReply> reply = peer.Answer();
      if (refused.code != 0) {
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->failure, refused.code);
      } else {
        // Where no code is expected, a failure reply is accepted as well as none; only a success
        // would be wrong.
        EXPECT_TRUE(!reply || reply->failure != 0);
      }
      EXPECT_TRUE(peer.IsClosedByServer());
    }
    ExpectServing(m_B);
  }
  // Compared once after all the cases, so a row changed by any of them shows here.
  EXPECT_EQ(m_B.Query("select * from ZULServers"), servers);
  EXPECT_EQ(m_B.Query("select * from ZULEntities"), entities);
}

TEST_F(PeerRequests, AreCutOffBeyondTheLargestBlobAndAMegabyte) {
  constexpr uint32_t kLargestBlob = 10 * 1024 * 1024;
  const std::string block = RequestBlock(kIntroduction, Little(10));
  m_B.Start();
  const RawPeer peer(m_B.Port());
  try {
    // The block claims 4 GB less a byte and only about 12 MB follow, one more than the limit of 11
    // MB. The request therefore stays incomplete, and cannot end by being served.
    peer.Send(Request(kIntroduction, block, 0xFFFFFFFF));
    peer.Send(std::string(kLargestBlob + 2 * 1024 * 1024, '\0'));
  } catch (const SocketFailure&) {
    // The server has closed the socket before the last bytes.
  }
  EXPECT_TRUE(peer.IsClosedByServer());
  ExpectServing(m_B);
}

struct Users {
  DID remote;
  DID local;
  DID proxied;
  DID unrelated;
};

// Remote becomes a proxy of Proxied, so Remote may act as Proxied but not the reverse. Only Local
// has remote login taken away; the others keep what a new user has.
Users MakeUsers() {
  const CZulSystemUserScope systemUser;
  const CZulServer& here = CZulServer::LocalServer;
  const CZulUser remote = CZulUser::MakeUser(here, "Remote", /*orExisting=*/false);
  const CZulUser local = CZulUser::MakeUser(here, "Local", /*orExisting=*/false);
  local.SetRemoteLoginAllowed(false);
  const CZulUser proxied = CZulUser::MakeUser(here, "Proxied", /*orExisting=*/false);
  proxied.AddProxy(remote);
  const CZulUser unrelated = CZulUser::MakeUser(here, "Unrelated", /*orExisting=*/false);
  return {remote.GetDataID(), local.GetDataID(), proxied.GetDataID(), unrelated.GetDataID()};
}

TEST_F(PeerRequests, NameUsersWhoMayLogInRemotelyAndActAsTheEffectiveOne) {
  const Users users = m_B.InClient(MakeUsers);
  const auto answer = [&](DID real, DID effective, bool systemUser = false) {
    const RawPeer peer(m_B.Port());
    const std::string named = UserReference(m_B.Lid(), real) + UserReference(m_B.Lid(), effective);
    peer.Send(Request(kIntroduction, RequestBlock(kIntroduction, Little(10), systemUser, named)));
    const std::optional<RawReply> reply = peer.Answer();
    // No reply becomes 0xFFFFFFFF, which equals neither success nor kInvalidUser, so a closed
    // socket fails every expectation below.
    return reply ? reply->failure : 0xFFFFFFFF;
  };
  EXPECT_EQ(answer(users.remote, users.remote), 0u);
  EXPECT_EQ(answer(users.remote, users.proxied), 0u);
  EXPECT_EQ(answer(users.local, users.local), kInvalidUser);
  EXPECT_EQ(answer(users.remote, users.unrelated), kInvalidUser);
  EXPECT_EQ(answer(users.proxied, users.remote), kInvalidUser) << "the other way round";
  EXPECT_EQ(answer(users.unrelated + 1000, users.unrelated + 1000), kInvalidUser) << "nobody has that DID";
  // The same user was refused above; with the system user flag set, the named users no longer
  // decide.
  EXPECT_EQ(answer(users.local, users.local, /*systemUser=*/true), 0u);
}

TEST_F(PeerRequests, ComeOnlyFromAdmittedAddresses) {
  m_B.Start();
  InChild(m_B.GetEnvironment(), SetBlocked, std::string("127.0.0.1"));
  {
    const RawPeer peer(m_B.Port());
    EXPECT_EQ(peer.TheirHeader(), "") << "no stream header";
  }
  {
    const RawPeer peer(m_B.Port(), StreamHeader(), "127.0.0.2");
    EXPECT_EQ(peer.TheirHeader(), "") << "an entry for loopback stands for all of it";
  }
  WaitUntil([&] {
    return m_B.Log().find("Refused a connection from 127.0.0.2, by \"IP Addresses from which to block connections\"") !=
           std::string::npos;
  });
  InChild(m_B.GetEnvironment(), SetBlocked, std::string());
  ExpectServing(m_B);
}

struct Admission {
  const char* peer;
  /// The setting that refuses it, or nothing.
  const char* refusal;
};

// Expects for each peer the name of the setting that refuses it, or an empty optional where
// `refusal` is null. The peer's text must itself parse as an address, or the check stops there.
void ExpectAdmissions(std::vector<std::string> blocked, std::vector<std::string> accepted,
                      const std::vector<Admission>& cases) {
  const auto list = [](const std::vector<std::string>& texts) {
    CZulList<CZulString> entries;
    for (const std::string& text : texts) entries.push_back(CZulString(text.c_str()));
    return entries;
  };
  const PeerAdmission admission(list(blocked), list(accepted));
  for (const Admission& expected : cases) {
    SCOPED_TRACE(expected.peer);
    const std::optional<IPAddress> peer = IPAddress::Parse(expected.peer);
    ASSERT_TRUE(peer);
    EXPECT_EQ(admission.Refusal(*peer),
              expected.refusal ? std::optional<std::string>(expected.refusal) : std::optional<std::string>());
  }
}

constexpr const char* kBlocked = "IP Addresses from which to block connections";
constexpr const char* kNotAccepted = "IP Addresses from which to accept connections";

TEST(PeerAdmission, ComparesAddressesNotTheirSpelling) {
  InChild([] {
    ExpectAdmissions({"10.0.0.9", "2001:db8::1", "not an address"}, {"10.0.0.8", "10.0.0.9", "::ffff:10.0.0.6"},
                     {
                         {"127.0.0.1", nullptr},
                         {"127.200.0.1", nullptr},
                         {"::1", nullptr},
                         {"10.0.0.8", nullptr},
                         {"::ffff:10.0.0.8", nullptr},
                         {"10.0.0.6", nullptr},
                         {"10.0.0.9", kBlocked},
                         {"::ffff:10.0.0.9", kBlocked},
                         {"2001:0db8:0:0::0001", kBlocked},
                         {"10.0.0.7", kNotAccepted},
                     });
  });
}

TEST(PeerAdmission, AnEntryForLoopbackBlocksAllOfIt) {
  InChild([] {
    for (const char* entry : {"127.0.0.1", "127.0.0.2", "::1", "::ffff:127.0.0.1"}) {
      SCOPED_TRACE(entry);
      ExpectAdmissions({entry}, {"10.0.0.8"},
                       {
                           {"127.0.0.1", kBlocked},
                           {"127.0.0.2", kBlocked},
                           {"127.255.255.254", kBlocked},
                           {"::1", kBlocked},
                           {"::ffff:127.0.0.3", kBlocked},
                           {"10.0.0.8", nullptr},
                       });
    }
  });
}

}  // namespace
}  // namespace zul::test
