/*
 * Carries commands between a client and the local server through a channel that both have open. A
 * client first asks on the registration slot for a slot of its own, then opens that. For each
 * command the client publishes the request and sets clientEvent; the server takes it, works on it
 * and keeps the reply until its next GetTransport or Close, which publishes it and sets
 * serverEvent. A closed channel ends the waiting on either side with LocalConnectionBroken.
 */
#include "servers/CZulSlotConnection.h"

#include <mutex>
#include <optional>
#include <set>

#include <zul/foundation/CZulThreadData.h>

#include "commands/CZulCmdTransportRep.h"
#include "commands/session/CZulSlotCreateCmd.h"
#include "foundation/HeapLifetime.h"
#include "platform/OtherProcesses.h"
#include "platform/ProcessWatch.h"
#include "servers/CZulConnectionRep.h"
#include "servers/SlotChannel.h"

using namespace zul;

namespace {

[[noreturn]] void ThrowBroken(std::source_location where = std::source_location::current()) {
  throw CZulException(Error::LocalConnectionBroken, where);
}

/// Closes this process's channels when the server dies, since it cannot do so itself. It lives as long as any of them.
class ServerWatch {
 public:
  static std::shared_ptr<ServerWatch> Of(uint32_t serverProcess) {
    static std::mutex mutex;
    // Held weakly, so the watch ends with the last client end that owns it and a later one makes a
    // new watch.
    static std::weak_ptr<ServerWatch> current;
    const std::lock_guard lock(mutex);
    std::shared_ptr<ServerWatch> watch = current.lock();
    if (!watch) current = watch = std::make_shared<ServerWatch>(serverProcess);
    return watch;
  }

  explicit ServerWatch(uint32_t serverProcess) : m_Watch(serverProcess, [this] { CloseAll(); }) {}

  void Add(SlotChannel& channel) {
    const std::lock_guard lock(m_Mutex);
    m_Channels.insert(&channel);
    // CloseAll has already run and will not see this channel. Both work under the mutex, so a
    // channel is closed either here or there.
    if (m_ServerDied) channel.Close();
  }

  void Remove(SlotChannel& channel) {
    const std::lock_guard lock(m_Mutex);
    m_Channels.erase(&channel);
  }

 private:
  void CloseAll() {
    const std::lock_guard lock(m_Mutex);
    m_ServerDied = true;
    for (SlotChannel* channel : m_Channels) channel->Close();
  }

  std::mutex m_Mutex;
  std::set<SlotChannel*> m_Channels;
  bool m_ServerDied = false;
  // Declared last: its callback uses the members above, which must exist before it starts and
  // outlast it.
  ProcessWatch m_Watch;
};

/// Tells whoever finds this thread dead that it was only waiting, and so has left nothing half changed.
class AwaitingReply {
 public:
  AwaitingReply() { ++m_Thread.AwaitedReplies(); }
  AwaitingReply(const AwaitingReply&) = delete;
  ~AwaitingReply() { --m_Thread.AwaitedReplies(); }

 private:
  CZulThreadData& m_Thread = *CZulThreadData::Get();
};

class SlotRep : public CZulConnectionRep {
 public:
  CZulConnection::ClientConnectionType GetType() const final { return CZulConnection::Slot; }
  bool IsBroken() const final { return m_Channel->closed; }

 protected:
  SlotRep(const CZulServer& server, End end, ChannelAccess channel)
      : CZulConnectionRep(server, end), m_Channel(std::move(channel)) {}

  ChannelAccess m_Channel;
};

class ClientEnd : public SlotRep {
 public:
  ClientEnd(const CZulServer& server, ChannelAccess channel) : SlotRep(server, End::Client, std::move(channel)) {}

