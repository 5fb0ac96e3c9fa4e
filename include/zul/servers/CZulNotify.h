#pragma once

#include <cstdint>

#include <zul/directory/CZulGroup.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulMutex.h>
#include <zul/objects/CZulObject.h>
#include <zul/servers/CZulLongOperation.h>
#include <zul/servers/CZulServer.h>
#include <zul/servers/Notification.h>
#include <zul/types/CZulAttribute.h>
#include <zul/types/CZulType.h>

class CZulNotifyRep;
class CZulNotifyThread;

namespace zul {
struct Notice;
}

/// A listener for what happens in any process of the instance. Derive from it and override the operations of the codes
/// in its mask. They are called on the process's notification thread or, if it is `polled`, only by CheckForCallbacks.
///
/// Equal notifications that wait together are delivered once, in the place of the first; a merged ObjectChanged has
/// NoType. Progress is never merged.
///
/// Callbacks by thread may begin as soon as this class's constructor has returned, before a derived class's has ended.
/// A callback in that time may be lost, or meet members that are not made yet; a derived class that cannot allow
/// either listens polled.
class CZulNotify {
 public:
  /// A filter lets only notifications about these things, or these fields, pass. An empty list lets all pass.
  CZulNotify(zul::Notification mask, bool polled);
  CZulNotify(zul::Notification mask, const CZulOID& oid, bool polled);
  CZulNotify(zul::Notification mask, const CZulOID& oid, const CZulType& type, bool polled);
  CZulNotify(zul::Notification mask, const CZulOID& oid, const CZulOIDListT<CZulType>& types, bool polled);
  CZulNotify(zul::Notification mask, const CZulOIDListT<CZulOID>& oids, bool polled);
  CZulNotify(zul::Notification mask, const CZulOIDListT<CZulOID>& oids, const CZulType& type, bool polled);
  CZulNotify(zul::Notification mask, const CZulOIDListT<CZulOID>& oids, const CZulOIDListT<CZulType>& types,
             bool polled);
  CZulNotify(const CZulNotify&) = delete;
  CZulNotify& operator=(const CZulNotify&) = delete;
  virtual ~CZulNotify();

  /// Delivers from the first `max` notifications posted, of which merged ones count too. What a callback throws passes
  /// to the caller, and the rest stays queued.
  void CheckForCallbacks(int max = INT32_MAX);

  /// While disabled it takes nothing new. Both return whether it was disabled.
  bool Enable();
  bool Disable();
  /// The same for what the calling thread posts, itself or through its commands. Both return whether it was enabled.
  bool ThreadEnable();
  bool ThreadDisable();

  static void PostPrefChanged(uint32_t id);

 protected:
  /// Ends the listening for good, and waits for a callback that is running on the notification thread. Should that
  /// callback wait for a lock that the caller holds, the callback's wait is refused with CZulDeadLockException, never
  /// this one. The destructor does so too, but only after a derived class's members are gone: call it first in that
  /// class's destructor.
  void Unregister() noexcept;

  // Each callback takes handles of its own, which a listener may keep after it returns.
  // NOLINTBEGIN(performance-unnecessary-value-param)
  virtual void ObjectInserted(CZulObject /*object*/) {}
  virtual void ObjectDeleted(CZulObject /*object*/) {}
  virtual void ObjectChanged(CZulObject /*object*/, CZulType /*type*/) {}
  virtual void ObjectAclChanged(CZulObject /*object*/) {}
  virtual void TypeInserted(CZulType /*type*/) {}
  virtual void TypeDeleted(CZulType /*type*/) {}
  virtual void TypeChanged(CZulType /*type*/) {}
  virtual void TypeAclChanged(CZulType /*type*/) {}
  virtual void UserInserted(CZulUser /*user*/) {}
  virtual void UserDeleted(CZulUser /*user*/) {}
  virtual void UserChanged(CZulUser /*user*/) {}
  virtual void GroupInserted(CZulGroup /*group*/) {}
  virtual void GroupDeleted(CZulGroup /*group*/) {}
  virtual void GroupChanged(CZulGroup /*group*/) {}
  virtual void ServerInserted(CZulServer /*server*/) {}
  virtual void ServerDeleted(CZulServer /*server*/) {}
  virtual void ServerChanged(CZulServer /*server*/) {}
  /// Anything of that server may have changed.
  virtual void ServerSynced(CZulServer /*server*/) {}
  virtual void AttributeStyleInserted(CZulAttribute /*attribute*/) {}
  virtual void AttributeStyleDeleted(CZulAttribute /*attribute*/) {}
  virtual void AttributeStyleChanged(CZulAttribute /*attribute*/) {}
  /// The server is stopping, or has been killed.
  virtual void LocalServerDown() {}
  /// The login of some process has changed.
  virtual void LoginChanged() {}
  virtual void ConflictOccurred() {}
  virtual void PreferencesChanged(uint32_t /*id*/, void* /*data*/) {}
  /// With nothing else in the mask, the progress of every thread; otherwise only of the one that made the listener.
  virtual void LongOperation(CZulString /*title*/, int /*percent*/, CZulLongOperation::MODE /*mode*/) {}
  // NOLINTEND(performance-unnecessary-value-param)

 private:
  friend class CZulNotifyThread;

  /// False when there was nothing within `budget`. The callback may have destroyed the listener.
  bool DeliverNext(int& budget);
  void Deliver(const zul::Notice& notice);
  void DeliverAboutThing(zul::Notification code, const CZulOID& oid, const CZulType& type);

  CZulNotifyRep* m_Rep;
  bool m_Polled;
  /// Held by the notification thread while it delivers to this listener.
  CZulMutex m_Dispatch;
};
