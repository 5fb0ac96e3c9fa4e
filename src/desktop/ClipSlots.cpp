#include "desktop/ClipSlots.h"

#include <algorithm>
#include <array>
#include <atomic>

#include "desktop/ClipTexts.h"
#include "foundation/SharedContainers.h"
#include "foundation/SharedObject.h"
#include "platform/RobustMutex.h"

namespace zul::clipboard {

namespace {

using SharedString = std::basic_string<char, std::char_traits<char>, SharedAllocator<char>>;
using List = CZulOIDListT<CZulOID>;

/// A live clip-data slot: its address in the upper half, its number in the lower.
using Entry = uint64_t;

struct StoredText : InSharedHeap {
  StoredText(std::string_view text, Entry slot) : chars(text), named(slot) {}
  const SharedString chars;
  /// The slot that the text named when it was stored, or 0.
  const Entry named;
};

/// How many slots may hold texts of the clipboard at once.
constexpr size_t kSlotEntries = 1024;

constexpr Entry MakeEntry(uint64_t address, uint32_t number) { return address << 32 | number; }
constexpr uint64_t AddressOf(Entry entry) { return entry >> 32; }
constexpr uint32_t NumberOf(Entry entry) { return static_cast<uint32_t>(entry); }

struct Table {
  ~Table() {
    for (std::atomic<StoredText*>& text : texts) delete text.load();
  }

  RobustMutex mutex;
  std::array<std::atomic<StoredText*>, CZulClipData::kFormatCount> texts{};
  /// An entry that a dead process left behind names a slot that is gone, or one of another number, so an entry is
  /// checked by opening the slot by its name.
  std::array<std::atomic<Entry>, kSlotEntries> slots{};
  std::atomic<uint32_t> nextNumber = 1;
};

constinit SharedObject<Table> table("ZUL_CLIPBOARD");

std::string SlotName(uint32_t number) { return "ZUL_CLIPDATA" + std::to_string(number); }

uint64_t AddressOf(const void* slot) { return reinterpret_cast<uintptr_t>(slot); }

/// The live slot of the entry, which the caller then holds.
void* OpenSlotOf(Entry entry) {
  void* slot = CZulSharedHeap::OpenSlot(SlotName(NumberOf(entry)).c_str(), /*lock=*/0);
  if (AddressOf(slot) == AddressOf(entry)) return slot;
  if (slot) CZulSharedHeap::CloseSlot(slot);
  return nullptr;
}

std::atomic<Entry>* FindEntry(uint64_t address) {
  const auto found = std::ranges::find_if(table->slots, [address](const std::atomic<Entry>& entry) {
    const Entry value = entry.load();
    return value != 0 && AddressOf(value) == address;
  });
  return found == table->slots.end() ? nullptr : &*found;
}

/// A free entry, after dropping those of slots that are gone when there is none.
std::atomic<Entry>* FreeEntry() {
  const auto isFree = [](const std::atomic<Entry>& entry) { return entry.load() == 0; };
  if (const auto found = std::ranges::find_if(table->slots, isFree); found != table->slots.end()) return &*found;
  for (std::atomic<Entry>& entry : table->slots) {
    if (void* slot = OpenSlotOf(entry.load())) {
      CZulSharedHeap::CloseSlot(slot);
    } else {
      entry.store(0);
    }
  }
  const auto found = std::ranges::find_if(table->slots, isFree);
  return found == table->slots.end() ? nullptr : &*found;
}

}  // namespace

Open::Open() {
  // What a dead holder was doing is either done or harmless; see above.
  static_cast<void>(table->mutex.Lock());
}

Open::~Open() { table->mutex.Unlock(); }

uint32_t NextNumber() {
  // The counter starts again with the table, while a process that has stopped the API may still hold a drag's slot.
  for (;;) {
    const uint32_t number = table->nextNumber.fetch_add(1);
    if (number == 0) continue;
    void* slot = CZulSharedHeap::OpenSlot(SlotName(number).c_str(), /*lock=*/0);
    if (!slot) return number;
    CloseSlot(slot);
  }
}

void* OpenSlot(uint32_t number) {
  const Open open;
  void* slot = CZulSharedHeap::CreateSlot(SlotName(number).c_str(), /*lock=*/0);
  const uint64_t address = AddressOf(slot);
  // A slot that the texts cannot name is still a list: it is only never found.
  if (address >> 32 != 0) return slot;
  std::atomic<Entry>* entry = FindEntry(address);
  if (!entry) entry = FreeEntry();
  if (entry) entry->store(MakeEntry(address, number));
  return slot;
}

void* OpenSlotAt(uint64_t address, std::optional<uint32_t> number) {
  const Open open;
  std::atomic<Entry>* entry = FindEntry(address);
  if (!entry || (number && NumberOf(entry->load()) != *number)) return nullptr;
  void* slot = OpenSlotOf(entry->load());
  if (!slot) entry->store(0);
  return slot;
}

bool CloseSlot(void* slot) {
  List* list = nullptr;
  {
    const Open open;
    list = static_cast<List*>(CZulSharedHeap::GetSlot(slot));
    const uint64_t address = AddressOf(slot);
    if (CZulSharedHeap::CloseSlot(slot) > 0) return false;
    if (std::atomic<Entry>* entry = FindEntry(address)) entry->store(0);
  }
  if (list) {
    list->~List();
    CZulSharedHeap::free(list);
  }
  return true;
}

void Empty() {
  for (std::atomic<StoredText*>& text : table->texts) delete text.exchange(nullptr);
}

void SetText(uint32_t format, std::string_view text) {
  const std::optional<int> index = ClipFormatIndex(format);
  if (!index) return;
  const std::optional<int32_t> address = ParseClipText(text).address;
  const std::atomic<Entry>* named = address ? FindEntry(static_cast<uint32_t>(*address)) : nullptr;
  delete table->texts[*index].exchange(new StoredText(text, named ? named->load() : 0));
}

void RemoveText(uint32_t format) {
  if (const std::optional<int> index = ClipFormatIndex(format)) delete table->texts[*index].exchange(nullptr);
}

std::optional<std::string> Text(uint32_t format) {
  const std::optional<int> index = ClipFormatIndex(format);
  if (!index) return std::nullopt;
  const StoredText* text = table->texts[*index].load();
  if (!text) return std::nullopt;
  return std::string(text->chars);
}

std::optional<uint32_t> TextSlotNumber(uint32_t format) {
  const std::optional<int> index = ClipFormatIndex(format);
  if (!index) return std::nullopt;
  const StoredText* text = table->texts[*index].load();
  if (!text || text->named == 0) return std::nullopt;
  return NumberOf(text->named);
}

void Close() { table.Close(); }

}  // namespace zul::clipboard
