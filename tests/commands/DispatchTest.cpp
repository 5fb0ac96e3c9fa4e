/*
 * Sends probe commands locally, to a server 2 that this process plays itself, or as a peer would,
 * and checks the result, the error and the phases that ran. What a probe does is steered through
 * static members of ProbeRep: actions to run in a phase, and the flags queues and proceeds.
 * RemoteAnswers installs the handler that stands for the other server, so it has to be set before
 * the command is sent. AsRemote lets the request run here as if it had arrived there, and
 * BrokenSocket throws instead.
 */
#include <latch>
#include <thread>

#include <zul/foundation/CZulLock.h>
#include <zul/foundation/CZulManagerClientDump.h>
#include <zul/foundation/CZulRegistry.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/servers/CZulConnectionException.h>

#include "commands/Probe.h"
#include "database/CZulODBCStaticEnv.h"
#include "servers/CZulLogEntryRepT.h"
#include "support/Note.h"

namespace zul::test {
namespace {

using testing::ElementsAre;

/// Carries a note in its full form. The server that it is for refuses it.
struct CZulNoteProbeCmdRep final : CZulCmdRepT<CZulNoteProbeCmdRep> {
  static constexpr CommandTraits kTraits{.name = "CZulNoteProbeCmdRep", .fromPeers = true};

  CZulNoteProbeCmdRep() = default;
  explicit CZulNoteProbeCmdRep(const CZulOID& note) { m_Note.Rebind(note); }

  void Request(auto& wire) { wire(m_Note); }

  bool BeforeExecute(bool firstHop, bool direct) override;

  CZulOID m_Note;
};

// On the way to its server a command is not direct and passes here. At the server that it is for,
// direct is true, and the exception ends it before its body runs.
bool CZulNoteProbeCmdRep::BeforeExecute(bool /*firstHop*/, bool direct) {
  if (direct) throw CZulException(Error::NoModifyAccess);
  return true;
}

/// A probe whose change is kept for a server that is off line.
struct CZulLoggedProbeCmdRep final : CZulCmdRepT<CZulLoggedProbeCmdRep, ProbeRep> {
  static constexpr CommandTraits kTraits{.name = "CZulLoggedProbeCmdRep", .logged = true, .fromPeers = true};
  using CZulCmdRepT::CZulCmdRepT;

  CZulLogEntry MakeLogEntry() const override;
};

// The text is a marker: the test on log entries looks for it among the bytes of the request.
CZulLogEntry CZulLoggedProbeCmdRep::MakeLogEntry() const {
  return CZulLogEntry::OfKind(CZulLogEntryRep::kClassInfo, "Logged");
}

class Dispatch : public ProbeTest {
 protected:
  // Taking the list also empties it, so an expectation covers just the phases since the previous
  // call.
  static std::vector<std::string> Phases() { return std::exchange(ProbeRep::phases, {}); }
  // Replaces the whole map, so an action set earlier is gone. The new one stays in place and
  // throws each time the phase is reached, at a second try too.
  static void FailIn(const std::string& phase, Error error) {
    ProbeRep::actions = {{phase, [error] { throw CZulException(error); }}};
  }
  static CZulServer Remote() { return CZulServer::FindServer(kRemote); }

