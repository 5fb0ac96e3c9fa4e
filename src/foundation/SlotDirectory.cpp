#include "foundation/SlotDirectory.h"

#include <memory>

#include <zul/foundation/CZulException.h>

#include "platform/Process.h"

namespace zul {
namespace {

struct FreeBlock {
  void operator()(void* block) const { CZulSharedHeap::free(block); }
};

std::unique_ptr<Slot, FreeBlock> NewSlot(std::string_view name) {
  std::unique_ptr<Slot, FreeBlock> slot(new (CZulSharedHeap::malloc(sizeof(Slot) + name.size() + 1)) Slot);
  slot->Name()[name.copy(slot->Name(), name.size())] = '\0';
  return slot;
}

/// The link to the process's share, or the null that ends the list.
Slot::Share*& LinkToShare(Slot& slot, uint32_t process) {
  Slot::Share** link = &slot.shares;
  while (*link && (*link)->process != process) link = &(*link)->next;
  return *link;
}

}  // namespace

Slot* SlotDirectory::Create(std::string_view name) {
  Guard guard(m_Lock);
  if (Slot* slot = Find(name)) {
    AddAccess(guard, *slot);
    return slot;
  }
  auto slot = NewSlot(name);
  slot->next = m_Newest;
  AddAccess(guard, *slot);
  guard.Set(m_Newest, slot.get());
  return slot.release();
}

Slot* SlotDirectory::Open(std::string_view name) {
  Guard guard(m_Lock);
  Slot* slot = Find(name);
  if (slot) AddAccess(guard, *slot);
  return slot;
}

void SlotDirectory::Open(Slot& slot) {
  Guard guard(m_Lock);
  AddAccess(guard, slot);
}

int SlotDirectory::Close(Slot& slot) {
  Guard guard(m_Lock);
  return DropOwnAccess(guard, slot);
}

int SlotDirectory::Close(std::string_view name) {
  Guard guard(m_Lock);
  Slot* slot = Find(name);
  if (!slot) throw CZulException(Error::SharedHeapSlot);
  return DropOwnAccess(guard, *slot);
}

void SlotDirectory::CloseAllOf(uint32_t process) {
  Guard guard(m_Lock);
  for (Slot *slot = m_Newest, *next; slot; slot = next) {
    next = slot->next;
    if (Slot::Share*& link = LinkToShare(*slot, process)) DropAccesses(guard, *slot, link, link->count);
  }
}

int SlotDirectory::AccessCount(const Slot& slot) {
  const Guard guard(m_Lock);
  return slot.accessCount;
}

void SlotDirectory::ForEach(Visitor visit) {
  const Guard guard(m_Lock);
  for (Slot* slot = m_Newest; slot; slot = slot->next) visit(slot->Name(), slot->accessCount, slot->data, slot->mutex);
}

Slot* SlotDirectory::Find(std::string_view name) const {
  Slot* slot = m_Newest;
  while (slot && slot->Name() != name) slot = slot->next;
  return slot;
}

void SlotDirectory::AddAccess(Guard& guard, Slot& slot) {
  const uint32_t process = CurrentProcessId();
  Slot::Share*& share = LinkToShare(slot, process);
  if (!share) guard.Set(share, new Slot::Share{{}, process});
  guard.Set(share->count, share->count + 1);
  guard.Set(slot.accessCount, slot.accessCount + 1);
}

/// A process that has no access of its own closes one that another has handed to it.
int SlotDirectory::DropOwnAccess(Guard& guard, Slot& slot) {
  Slot::Share*& own = LinkToShare(slot, CurrentProcessId());
  return DropAccesses(guard, slot, own ? own : slot.shares, 1);
}

int SlotDirectory::DropAccesses(Guard& guard, Slot& slot, Slot::Share*& link, int count) {
  Slot::Share* share = link;
  const int left = slot.accessCount - count;
  guard.Set(slot.accessCount, left);
  guard.Set(share->count, share->count - count);
  if (share->count == 0) guard.Set(link, share->next);
  if (left == 0) {
    Slot** slotLink = &m_Newest;
    while (*slotLink != &slot) slotLink = &(*slotLink)->next;
    guard.Set(*slotLink, slot.next);
  }
  guard.Commit();

  if (share->count == 0) delete share;
  if (left == 0) {
    for (int held = slot.mutex.ThreadWriteLockCount(); held > 0; --held) slot.mutex.ReleaseWriteLock();
    CZulSharedHeap::free(&slot);
  }
  return left;
}

}  // namespace zul
