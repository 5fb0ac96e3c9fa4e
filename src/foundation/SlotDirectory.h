#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

#include <zul/foundation/CZulMutex.h>

#include "foundation/JournaledLock.h"

namespace zul {

/// What a slot handle points to. Its name follows it in the same block.
struct Slot {
  /// One process's part of the access count.
  struct Share : InSharedHeap {
    uint32_t process = 0;
    int count = 0;
    Share* next = nullptr;
  };

  std::atomic<void*> data = nullptr;
  CZulMutex mutex;
  int accessCount = 0;
  Share* shares = nullptr;
  Slot* next = nullptr;

  char* Name() { return reinterpret_cast<char*>(this + 1); }
};

/// The heap's slots. Counts change under the directory's lock, so a slot leaves it in one step with its last access.
class SlotDirectory {
 public:
  using Visitor = void (*)(char* name, int accessCount, const void* data, CZulMutex& mutex);

  /// These add an access for the calling process.
  Slot* Create(std::string_view name);
  Slot* Open(std::string_view name);
  void Open(Slot& slot);

  /// These return the accesses left.
  int Close(Slot& slot);
  int Close(std::string_view name);
  /// Closes what a dead process had open.
  void CloseAllOf(uint32_t process);

  int AccessCount(const Slot& slot);
  void ForEach(Visitor visit);

 private:
  using Guard = JournaledLock::Guard;

  Slot* Find(std::string_view name) const;
  static void AddAccess(Guard& guard, Slot& slot);
  int DropOwnAccess(Guard& guard, Slot& slot);
  int DropAccesses(Guard& guard, Slot& slot, Slot::Share*& link, int count);

  JournaledLock m_Lock;
  Slot* m_Newest = nullptr;
};

}  // namespace zul