  void PutTransport(CZulCmdTransport& transport) final {
    if (IsBroken()) ThrowBroken();
    {
      // The block ends this handle before CountCallersHold runs and before the server can see the
      // request.
      CZulCmd command = transport.GetCommand();
      if (command.IsNull()) throw CZulException(Error::InvalidCommand);
      command.SetThreadData(CZulThreadData::Get());
    }
    // All that the server, or whoever finds this thread dead, needs must be in place before
    // request is set, because the server may take it at once, without waiting for the event.
    m_Awaiting.emplace();
    m_Channel->caller = CZulThreadData::Get();
    m_Channel->callersHold = transport.Rep().CountCallersHold();
    m_Channel->request = &transport.Rep();
    m_Channel->clientEvent.Set();
  }

  void GetTransport(CZulCmdTransport& transport) final {
    const bool answered = AwaitAnswer(transport.Rep());
    // Both are reset before the throw, so a failed command does not leave the thread marked as
    // waiting.
    m_Channel->caller = nullptr;
    m_Awaiting.reset();
    if (!answered) ThrowBroken();
  }

 private:
  /// On the registration slot the answer to a client that has died may come first.
  bool AwaitAnswer(CZulCmdTransportRep& request) {
    for (;;) {
      // Read before looking for the answer. A server may answer and close between the two steps;
      // in the other order that answer would be missed and the command reported as broken.
      const bool closed = IsBroken();
      if (m_Channel->answered.exchange(nullptr) == &request) {
        TakeFromOtherProcesses();
        return true;
      }
      if (closed) return false;
      try {
        HeapLifetime::Wait(m_Channel->serverEvent);
      } catch (const CZulException&) {
        // Does not give up yet: the next round sees the channel closed, but looks for an answer
        // one last time.
        m_Channel->Close();
      }
    }
  }

  std::optional<AwaitingReply> m_Awaiting;
};

class OwnClientEnd final : public ClientEnd {
 public:
  OwnClientEnd(const CZulServer& server, ChannelAccess channel, uint32_t serverProcess)
      : ClientEnd(server, std::move(channel)), m_Watch(ServerWatch::Of(serverProcess)) {
    m_Watch->Add(*m_Channel);
  }

  ~OwnClientEnd() override {
    // Remove waits for a CloseAll in progress, so the watch cannot touch the channel once this end
    // is gone.
    m_Watch->Remove(*m_Channel);
    m_Channel->Close();
  }

 private:
  std::shared_ptr<ServerWatch> m_Watch;
};

/// Has the registration slot to itself while it lives.
class RegistrationEnd final : public ClientEnd {
 public:
  explicit RegistrationEnd(ChannelAccess channel) : ClientEnd(CZulServer::NoServer, std::move(channel)) {
    // Covers only the wait for the turn; PutTransport starts another for the reply.
    const AwaitingReply awaiting;
    static_cast<void>(m_Channel->turn.Lock());
  }

  ~RegistrationEnd() override { m_Channel->turn.Unlock(); }
};

class ServerEnd final : public SlotRep {
 public:
  ServerEnd(const CZulString& name, bool worksAsCaller)
      : SlotRep(CZulServer::NoServer, End::Server, ChannelAccess::Create(name.ToUtf8())),
        m_WorksAsCaller(worksAsCaller) {}

  ~ServerEnd() override { Close(); }

  void GetTransport(CZulCmdTransport& transport) override {
    // Must precede the wait: the client sends nothing more until it has this reply.
    HandOverReply();
    m_Request = AwaitRequest();
    transport = CZulCmdTransport(m_Request);
    if (m_WorksAsCaller) m_Adoption.emplace(m_Request->HeldCommand().GetThreadData());
  }

  void PutTransport(CZulCmdTransport& transport) override {
    if (!m_Request) ThrowBroken();
    // The client compares the answer with the address of its own request, so a reply in another
    // transport is moved into that one.
    if (&transport.Rep() != m_Request) m_Request->TakeReply(transport.Rep());
    // Done while the caller's thread data is still adopted, since its locks belong to that.
    m_Request->GetCommand().Unlock();
    m_Adoption.reset();
    // Clearing m_Request makes a second PutTransport without a new request throw.
    m_Reply = std::exchange(m_Request, nullptr);
  }

