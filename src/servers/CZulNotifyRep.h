#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

#include <zul/foundation/CZulMutex.h>

#include "servers/NoticeQueue.h"

namespace zul {
class Event;
}

/// The part of a listener that posters in any process reach: its filters and its queue.
class CZulNotifyRep : public zul::InSharedHeap {
 public:
  /// `doorbell` is set for each notice that is taken in; a polled listener has none.
  CZulNotifyRep(zul::Notification mask, const CZulOIDListT<CZulOID>& oids, const CZulOIDListT<CZulType>& types,
                zul::Event* doorbell);

  uint32_t GetProcessId() const { return m_Process; }

  /// Queues what the calling thread posts, if the listener wants it.
  void Offer(const zul::Notice& notice);
  /// See NoticeQueue::Take. A server that ended without a word is reported last.
  std::optional<zul::Notice> Take(int& budget);

  /// Both return the state before.
  bool SetDisabled(bool disabled) { return m_Disabled.exchange(disabled); }
  bool SetThreadEnabled(bool enabled);

 private:
  bool Wants(const zul::Notice& notice, uint32_t poster) const;
  /// False when the poster's notices are switched off.
  bool Queue(const zul::Notice& notice, uint32_t poster);
  bool HasMissedServersEnd() const;

  const zul::Notification m_Mask;
  const CZulOIDListT<CZulOID> m_OIDs;
  const CZulOIDListT<CZulType> m_Types;
  zul::Event* const m_Doorbell;
  const uint32_t m_Process;
  const uint32_t m_OwnerThread;
  std::atomic<bool> m_Disabled = false;
  std::atomic<bool> m_KnowsServerIsDown = false;

  /// Guards the rest. Nothing else is waited for under it.
  CZulMutex m_Mutex;
  zul::SharedSet<uint32_t> m_DisabledThreads;
  zul::NoticeQueue m_Pending;
};
