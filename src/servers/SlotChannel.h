#pragma once

#include <atomic>
#include <memory>
#include <string>

#include <zul/foundation/CZulSharedHeap.h>

#include "commands/CZulCmdTransportRep.h"
#include "platform/Event.h"
#include "platform/RobustMutex.h"

class CZulThreadData;

namespace zul {

/// What the two ends of a slot connection share. The client posts a transport and keeps it alive; the server turns that
/// very transport into the reply.
struct SlotChannel : InSharedHeap {
  /// Ends the connection for good, from either side.
  void Close() {
    closed = true;
    clientEvent.Set();
    serverEvent.Set();
  }

  std::atomic<CZulCmdTransportRep*> request = nullptr;
  /// What the client holds of `request`, set before it. The server lets go of it for a client that has died.
  CZulCmdTransportRep::CallersHold callersHold;
  /// Set by the client, after `request`.
  Event clientEvent;
  std::atomic<CZulCmdTransportRep*> answered = nullptr;
  /// Set by the server, after `answered`.
  Event serverEvent;
  /// The client's thread, from before its request until it has the reply.
  std::atomic<CZulThreadData*> caller = nullptr;
  std::atomic<bool> closed = false;
  /// Only for the registration slot, whose clients take turns. One may die in the middle of its turn.
  RobustMutex turn;
};

/// One process's access to the channel in a named slot of the heap. The last access frees the channel.
class ChannelAccess {
 public:
  static ChannelAccess Create(const std::string& name);
  /// False when the server has made no such channel.
  static ChannelAccess Open(const std::string& name);

  explicit operator bool() const { return m_Channel != nullptr; }
  SlotChannel* operator->() const { return m_Channel; }
  SlotChannel& operator*() const { return *m_Channel; }

 private:
  struct Closer {
    void operator()(void* slot) const;
  };

  explicit ChannelAccess(void* slot);

  std::unique_ptr<void, Closer> m_Slot;
  SlotChannel* m_Channel;
};

}  // namespace zul
