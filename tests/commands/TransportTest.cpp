#include <zul/foundation/CZulSecurityException.h>
#include <zul/foundation/CZulSystemUserScope.h>

#include "commands/Probe.h"
#include "support/Streams.h"

namespace zul::test {
namespace {

using Transport = ProbeTest;

/// A block of 1,024 bytes that begins with a stream header and `hex`.
std::string Block(const std::string& hex) {
  std::string contents = Bytes(kStreamHeader + hex);
  contents.resize(1024);
  return Bytes("51 B7 01 FA  00 04 00 00") + contents;
}

const std::string kRequest = Bytes("59 60 75 30  01 00 00 00  01 00 00 00  00  C5 F1 75 93") +  // hops, LID, class
                             Block(
                                 "00 00 00 00 00 00 00 00 00 00 00 00"  // the real user
                                 "00 00 00 00 00 00 00 00 00 00 00 00"  // the effective user
                                 "C5 F1 75 93  00 00 00 00  00 00 00 00"
                                 "00 01 01 00"  // logging, recurse, system user, conflict-free zone
                                 "15 00 00 00");
const std::string kReply = Bytes("59 60 75 30  01 00 00 00  02 00 00 00") +
                           Block("C5 F1 75 93  01 00 00 00  02 00 00 00  00 00 00 00  2A 00 00 00");

TEST_F(Transport, ACallerWritesTheRequestAndReadsTheReply) {
  const CZulSystemUserScope systemUser;
  Probe probe(21);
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
  ProbeRep::actions["database"] = [] { EXPECT_TRUE(CZulSystemUserScope::IsSystemUser()); };
  EXPECT_EQ(Hex(Serve(kRequest)), Hex(kReply));
  EXPECT_FALSE(CZulSystemUserScope::IsSystemUser());
}

TEST_F(Transport, AFailureTravelsWithItsClass) {
  ProbeRep::actions["before"] = [] { throw CZulSecurityException(Error::NoReadAccess); };
  Probe probe(21);
  EXPECT_THROW(SendAsPeer(probe, kLocal, /*hops=*/1), CZulSecurityException);
  EXPECT_EQ(ErrorOf([&] { probe.CheckException(); }), Error::NoReadAccess);

  ProbeRep::actions.clear();
  SendAsPeer(probe, kLocal, /*hops=*/1);
  EXPECT_EQ(probe.GetException(), nullptr);
}

TEST_F(Transport, ARequestThatCannotBeUsedIsRefusedAndNothingRuns) {
  constexpr size_t kOuterToken = 13;
  constexpr size_t kBlockSize = 21;
  constexpr size_t kInnerToken = 62;
  const auto with = [](size_t offset, const std::string& hex) {
    return std::string(kRequest).replace(offset, Bytes(hex).size(), Bytes(hex));
  };
  const struct {
    const char* what;
    std::string request;
    Error error;
  } kCases[] = {
      {"half an envelope", kRequest.substr(0, 10), Error::StreamRead},
      {"no envelope", with(0, "C5 F1 75 93"), Error::StreamRead},
      {"half a command", with(kBlockSize, "36 00 00 00"), Error::StreamRead},
      {"an unknown class", with(kOuterToken, "01 02 03 04"), Error::InvalidCommand},
      {"a class that peers may not send, under another's token", with(kInnerToken, "6E DF 5B E9"),
       Error::InvalidCommand},
      {"a class that is no command", with(kInnerToken, "51 B7 01 FA"), Error::InvalidCommand},
      {"17 hops", with(4, "11"), Error::ServerUnreachable},
      {"an unknown server", with(8, "09"), Error::ServerUnreachable},
  };
  for (const auto& [what, request, error] : kCases) {
    Probe probe(21);
    const CZulConnection socket = SocketTo(kLocal, [&, &request = request](auto&) { return Serve(request); });
    EXPECT_EQ(ErrorOf([&] { socket.Execute(probe); }), error) << what;
  }
  EXPECT_THAT(ProbeRep::phases, testing::IsEmpty());
}

TEST_F(Transport, ARelayPassesBothBlocksOnUnread) {
  const std::string block = Bytes("51 B7 01 FA  03 00 00 00  AA BB CC");
  RemoteAnswers([&](const std::string& sent) {
    EXPECT_EQ(Hex(sent), Hex(Bytes("59 60 75 30  03 00 00 00  02 00 00 00  00  C5 F1 75 93") + block));
    return Bytes("59 60 75 30  03 00 00 00  04 00 00 00") + block;
  });
  EXPECT_EQ(Hex(Serve(Bytes("59 60 75 30  02 00 00 00  02 00 00 00  00  C5 F1 75 93") + block)),
            Hex(Bytes("59 60 75 30  02 00 00 00  04 00 00 00") + block));
}

}  // namespace
}  // namespace zul::test
