#include <charconv>
#include <limits>
#include <stdexcept>

#include <zul/desktop/CZulClipData.h>
#include <zul/foundation/CZulLock.h>

#include "desktop/ClipSlots.h"
#include "desktop/ClipTexts.h"

using namespace zul;

namespace {

using List = CZulOIDListT<CZulOID>;

void Append(std::string& text, int32_t number) {
  char digits[16];
  const auto [end, error] = std::to_chars(std::begin(digits), std::end(digits), number);
  text.append(digits, end);
}

/// Texts carry an address as "%d" of 32 bits, which the heap's place below 4 GB allows.
int32_t AddressNumber(const void* slot) {
  const auto address = reinterpret_cast<uintptr_t>(slot);
  if (address > std::numeric_limits<uint32_t>::max()) throw std::range_error("a clip-data slot above 4 GB");
  return static_cast<int32_t>(static_cast<uint32_t>(address));
}

}  // namespace

CZulClipData::CZulClipData() : m_Number(clipboard::NextNumber()) {}

CZulClipData::CZulClipData(uint32_t number) : m_Number(number) {}

CZulClipData::~CZulClipData() {
  try {
    Detach();
  } catch (...) {
    // Only a heap whose server has ended refuses its locks, and then the list is lost with it.
  }
}

void CZulClipData::SetNumber(uint32_t number) {
  const bool attached = m_Slot != nullptr;
  Detach();
  m_Number = number;
  if (attached) Attach();
}

void CZulClipData::Attach() {
  if (m_Slot) return;
  void* slot = clipboard::OpenSlot(m_Number);
  try {
    const CZulWriteLock lock(slot);
    auto* list = static_cast<List*>(CZulSharedHeap::GetSlot(slot));
    if (!list) {
      list = new (CZulSharedHeap::malloc(sizeof(List))) List();
      CZulSharedHeap::SetSlot(slot, list);
    }
    m_List = list;
  } catch (...) {
    clipboard::CloseSlot(slot);
    throw;
  }
  m_Slot = slot;
}

bool CZulClipData::Detach() {
  if (!m_Slot) return false;
  void* slot = std::exchange(m_Slot, nullptr);
  m_List = nullptr;
  return clipboard::CloseSlot(slot);
}

CZulClipData::Texts CZulClipData::BuildTexts(const CZulOIDListT<CZulOID>& list) {
  Attach();
  const int32_t address = AddressNumber(m_Slot);
  {
    const CZulWriteLock lock(m_Slot);
    m_List->Rebind(list);
  }
  Texts texts;
  for (int position = 0; position < list.size(); ++position) {
    const Scope scope = list[position].GetScope();
    for (int index = 0; index < kFormatCount; ++index) {
      if (index != 0 && !kClipFormats[index].Holds(scope)) continue;
      std::string& text = texts[index];
      if (text.empty()) Append(text, address);
      text += ' ';
      Append(text, position);
    }
  }
  return texts;
}