  /// The server 2 is played by this process too: the request is readdressed.
  static std::string AsRemote(std::string request) {
    // The byte at offset 8 of a request names the server that it is for. With kLocal written
    // there, Serve takes the request as its own. The request comes by value, so the sender's
    // string stays as it was.
    constexpr size_t kLIDOffset = 8;
    request[kLIDOffset] = kLocal;
    return Serve(request);
  }
  static std::string BrokenSocket(const std::string& /*request*/) {
    throw CZulConnectionException(Error::ConnectionBroken, Remote());
  }
};

TEST_F(Dispatch, ALocalCommandIsExecutedQueuedOrSkipped) {
  // The result is twice the number given, 8 for 4. A first hop that is also direct means that the
  // command runs where it was sent from.
  EXPECT_EQ(Probe(4).SendLocal()->Result(), 8);
  EXPECT_THAT(Phases(), ElementsAre("before first direct", "database", "after done first direct"));

  EXPECT_EQ(LocalProbe(5).SendLocal()->Result(), 10);
  EXPECT_THAT(Phases(), ElementsAre("before first direct", "process", "after done first direct"));

  // A queued command is followed up as done although its database phase has not run. The flag
  // stays set for the send below.
  ProbeRep::queues = true;
  Probe(4).SendLocal();
  EXPECT_THAT(Phases(), ElementsAre("before first direct", "after done first direct"));

  // A command that does not proceed ends after its before phase, without any after phase.
  ProbeRep::proceeds = false;
  Probe(4).SendLocal();
  EXPECT_THAT(Phases(), ElementsAre("before first direct"));
}

TEST_F(Dispatch, AFailedWriteIsFollowedUpAsFailedAtEveryHop) {
  FailIn("database", Error::Conflict);
  RemoteAnswers(AsRemote);
  EXPECT_EQ(ErrorOf([] { Probe(4).Send(kRemote); }), Error::Conflict);
  // The hops unwind from the inside: the serving side follows up its failure first, then the
  // sending side, which gets the same error from the reply.
  EXPECT_THAT(Phases(),
              ElementsAre("before first", "before direct", "database", "after failed direct", "after failed first"));
}

TEST_F(Dispatch, AForeignExceptionFailsOnlyTheCommand) {
  // This is no CZulException, so it has no error of its own to report. The sender sees
  // Error::Unknown, and the command is still followed up as failed.
  ProbeRep::actions["database"] = [] { throw std::logic_error("a fault"); };
  EXPECT_EQ(ErrorOf([] { Probe(4).SendLocal(); }), Error::Unknown);
  EXPECT_EQ(Phases().back(), "after failed first direct");
}

TEST_F(Dispatch, AForwardedCommandComesBackWithItsResultsAndItsLock) {
  const CZulMutex mutex;
  RemoteAnswers(AsRemote);
  {
    Probe probe(4);
    // The lock belongs to the command, not to the sending of it: it is still held after Send has
    // returned, with a count of 1, and goes with the probe at the end of the block.
    probe.SetLock(new CZulWriteLock(mutex));
    EXPECT_EQ(probe.Send(kRemote)->Result(), 8);
    EXPECT_EQ(mutex.WriteLockCount(), 1);
  }
  EXPECT_EQ(mutex.WriteLockCount(), 0);
  EXPECT_THAT(Phases(),
              ElementsAre("before first", "before direct", "database", "after done direct", "after done first"));
}

TEST_F(Dispatch, WhenTheConnectionBreaksTheCommandRunsOnTheLocalCopyAndIsLogged) {
  RemoteAnswers(BrokenSocket);
  EXPECT_EQ(Probe(4).Send(kRemote)->Result(), 8);
  // The first phase is that of the attempt to send. The command then starts again as a local one,
  // hence a second before phase that is direct, and the log phase comes last, after the local run
  // is done.
  EXPECT_THAT(Phases(),
              ElementsAre("before first", "before first direct", "database", "after done first direct", "log"));
  EXPECT_TRUE(Remote().OffLine());

  // A peer's, even one that says it is on its first hop, would count as done, and nobody would log it.
  Probe fromPeer(4);
  EXPECT_EQ(ErrorOf([&] { SendAsPeer(fromPeer, kRemote, /*hops=*/1); }), Error::ServerUnreachable);
  EXPECT_THAT(Phases(), ElementsAre());
}

TEST_F(Dispatch, APeersClaimsInARequestThatPassesThroughAreNotBelieved) {
  const CZulOID note = Note(5);
  // A second rep under the same DID 5, whose number is 99 where the stored note has 50. If the
  // server that passes the request on took over what it carries, the last check would find 99.
  const CZulOID claim(static_cast<CZulOIDRep*>(note.GetOIDRep().Clone()));
  claim.SetDataID(5);
  WriteAccessor<NoteData>(claim)->number = 99;

  RemoteAnswers(AsRemote);
  CZulCmdT<CZulNoteProbeCmdRep> command(claim);
  EXPECT_EQ(ErrorOf([&] { SendAsPeer(command, kRemote, /*hops=*/1); }), Error::NoModifyAccess);
  EXPECT_EQ(NumberOf(note), 50);
}

TEST_F(Dispatch, TheFirstServerSendsTheLogEntryOnWithACommandThatIsLogged) {
  std::vector<std::string> sent;
  const auto passOn = [&](const std::string& request) {
    sent.push_back(Hex(request));
    return AsRemote(request);
  };
  RemoteAnswers(passOn);
  CZulCmdT<CZulLoggedProbeCmdRep>(4).Send(kRemote);
  RemoteAnswers(passOn);
  Probe(4).Send(kRemote);

  // Requests are kept as hex, so the marker is turned into hex as well before it is searched for.
  // The first request is the logged probe's, the second a plain one's.
  const std::string entry = Hex("Logged");
  ASSERT_EQ(sent.size(), 2U);
  EXPECT_NE(sent[0].find(entry), std::string::npos);
  EXPECT_EQ(sent[1].find(entry), std::string::npos);
}

TEST_F(Dispatch, ARelayReportsABrokenConnectionAsUnreachable) {
  RemoteAnswers(BrokenSocket);
  Probe probe(4);
  EXPECT_EQ(ErrorOf([&] { SendAsPeer(probe, kRemote, /*hops=*/2); }), Error::ServerUnreachable);
  // Not even the before phase ran: a relay does not fall back on its local copy as a first hop
  // does.
  EXPECT_THAT(Phases(), ElementsAre());
}

TEST_F(Dispatch, AnUnreachableServerGoesOffLineAndIsRetriedOnce) {
  FailIn("database", Error::ServerUnreachable);
  EXPECT_EQ(ErrorOf([] { Probe(4).SendLocal(); }), Error::ServerUnreachable);
  // There is no after phase when the error is ServerUnreachable, and the local server is not
  // marked off line by it.
  EXPECT_THAT(Phases(), ElementsAre("before first direct", "database"));
  EXPECT_FALSE(CZulServer::LocalServer.OffLine());

  RemoteAnswers(AsRemote);
  EXPECT_EQ(ErrorOf([] { Probe(4).Send(kRemote); }), Error::ServerUnreachable);
  // The first three phases are the attempt at the remote server. Its error leads to one more run,
  // this time here, and as the action throws again, that error is final.
  EXPECT_THAT(Phases(), ElementsAre("before first", "before direct", "database", "before first direct", "database"));
  EXPECT_TRUE(Remote().OffLine());
}

TEST_F(Dispatch, ACommandThatCannotBeAddressedIsNotSent) {
  Probe(4).SendLocal();
  // Empties the list, so that the last check sees only what the refused sends leave behind, which
  // is nothing.
  Phases();
  EXPECT_EQ(ErrorOf([] { Probe(4).Send(0); }), Error::InvalidServer);
  EXPECT_EQ(ErrorOf([] { Probe(4).Send(9); }), Error::InvalidServer);
  EXPECT_EQ(ErrorOf([] { LocalProbe(4).Send(kRemote); }), Error::InvalidUser);
  EXPECT_THAT(Phases(), ElementsAre());
}

TEST_F(Dispatch, OnlyADatabaseBodyTakesAConnection) {
  std::latch taken(CZulODBCStaticEnv::kPoolSize);
  std::latch done(1);
  // Declared after the latches, so it is destroyed first: the threads are joined while the latches
  // that they use still exist.
  std::vector<std::jthread> holders;
  for (size_t i = 0; i < CZulODBCStaticEnv::kPoolSize; ++i) {
    holders.emplace_back([&] {
      const CZulODBCConnection database;
      taken.count_down();
      done.wait();
    });
  }
  // From here on the threads hold kPoolSize connections until done is counted down. A command with
  // a process body, and one that is merely queued, must get through without one.
  taken.wait();
  LocalProbe(4).SendLocal();
  ProbeRep::queues = true;
  Probe(4).SendLocal();
  done.count_down();
}

TEST_F(Dispatch, CommandsAreTracedFromTheSecondDisplayLevelOn) {
  // Static, so that the callback can reach it without a capture.
  static std::vector<std::string> lines;
  CZulManagerClientDump::m_LogCallback = [](CZulString line, int) { lines.push_back(line.ToUtf8()); };
  CZulRegistry::Set(CZulRegistry::MessageDisplayLevel, 1);
  Probe(4).SendLocal();
  CZulRegistry::Set(CZulRegistry::MessageDisplayLevel, 2);
  RemoteAnswers(AsRemote);
  Probe(4).Send(kRemote);
  // The local command at level 1 leaves no line. The one sent at level 2 leaves two, one for each
  // hop, because both hops run in this process.
  EXPECT_THAT(lines, ElementsAre("Executing Probe command (Annex).", "Executing Probe command."));
}

}  // namespace
}  // namespace zul::test