  void Close() {
    // The adoption ends before the reply goes out, because the client then resumes with the same
    // thread data. The channel closes last, so that the client still finds the reply.
    m_Adoption.reset();
    HandOverReply();
    m_Channel->Close();
  }

  void Interrupt() {
    // Set before the event, so that the woken thread finds it.
    m_Interrupted = true;
    m_Channel->clientEvent.Set();
  }

  CZulThreadData* Caller() const { return m_Channel->caller; }

  /// The client can no longer take the reply, nor the request that the server did not take.
  void ReleaseAbandoned() {
    // A request is in one of two places: answered, if the server finished it, or still in request,
    // if it was never taken. The exchange empties the place, so a second call finds nothing to
    // release.
    CZulCmdTransportRep* transport = m_Channel->answered.exchange(nullptr);
    if (!transport) transport = m_Channel->request.exchange(nullptr);
    if (transport) CZulCmdTransportRep::ReleaseCallersHold(transport, m_Channel->callersHold);
  }

 private:
  CZulCmdTransportRep* AwaitRequest() {
    // Checked again after each wake-up. Once interrupted, even a request that is already published
    // stays where it is.
    while (!m_Interrupted && !IsBroken()) {
      if (CZulCmdTransportRep* request = m_Channel->request.exchange(nullptr)) {
        TakeFromOtherProcesses();
        return request;
      }
      m_Channel->clientEvent.Wait();
    }
    ThrowBroken();
  }

  void HandOverReply() {
    if (!m_Reply) return;
    // Emptying m_Reply lets Close run twice, as when the destructor follows an explicit call,
    // without a second hand-over. The answer must be stored before the event wakes the client.
    m_Channel->answered = std::exchange(m_Reply, nullptr);
    m_Channel->serverEvent.Set();
  }

  /// Not on the registration slot: a dead client is released without waiting for that.
  const bool m_WorksAsCaller;
  std::atomic<bool> m_Interrupted = false;
  std::optional<AdoptedThreadData> m_Adoption;
  CZulCmdTransportRep* m_Request = nullptr;
  CZulCmdTransportRep* m_Reply = nullptr;
};

}  // namespace

CZulSlotConnection::CreateServiceCallback CZulSlotConnection::m_CreateNewService = nullptr;

CZulSlotConnection::CZulSlotConnection(const CZulServer& server) : CZulLocalServerConnection(Register(server)) {}

CZulSlotConnection::CZulSlotConnection(const CZulString& slotName, uint32_t clientProcess)
    : CZulLocalServerConnection(new ServerEnd(slotName, /*worksAsCaller=*/clientProcess != 0)) {}

CZulConnectionRep* CZulSlotConnection::Register(const CZulServer& server) {
  const auto open = [](const std::string& name) {
    ChannelAccess channel = ChannelAccess::Open(name);
    // The same failure has two meanings: a server that was ready before has gone, or none has been
    // started.
    if (!channel) throw CZulException(HasBeenReady() ? Error::LocalConnectionBroken : Error::InvalidLocalServerUse);
    return channel;
  };
  if (HeapLifetime::HasEnded()) ThrowBroken();
  CZulSlotCreateCmd command;
  // The temporary connection ends with this statement, which gives up the turn before the new slot
  // is opened, so other clients can register meanwhile.
  CZulConnection(new RegistrationEnd(open(kRegistrationSlot))).Execute(command);
  return new OwnClientEnd(server, open(command->SlotName().ToUtf8()), command->ServerProcessId());
}

void CZulSlotConnection::SetCreateServiceCallback(CreateServiceCallback callback) { m_CreateNewService = callback; }

// Like the three below, only for a connection made with a slot name, whose rep is a ServerEnd.
void CZulSlotConnection::Close() const { RepAs<ServerEnd>()->Close(); }

void CZulSlotConnection::Interrupt() const { RepAs<ServerEnd>()->Interrupt(); }

CZulThreadData* CZulSlotConnection::Caller() const { return RepAs<ServerEnd>()->Caller(); }

void CZulSlotConnection::ReleaseAbandoned() const { RepAs<ServerEnd>()->ReleaseAbandoned(); }
