/*
 * Checks how a command travels between servers: an envelope with hops, destination and class
 * token, followed by a block that holds the command itself. kRequest and kReply are the expected
 * bytes, and With patches single fields of the request to make the wrong ones. Serve plays the
 * receiving server within the test, SocketTo gives a caller a connection whose answer comes from a
 * function, and RemoteAnswers stands in for the next server on the way. The later tests cover
 * refusals, logging, dumps and relaying.
 */
#include <zul/foundation/CZulManagerClientDump.h>
#include <zul/foundation/CZulRegistry.h>
#include <zul/foundation/CZulSecurityException.h>
#include <zul/foundation/CZulSystemUserScope.h>

#include "commands/Probe.h"
#include "commands/blob/BlobRecordCommands.h"
#include "commands/entity/TableLoadCommands.h"
#include "commands/file/FileTransferCommands.h"
#include "commands/type/TypeCommands.h"
#include "support/Streams.h"
#include "support/StringDump.h"

namespace zul::test {
namespace {

using Transport = ProbeTest;

/// A block of 1,024 bytes that begins with a stream header and `hex`.
std::string Block(const std::string& hex) {
  std::string contents = Bytes(kStreamHeader + hex);
  // Fills the block up with zero bytes to 1,024, the size that the prefix below states as 00 04 00
  // 00, low byte first. The prefix itself does not count towards that size.
  contents.resize(1024);
  return Bytes("51 B7 01 FA  00 04 00 00") + contents;
}

// The number at the end, 15 00 00 00, is the 21 that the tests give their Probe; the 2A 00 00 00
// in the reply is the result 42.
const std::string kRequest = Bytes("59 60 75 30  01 00 00 00  01 00 00 00  00  C5 F1 75 93") +  // hops, LID, class
                             Block(
                                 "00 00 00 00 00 00 00 00 00 00 00 00"  // the real user
                                 "00 00 00 00 00 00 00 00 00 00 00 00"  // the effective user
                                 "C5 F1 75 93  00 00 00 00  00 00 00 00"
                                 "00 01 01 00"  // logging, recurse, system user, conflict-free zone
                                 "15 00 00 00");
const std::string kReply = Bytes("59 60 75 30  01 00 00 00  02 00 00 00") +
                           Block("C5 F1 75 93  01 00 00 00  02 00 00 00  00 00 00 00  2A 00 00 00");

// Offsets into kRequest: a token of 4 bytes, then the hops at 4, the LID at 8, one byte at 12 and
// the class token at 13. The block starts at 17 with its own token, so its size is at 21 and its
// contents at 25.
constexpr size_t kHops = 4;
constexpr size_t kLID = 8;
constexpr size_t kOuterToken = 13;
constexpr size_t kBlockSize = 21;
// Contents begin at 25, followed by the stream header and 24 bytes for the two users; 62 therefore
// holds only while kStreamHeader is 13 bytes long.
constexpr size_t kInnerToken = 62;

/// The request with other bytes at `offset`.
std::string With(size_t offset, const std::string& hex) {
  // Overwrites exactly as many bytes as it is given, so the offsets after them stay valid.
  // kRequest is copied and not changed.
  return std::string(kRequest).replace(offset, Bytes(hex).size(), Bytes(hex));
}

TEST_F(Transport, ACallerWritesTheRequestAndReadsTheReply) {
  const CZulSystemUserScope systemUser;
  Probe probe(21);
  // A second handle to the same probe, taken before the command is sent. The reply must not show
  // through it: its result stays 0 while the probe's becomes 42.
  const Probe request = probe;
  probe.SendCommand(SocketTo(kLocal, [](const std::string& sent) {
    EXPECT_EQ(Hex(sent), Hex(kRequest));
    return kReply;
  }));
  EXPECT_EQ(probe->Number(), 21);
  EXPECT_EQ(probe->Result(), 42);
  EXPECT_EQ(request->Result(), 0);
}

TEST_F(Transport, AServerReadsTheRequestAndWritesTheReply) {
  // The third of the four flag bytes in kRequest marks the system user, and the action sees it in
  // force. After Serve has returned, it must be over.
  ProbeRep::actions["database"] = [] { EXPECT_TRUE(CZulSystemUserScope::IsSystemUser()); };
  EXPECT_EQ(Hex(Serve(kRequest)), Hex(kReply));
  EXPECT_EQ(Hex(Serve(With(kLID, "00"))), Hex(kReply)) << "LID 0 stands for the server that receives it";
  EXPECT_FALSE(CZulSystemUserScope::IsSystemUser());
}

TEST_F(Transport, AServerPassesACommandThatItDoesNotKnowOnToTheServerThatItIsFor) {
  // Both the destination and the outer class token change: server 2 is to run a class that is not
  // registered here.
  const std::string unknown = With(kLID, "02").replace(kOuterToken, 4, Bytes("01 02 03 04"));
  std::string passed;
  RemoteAnswers([&](std::string request) {
    passed = request;
    // Turns the request back to this server, which is now its destination and has to refuse the
    // unknown class instead of passing it on again.
    request[kLID] = kLocal;
    return Serve(request);
  });
  Probe probe(21);
  const CZulConnection socket = SocketTo(kLocal, [&](auto&) { return Serve(unknown); });
  EXPECT_EQ(ErrorOf([&] { socket.Execute(probe); }), Error::InvalidCommand) << "where it ends";
  // The relay raises the hops from 1 to 2 and leaves every other byte as it was.
  EXPECT_EQ(Hex(passed), Hex(std::string(unknown).replace(kHops, 1, Bytes("02"))));
}

TEST_F(Transport, AFailureTravelsWithItsClass) {
  ProbeRep::actions["before"] = [] { throw CZulSecurityException(Error::NoReadAccess); };
  Probe probe(21);
  EXPECT_THROW(SendAsPeer(probe, kLocal, /*hops=*/1), CZulSecurityException);
  EXPECT_EQ(ErrorOf([&] { probe.CheckException(); }), Error::NoReadAccess);

  // Sends the same probe again, without the failing action: a success must clear the exception
  // that the first attempt left in it.
  ProbeRep::actions.clear();
  SendAsPeer(probe, kLocal, /*hops=*/1);
  EXPECT_EQ(probe.GetException(), nullptr);
}

TEST_F(Transport, ARequestThatCannotBeUsedIsRefusedAndNothingRuns) {
  const struct {
    const char* what;
    std::string request;
    Error error;
  } kCases[] = {
      {"half an envelope", kRequest.substr(0, 10), Error::StreamRead},
      {"no envelope", With(0, "C5 F1 75 93"), Error::StreamRead},
      {"half a command", With(kBlockSize, "36 00 00 00"), Error::StreamRead},
      {"an unknown class", With(kOuterToken, "01 02 03 04"), Error::InvalidCommand},
      {"a class that peers may not send, under another's token", With(kInnerToken, "6E DF 5B E9"),
       Error::InvalidCommand},
      {"a class that is no command", With(kInnerToken, "51 B7 01 FA"), Error::InvalidCommand},
      {"17 hops", With(kHops, "11"), Error::ServerUnreachable},
      {"an unknown server", With(kLID, "09"), Error::ServerUnreachable},
  };
  for (const auto& [what, request, error] : kCases) {
    Probe probe(21);
    const CZulConnection socket = SocketTo(kLocal, [&, &request = request](auto&) { return Serve(request); });
    EXPECT_EQ(ErrorOf([&] { socket.Execute(probe); }), error) << what;
  }
  // No case may get as far as a phase of the probe, whatever it is refused for.
  EXPECT_THAT(ProbeRep::phases, testing::IsEmpty());
}

TEST_F(Transport, ARefusalIsABareCommandThatThrowsAsSoonAsItIsRead) {
  CZulCmdTransport reply(CZulCmd(new CZulCmdRep));
  ReadInto(reply, Serve(With(kOuterToken, "01 02 03 04")), /*request=*/false);
  EXPECT_EQ(ErrorOf([&] { reply.GetCommand(); }), Error::InvalidCommand);
}

TEST_F(Transport, EachBlockIsLoggedWithItsSizeAtTheFifthDisplayLevelOnly) {
  // Static, so that the lambda below can use it without a capture.
  static std::vector<std::string> lines;
  CZulManagerClientDump::m_LogCallback = [](CZulString line, int) {
    if (line.ToUtf8().starts_with("Command")) lines.push_back(line.ToUtf8());
  };
  const CZulSystemUserScope systemUser;
  for (const int level : {4, 5, 6}) {
    CZulRegistry::Set(CZulRegistry::MessageDisplayLevel, level);
    Probe(21).SendCommand(SocketTo(kLocal, Serve));
  }
  // Of the three levels only 5 gives lines, and it gives two: one for the block of the request and
  // one for that of the reply.
  EXPECT_THAT(lines, testing::ElementsAre("Command Size: 1024", "Command Size: 1024"));
}

TEST_F(Transport, ADumpShowsTheCommonFieldsUnderTheClassName) {
  const CZulSystemUserScope systemUser;
  EXPECT_EQ(Dumped(Probe(21)),
            "CZulProbeCmdRep \n"
            "\tRealUser: (null) EffectiveUser: (null) DestinationLID: 0 RequiresLogin: FALSE RequiresLogging: FALSE "
            "Hops: 0 MaxHops: 0 Outgoing: FALSE IsSystemUser: TRUE\n"
            "\tIsConflictFreeZone: FALSE\n");
}

TEST_F(Transport, ACommandDumpsItsOwnFieldsBrieflyAfterTheCommonOnes) {
  const struct {
    CZulCmd command;
    const char* name;
    const char* fields;
  } kCases[] = {
      {CZulTypeTableLoadCmd(), "CZulTypeTableLoadCmdRep", "\tTypeList: \n"},
      {CZulUserTableLoadCmd(), "CZulUserTableLoadCmdRep", "\tUserList: \n"},
      {CZulTypeTableDeleteAllCmd(7), "CZulTypeTableDeleteAllCmdRep", "\tLID: 7\n"},
      {CZulBlobInsertCmd(), "CZulBlobInsertCmdRep", "\tBlob: (null)\n"},
      {CZulReadFileBlockCmd(CZulString("a.tmp"), 512), "CZulReadFileBlockCmdRep",
       "\tFile name:a.tmp\n\tpostion to read from:512\n"},
      {CZulWriteFileBlockCmd(CZulString("a.tmp"), 1024, CZulMemoryBlock()), "CZulWriteFileBlockCmdRep",
       "\tFile name:a.tmp\n\tposition to write at:1024\n"},
      {CZulDeleteFileCmd(CZulString("a.tmp")), "CZulDeleteFileCmd", "\tFile name:a.tmp\n"},
  };
  for (const auto& [command, name, fields] : kCases) {
    const std::string text = Dumped(command);
    // The two matches leave the values of the common fields open. They pin the class name at the
    // front and the command's own fields directly after the last common one.
    EXPECT_THAT(text, testing::StartsWith(std::string(name) + " \n\tRealUser: (null) ")) << name;
    EXPECT_THAT(text, testing::EndsWith(std::string("IsConflictFreeZone: FALSE\n") + fields)) << name;
  }
}

TEST_F(Transport, ARelayPassesBothBlocksOnUnread) {
  // Three bytes without a stream header could not be read as a command, so the relay passes the
  // test only if it copies the block as it is.
  const std::string block = Bytes("51 B7 01 FA  03 00 00 00  AA BB CC");
  RemoteAnswers([&](const std::string& sent) {
    EXPECT_EQ(Hex(sent), Hex(Bytes("59 60 75 30  03 00 00 00  02 00 00 00  00  C5 F1 75 93") + block));
    return Bytes("59 60 75 30  03 00 00 00  04 00 00 00") + block;
  });
  // The hops go from 2 to 3 on the way out and from 3 back to 2 in the reply, while the reply's
  // second number stays 4.
  EXPECT_EQ(Hex(Serve(Bytes("59 60 75 30  02 00 00 00  02 00 00 00  00  C5 F1 75 93") + block)),
            Hex(Bytes("59 60 75 30  02 00 00 00  04 00 00 00") + block));
}

}  // namespace
}  // namespace zul::test
