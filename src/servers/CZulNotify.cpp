#include <utility>

#include <zul/foundation/CZulException.h>
#include <zul/servers/CZulNotify.h>
#include <zul/servers/CZulNotifyData.h>

#include "servers/CZulGlobalData.h"
#include "servers/CZulNotifyRep.h"
#include "servers/CZulNotifyThread.h"

using namespace zul;

namespace {

using OIDs = CZulOIDListT<CZulOID>;
using Types = CZulOIDListT<CZulType>;

}  // namespace

CZulNotify::CZulNotify(Notification mask, bool polled) : CZulNotify(mask, OIDs(), Types(), polled) {}

CZulNotify::CZulNotify(Notification mask, const CZulOID& oid, bool polled) : CZulNotify(mask, oid, Types(), polled) {}

CZulNotify::CZulNotify(Notification mask, const CZulOID& oid, const CZulType& type, bool polled)
    : CZulNotify(mask, oid, Types{type}, polled) {}

CZulNotify::CZulNotify(Notification mask, const CZulOID& oid, const Types& types, bool polled)
    : CZulNotify(mask, OIDs{oid}, types, polled) {}

CZulNotify::CZulNotify(Notification mask, const OIDs& oids, bool polled) : CZulNotify(mask, oids, Types(), polled) {}

CZulNotify::CZulNotify(Notification mask, const OIDs& oids, const CZulType& type, bool polled)
    : CZulNotify(mask, oids, Types{type}, polled) {}

CZulNotify::CZulNotify(Notification mask, const OIDs& oids, const Types& types, bool polled) : m_Polled(polled) {
  CZulNotifySet& everyone = CZulGlobalData::NotifyReps();
  Event* doorbell = polled ? nullptr : &everyone.Doorbell();
  m_Rep = new CZulNotifyRep(mask, oids, types, doorbell);
  try {
    if (doorbell) CZulNotifyThread::Get().Add(*this, *doorbell);
    everyone.Insert(m_Rep);
  } catch (...) {
    Unregister();
    throw;
  }
}

CZulNotify::~CZulNotify() { Unregister(); }

void CZulNotify::Unregister() noexcept try {
  if (!m_Rep) return;
  if (!m_Polled) CZulNotifyThread::Get().Remove(*this);
  CZulNotifyRep* rep = std::exchange(m_Rep, nullptr);
  CZulGlobalData::NotifyReps().Remove(rep);
  delete rep;
} catch (const CZulException&) {
  // A server that died while posting keeps the set locked. The representation then goes with the heap.
}

void CZulNotify::CheckForCallbacks(int max) {
  if (CZulThreadData::Get()->NotifySuspendCount() != 0) return;
  while (m_Rep && DeliverNext(max)) {
  }
}

bool CZulNotify::Enable() { return !m_Rep || m_Rep->SetDisabled(false); }

bool CZulNotify::Disable() { return !m_Rep || m_Rep->SetDisabled(true); }

bool CZulNotify::ThreadEnable() { return m_Rep && m_Rep->SetThreadEnabled(true); }

bool CZulNotify::ThreadDisable() { return m_Rep && m_Rep->SetThreadEnabled(false); }

void CZulNotify::PostPrefChanged(uint32_t id) {
  CZulNotifyPrefData::NotifyEveryone(Notification::PreferencesChanged, id);
}

bool CZulNotify::DeliverNext(int& budget) {
  const std::optional<Notice> notice = m_Rep->Take(budget);
  if (notice) Deliver(*notice);
  return notice.has_value();
}

void CZulNotify::Deliver(const Notice& notice) {
  if (const auto* thing = std::get_if<Notice::Thing>(&notice.about)) {
    DeliverAboutThing(notice.code, thing->oid, thing->type);
  } else if (const auto* progress = std::get_if<Notice::Progress>(&notice.about)) {
    LongOperation(progress->title, progress->percent, progress->mode);
  } else if (const auto* preference = std::get_if<Notice::Preference>(&notice.about)) {
    if (notice.code == Notification::PreferencesChanged) PreferencesChanged(preference->id, preference->data);
  } else if (notice.code == Notification::LocalServerDown) {
    LocalServerDown();
  } else if (notice.code == Notification::LoginChanged) {
    LoginChanged();
  } else if (notice.code == Notification::ConflictOccurred) {
    ConflictOccurred();
  }
}

void CZulNotify::DeliverAboutThing(Notification code, const CZulOID& oid, const CZulType& type) {
  switch (code) {
    case Notification::ObjectInserted: return ObjectInserted(CZulObject(oid));
    case Notification::ObjectDeleted: return ObjectDeleted(CZulObject(oid));
    case Notification::ObjectChanged: return ObjectChanged(CZulObject(oid), type);
    case Notification::ObjectAclChanged: return ObjectAclChanged(CZulObject(oid));
    case Notification::TypeInserted: return TypeInserted(CZulType(oid));
    case Notification::TypeDeleted: return TypeDeleted(CZulType(oid));
    case Notification::TypeChanged: return TypeChanged(CZulType(oid));
    case Notification::TypeAclChanged: return TypeAclChanged(CZulType(oid));
    case Notification::UserInserted: return UserInserted(CZulUser(oid));
    case Notification::UserDeleted: return UserDeleted(CZulUser(oid));
    case Notification::UserChanged: return UserChanged(CZulUser(oid));
    case Notification::GroupInserted: return GroupInserted(CZulGroup(oid));
    case Notification::GroupDeleted: return GroupDeleted(CZulGroup(oid));
    case Notification::GroupChanged: return GroupChanged(CZulGroup(oid));
    case Notification::ServerInserted: return ServerInserted(CZulServer(oid));
    case Notification::ServerDeleted: return ServerDeleted(CZulServer(oid));
    case Notification::ServerChanged: return ServerChanged(CZulServer(oid));
    case Notification::ServerSynced: return ServerSynced(CZulServer(oid));
    case Notification::AttributeStyleInserted: return AttributeStyleInserted(CZulAttribute(CZulType(oid)));
    case Notification::AttributeStyleDeleted: return AttributeStyleDeleted(CZulAttribute(CZulType(oid)));
    case Notification::AttributeStyleChanged: return AttributeStyleChanged(CZulAttribute(CZulType(oid)));
    default: return;
  }
}
