#pragma once

#include <atomic>
#include <memory>

#include <zul/foundation/CZulLock.h>
#include <zul/foundation/CZulSharedHeap.h>

namespace zul {

/// This process's way to the one `T` that all processes share under a slot name. Declare it `constinit`, in a source
/// file. The first user anywhere constructs the object, under the slot's write lock.
template <class T>
class SharedObject {
 public:
  constexpr explicit SharedObject(const char* slotName) : m_SlotName(slotName) {}

  /// Takes no lock once the object is open.
  T& Get() { return static_cast<Box*>(CZulSharedHeap::GetSlot(Slot()))->object; }
  T* operator->() { return &Get(); }
  /// The slot's mutex, for guarding the object.
  CZulMutex& Mutex() { return CZulSharedHeap::GetMutex(Slot()); }

  bool IsOpen() const { return m_Slot.load(std::memory_order_acquire) != nullptr; }

  /// Ends this process's use, until the next Get; none of its threads may be using the object. The last process
  /// destroys it. By then the slot has gone with its last access, so a process that opens it meanwhile gets a new one.
  void Close() {
    void* slot = m_Slot.exchange(nullptr);
    if (!slot) return;
    auto* box = static_cast<Box*>(CZulSharedHeap::GetSlot(slot));
    if (CZulSharedHeap::CloseSlot(slot) == 0) delete box;
  }

 private:
  struct Box : InSharedHeap {
    T object = T();
  };

  void* Slot() {
    void* slot = m_Slot.load(std::memory_order_acquire);
    return slot ? slot : Open();
  }

  void* Open() {
    const auto close = [](void* slot) { CZulSharedHeap::CloseSlot(slot); };
    std::unique_ptr<void, decltype(close)> access(CZulSharedHeap::CreateSlot(m_SlotName, /*lock=*/false), close);
    // Joining takes no lock: a starting client is not known to the server yet, so nobody would release it.
    if (!CZulSharedHeap::GetSlot(access.get())) {
      const CZulWriteLock lock(access.get());
      if (!CZulSharedHeap::GetSlot(access.get())) CZulSharedHeap::SetSlot(access.get(), new Box);
    }
    void* opened = nullptr;
    return m_Slot.compare_exchange_strong(opened, access.get()) ? access.release() : opened;
  }

  const char* m_SlotName;
  std::atomic<void*> m_Slot = nullptr;
};

}  // namespace zul
