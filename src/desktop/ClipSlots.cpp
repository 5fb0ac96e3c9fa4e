#include "desktop/ClipSlots.h"

#include <zul/foundation/CZulLock.h>
#include <zul/foundation/CZulMutex.h>

#include "foundation/SharedContainers.h"
#include "foundation/SharedObject.h"

namespace zul::clipboard {

namespace {

using SharedString = std::basic_string<char, std::char_traits<char>, SharedAllocator<char>>;
using List = CZulOIDListT<CZulOID>;

struct Table {
  SharedMap<uint32_t, SharedString> texts;
  /// Slot addresses and their numbers. An entry that a dead process left behind names a slot that is gone, or one of
  /// another number, so it is checked by opening the slot by its name.
  SharedMap<uint64_t, uint32_t> slots;
  uint32_t nextNumber = 1;
};

constinit SharedObject<Table> table("ZUL_CLIPBOARD");

std::string SlotName(uint32_t number) { return "ZUL_CLIPDATA" + std::to_string(number); }

}  // namespace

CZulMutex& Mutex() { return table.Mutex(); }

uint32_t NextNumber() {
  const CZulWriteLock lock(Mutex());
  const uint32_t number = table->nextNumber++;
  if (table->nextNumber == 0) table->nextNumber = 1;
  return number;
}

void* OpenSlot(uint32_t number) {
  const CZulWriteLock lock(Mutex());
  void* slot = CZulSharedHeap::CreateSlot(SlotName(number).c_str(), /*lock=*/0);
  table->slots.insert_or_assign(reinterpret_cast<uintptr_t>(slot), number);
  return slot;
}

void* OpenSlotAt(uint64_t address) {
  const CZulWriteLock lock(Mutex());
  const auto entry = table->slots.find(address);
  if (entry == table->slots.end()) return nullptr;
  void* slot = CZulSharedHeap::OpenSlot(SlotName(entry->second).c_str(), /*lock=*/0);
  if (reinterpret_cast<uintptr_t>(slot) == address) return slot;
  if (slot) CZulSharedHeap::CloseSlot(slot);
  table->slots.erase(entry);
  return nullptr;
}

bool CloseSlot(void* slot) {
  List* list = nullptr;
  {
    const CZulWriteLock lock(Mutex());
    list = static_cast<List*>(CZulSharedHeap::GetSlot(slot));
    if (CZulSharedHeap::CloseSlot(slot) > 0) return false;
    table->slots.erase(reinterpret_cast<uintptr_t>(slot));
  }
  if (list) {
    list->~List();
    CZulSharedHeap::free(list);
  }
  return true;
}

void Empty() { table->texts.clear(); }

void SetText(uint32_t format, std::string_view text) { table->texts.insert_or_assign(format, SharedString(text)); }

std::optional<std::string> Text(uint32_t format) {
  const auto entry = table->texts.find(format);
  if (entry == table->texts.end()) return std::nullopt;
  return std::string(entry->second);
}

void Close() { table.Close(); }

}  // namespace zul::clipboard
