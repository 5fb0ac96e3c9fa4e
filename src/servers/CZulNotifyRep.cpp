#include "servers/CZulNotifyRep.h"

#include <zul/foundation/CZulException.h>
#include <zul/foundation/CZulLock.h>
#include <zul/foundation/CZulThreadData.h>

#include "foundation/HeapLifetime.h"
#include "platform/Event.h"
#include "platform/Process.h"

using namespace zul;

namespace {

/// A serving thread counts as the client's thread that it works for.
uint32_t CallingThread() { return CZulThreadData::Get()->GetThreadId(); }

template <class T>
bool Passes(const T& thing, const CZulList<T>& filter) {
  return thing.IsNull() || filter.empty() || filter.contains(thing);
}

}  // namespace

CZulNotifyRep::CZulNotifyRep(Notification mask, const CZulOIDListT<CZulOID>& oids, const CZulOIDListT<CZulType>& types,
                             Event* doorbell)
    : m_Mask(mask),
      m_OIDs(oids),
      m_Types(types),
      m_Doorbell(doorbell),
      m_Process(CurrentProcessId()),
      m_OwnerThread(CallingThread()) {}

void CZulNotifyRep::Offer(const Notice& notice) {
  const uint32_t poster = CallingThread();
  if (!Wants(notice, poster) || !Queue(notice, poster)) return;
  if (m_Doorbell) m_Doorbell->Set();
}

/// A repeat changes no more than a count, so it takes only a read lock, and the posters of repeats go side by side. A
/// write lock costs more (see CZulMutex).
bool CZulNotifyRep::Queue(const Notice& notice, uint32_t poster) {
  const auto queued = [&] {
    if (notice.code == Notification::LocalServerDown) m_KnowsServerIsDown = true;
    return true;
  };
  {
    const CZulReadLock lock(m_Mutex);
    if (m_DisabledThreads.contains(poster)) return false;
    if (m_Pending.MergeIntoWaiting(notice)) return queued();
  }
  const CZulWriteLock lock(m_Mutex);
  if (m_DisabledThreads.contains(poster)) return false;
  m_Pending.Add(notice);
  return queued();
}

bool CZulNotifyRep::Wants(const Notice& notice, uint32_t poster) const {
  if (m_Disabled || !Overlap(m_Mask, notice.code)) return false;
  if (const auto* thing = std::get_if<Notice::Thing>(&notice.about)) {
    return Passes(thing->oid, m_OIDs) && Passes(thing->type, m_Types);
  }
  if (!std::holds_alternative<Notice::Progress>(notice.about) || poster == m_OwnerThread) return true;
  return !Overlap(m_Mask, ~(Notification::LongOperation | Notification::LongOperationReserved));
}

std::optional<Notice> CZulNotifyRep::Take(int& budget) {
  try {
    const CZulWriteLock lock(m_Mutex);
    if (std::optional<Notice> notice = m_Pending.Take(budget)) return notice;
  } catch (const CZulException& failure) {
    // The server has died in the middle of posting, and what was queued is lost with it.
    if (failure.GetType() != Error::LocalConnectionBroken) throw;
  }
  if (budget <= 0 || !HasMissedServersEnd() || m_KnowsServerIsDown.exchange(true)) return std::nullopt;
  --budget;
  return Notice{Notification::LocalServerDown};
}

bool CZulNotifyRep::HasMissedServersEnd() const {
  return Overlap(m_Mask, Notification::LocalServerDown) && !m_Disabled && !m_KnowsServerIsDown &&
         HeapLifetime::HasEnded();
}

bool CZulNotifyRep::SetThreadEnabled(bool enabled) {
  const CZulWriteLock lock(m_Mutex);
  return enabled ? m_DisabledThreads.erase(CallingThread()) == 0 : m_DisabledThreads.insert(CallingThread()).second;
}
