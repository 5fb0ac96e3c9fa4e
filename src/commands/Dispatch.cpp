#include "commands/Dispatch.h"

#include <optional>
#include <string>
#include <string_view>

#include <zul/foundation/CZulConflictFreeZone.h>
#include <zul/foundation/CZulLock.h>
#include <zul/foundation/CZulManagerClientDump.h>
#include <zul/foundation/CZulRegistry.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/servers/CZulConnectionException.h>

#include "commands/CZulCmdTransportRep.h"
#include "commands/server/TableSyncCommands.h"
#include "foundation/StringTable.h"
#include "foundation/Text.h"
#include "platform/File.h"
#include "platform/Process.h"
#include "servers/CZulCommandCache.h"
#include "servers/CZulCommandLog.h"
#include "servers/CommandQueue.h"

namespace zul {
namespace {

/// From this "Message Display Level" on, each command is logged.
constexpr int32_t kTraceLevel = 2;

/// The requests that this thread is handling: a command may send others.
thread_local int nesting = 0;

bool IsConnectionFailure(const CZulException& failure) {
  return dynamic_cast<const CZulConnectionException*>(&failure) != nullptr;
}

/// Whether the command failed to get to its server, rather than at it.
bool IsUndelivered(const CZulException& failure) {
  return failure.GetType() == Error::ServerUnreachable || IsConnectionFailure(failure);
}

/// Runs `step` and hands any failure to `handle`. A fault in one command must not end the server.
void Guarded(auto step, auto handle) {
  try {
    step();
  } catch (const CZulException& failure) {
    handle(failure);
  } catch (const std::bad_alloc&) {
    handle(CZulException(Error::OutOfMemory));
  } catch (const std::exception& fault) {
    CZulManagerClientDump() << "A command failed unexpectedly: " << fault.what() << endl;
    handle(CZulException(Error::Unknown));
  }
}

/// "ObjectFetch" for "CZulObjectFetchCmdRep".
std::string ShortName(std::string_view className) {
  constexpr std::string_view kPrefix = "CZul";
  constexpr std::string_view kSuffix = "CmdRep";
  return std::string(className.substr(kPrefix.size(), className.size() - kPrefix.size() - kSuffix.size()));
}

/// Where a test may hold a change.
enum class Hold { BeforeTheConnection, OnTheCopy };

/// Lets a test hold the first change for another server that is made here: while the file that ZUL_HOLD_DISPATCH
/// names exists, the change creates "<file>.held" and then waits for the file's lock. An empty file holds a change
/// that is made on our copy, once its connection is chosen; one that says "before", a change before its connection is
/// chosen. The file goes then, so no later change waits.
void HoldForTests(Hold where) {
  static const std::optional<std::string> path = EnvironmentVariable("ZUL_HOLD_DISPATCH");
  if (!path) return;
  const std::optional<std::string> wanted = ReadFile(*path);
  if (!wanted || (*wanted == "before") != (where == Hold::BeforeTheConnection)) return;
  AwaitTestHold(*path);
}

}  // namespace

Dispatch::Dispatch(const CZulConnection& inbound) : m_Inbound(inbound) { ++nesting; }

Dispatch::~Dispatch() { --nesting; }

CZulCmd Dispatch::Run() {
  Guarded(
      [this] {
        Receive();
        Deliver();
      },
      [this](const CZulException& failure) { Fail(failure); });
  if (nesting == 1) CommandQueue::SyncAppended();
  return Reply();
}

CZulCmd Dispatch::ReadRequest(const CZulConnection& inbound) {
  Dispatch dispatch(inbound);
  dispatch.ReceiveTransport();
  return dispatch.m_Transport.GetCommand();
}

void Dispatch::Receive() {
  ReceiveTransport();
  m_LID = m_Transport.Rep().m_DestinationLID != 0 ? m_Transport.Rep().m_DestinationLID : CZulServer::GetLocalLID();
  m_Destination.Rebind(CZulServer::FindServer(m_LID));
}

void Dispatch::ReceiveTransport() {
  m_Inbound.GetTransport(m_Transport);
  if (m_Transport.IsNull()) throw CZulException(Error::StreamRead);
  CZulCmdTransportRep& request = m_Transport.Rep();
  if (request.m_Hops < 1 || request.m_Hops > kMaxHops) throw CZulException(Error::ServerUnreachable);

  request.m_FromPeer = m_Inbound.GetType() == CZulConnection::TCPIP;
  // The first hop is always on the peer's side: what it says of its hops is not believed.
  m_FirstHop = request.m_Hops == 1 && !request.m_FromPeer;
}

/// A destination that cannot be reached goes off line, and then its straight connection is our own database.
void Dispatch::Deliver() {
  try {
    Attempt();
    return;
  } catch (const CZulException& failure) {
    if (!ShouldRetry(failure)) throw;
    // A connection failure has taken its server off line already.
    if (!IsConnectionFailure(failure)) m_Destination.TakeOffLine(failure.GetType());
  }
  m_Transport.ResetException();
  Attempt();
}

bool Dispatch::ShouldRetry(const CZulException& failure) const {
  if (m_Direct || m_Destination.IsNull() || IsForThisServer()) return false;
  return IsConnectionFailure(failure) ? m_FirstHop : failure.GetType() == Error::ServerUnreachable;
}

void Dispatch::Attempt() {
  RebuildChangeForAnotherServer();
  std::optional<CZulCommandLog::StandIn> behindLog;
  if (MustFollowLog()) behindLog.emplace(m_LID);
  if (IsChangeForAnotherServer()) HoldForTests(Hold::BeforeTheConnection);
  const CZulConnection straight = CZulConnection::GetStraightConnection(m_LID);
  m_Direct = straight.IsFinalConnection();
  // A change that is replayed from a log, or that a peer sends on through us, is for its own server; on the local
  // copy it would count as done, and nobody would log it for later.
  if (m_Direct && !IsForThisServer() && (m_Transport.Rep().m_FromPeer || CZulCommandLog::IsReplaying(m_LID))) {
    throw CZulException(Error::ServerUnreachable);
  }
  if (m_Direct || m_FirstHop || m_Transport.Rep().m_AlwaysExecute) m_Command = m_Transport.GetCommand();
  if (m_Direct && IsChangeForAnotherServer()) HoldForTests(Hold::OnTheCopy);

  if (!m_Command.IsNull()) {
    RunPhases(straight);
  } else if (m_Direct) {
    throw CZulException(Error::InvalidCommand);
  } else {
    Relay(straight);
  }
}

bool Dispatch::IsFirstHopForAnotherServer() const {
  return m_FirstHop && !m_Transport.Rep().m_FromPeer && !IsForThisServer() && !m_Destination.IsNull();
}

/// Whether such a request is a change that is logged decides where it waits, before its connection is chosen.
void Dispatch::RebuildChangeForAnotherServer() {
  if (m_Command.IsNull() && IsFirstHopForAnotherServer()) m_Command = m_Transport.GetCommand();
}

/// A change that this first hop makes for another server, which is logged here when made on our copy.
bool Dispatch::IsChangeForAnotherServer() const {
  return IsFirstHopForAnotherServer() && !m_Command.IsNull() && m_Command.Rep().RequiresLogging();
}

/// A change goes behind what its server's log still holds, or it would overtake it. Also while that server is off
/// line: another thread may bring it back before the change chooses its connection.
bool Dispatch::MustFollowLog() const {
  return !CZulCommandLog::IsReplaying(m_LID) && IsChangeForAnotherServer() && CZulCommandLog::HoldsEntries(m_LID);
}

void Dispatch::RunPhases(const CZulConnection& straight) {
  const CZulSystemUserScope systemUser(m_Command.Rep().m_IsSystemUser);
  const CZulConflictFreeZone conflictFree(m_Command.Rep().m_IsConflictFreeZone);
  Trace();
  Guarded(
      [&] {
        if (!m_Command.Rep().BeforeExecute(m_FirstHop, m_Direct)) return;
        // What a peer claims is believed only where its command has passed the checks. On the way there, what the
        // server that it is for replies refreshes the cache instead.
        if (m_Direct) {
          m_Transport.Rep().m_Copies.Install();
          Execute(straight);
        } else {
          Forward(straight);
        }
        FollowUp(/*done=*/true);
      },
      [this](const CZulException& failure) { FollowUpFailure(failure); });
}

void Dispatch::Execute(const CZulConnection& straight) {
  CZulCmdRep& command = m_Command.Rep();
  MakeRoom(command);
  if (command.QueueRequest()) return;
  if (command.Type() == CZulCmdRep::InProcessCommand) {
    command.Execute();
  } else {
    m_Transport.SendTransport(straight);
    m_Transport.GetCommand().CheckException();
  }
}

/// A copy makes the trip, so that the request is still at hand if it does not arrive.
void Dispatch::Forward(const CZulConnection& straight) {
  CZulCmdTransport trip(m_Transport.Rep().Clone());
  trip.SendTransport(straight);
  const CZulCmd reply = trip.GetCommand();
  if (const CZulException* failure = reply.GetException(); failure && IsUndelivered(*failure)) reply.CheckException();

  reply.Rep().m_Lock.reset(m_Command.Rep().m_Lock.release());
  m_Transport.Rep().TakeReply(trip.Rep());
  m_Command = reply;
  m_Command.CheckException();
}

/// The blocks pass unread, so the only failure that shows here is that of our own connection.
void Dispatch::Relay(const CZulConnection& straight) {
  CZulCmdTransport trip(m_Transport.Rep().Clone());
  trip.SendTransport(straight);
  trip.Rep().HeldCommand().CheckException();
  m_Transport.Rep().TakeReply(trip.Rep());
}

void Dispatch::FollowUp(bool done) {
  CZulCmdRep& command = m_Command.Rep();
  const bool mayLog = command.AfterExecute(done, m_FirstHop, m_Direct);
  if (mayLog && IsLoggedHere(command)) command.Log();
}

/// A change is queued and in the copy before the stamp that follows it is queued, and before it is logged; a refusal
/// then would be a lie. So the outermost command sets room aside for all of them first.
void Dispatch::MakeRoom(const CZulCmdRep& command) const {
  if (nesting != 1 || !command.RequiresLogging()) return;
  CZulCommandCache::Load(m_LID).MakeRoom();
  if (IsLoggedHere(command)) CZulCommandLog::Load(m_LID).MakeRoom();
}

/// Decided by where the change was made, not by whether its server is off line now: a round on another thread may
/// bring the server back meanwhile, and a change that is only in our copy would never reach it.
bool Dispatch::IsLoggedHere(const CZulCmdRep& command) const {
  return m_FirstHop && !command.m_FromPeer && !IsForThisServer() && m_Direct;
}

void Dispatch::FollowUpFailure(const CZulException& failure) {
  if (IsUndelivered(failure)) failure.ThrowException();
  m_Command.SetException(failure);
  FollowUp(/*done=*/false);
  if (m_FirstHop && !m_Direct) RefreshTablesAfter(failure);
}

/// A user, group or type that another server does not know means that our copy of its tables is out of date. The load
/// itself is left alone: its sender holds the tables while it waits.
void Dispatch::RefreshTablesAfter(const CZulException& failure) const {
  const Error error = failure.GetType();
  if (error != Error::InvalidGroup && error != Error::InvalidType && error != Error::InvalidUser) return;
  if (std::string_view(m_Command.Rep().Traits().name) == CZulServerLoadTablesCmdRep::kTraits.name) return;
  try {
    m_Destination.LoadRemoteTables(/*force=*/true);
  } catch (const CZulException&) {
    // The caller hears of the first failure, not of this one.
  }
}

void Dispatch::Trace() const {
  if (CZulRegistry::Get(CZulRegistry::MessageDisplayLevel) < kTraceLevel) return;
  const std::string name = ShortName(m_Command.Rep().Traits().name);
  const std::string line = m_Direct ? Format(FindString(StringId::ExecutingCommand), name.c_str())
                                    : Format(FindString(StringId::ExecutingCommandOnServer), name.c_str(),
                                             m_Destination.GetName().ToUtf8().c_str());
  CZulManagerClientDump() << brief << line << endl;
}

void Dispatch::Fail(const CZulException& failure) {
  // To the server before us, a connection exception would say that we are the one that is down.
  const bool beyondUs = !m_FirstHop && IsConnectionFailure(failure);
  const bool bare = m_Transport.IsNull() || m_Transport.Rep().HeldCommand().IsNull();
  if (beyondUs) {
    m_Transport.SetException(CZulException(Error::ServerUnreachable));
  } else {
    m_Transport.SetException(failure);
  }
  if (bare) m_Transport.SetStreamError(true);
}

CZulCmd Dispatch::Reply() {
  CZulCmd answered = m_Transport.Rep().HeldCommand();
  try {
    m_Inbound.PutTransport(m_Transport);
  } catch (const CZulException& failure) {
    m_Transport = CZulCmdTransport::NoTransport;
    Fail(failure);
    answered = m_Transport.Rep().HeldCommand();
    m_Inbound.PutTransport(m_Transport);
  }
  return answered;
}

}  // namespace zul
