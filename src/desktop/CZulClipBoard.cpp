#include <memory>
#include <mutex>

#include <zul/desktop/CZulClipBoard.h>
#include <zul/desktop/CZulClipData.h>

#include "desktop/ClipSlots.h"
#include "desktop/ClipTexts.h"

using namespace zul;

namespace {

/// Number 0 in every process, so that all of them hold the clipboard's list.
constexpr uint32_t kClipboardNumber = 0;

constinit std::mutex processMutex;
/// This process's hold on the list that the clipboard names.
constinit std::unique_ptr<CZulClipData> processClipData;

CZulClipData& ProcessClipData() {
  if (!processClipData) processClipData = std::make_unique<CZulClipData>(kClipboardNumber);
  return *processClipData;
}

/// Whether the clipboard's text of the format names the slot.
bool NamesSlot(const void* slot, uint32_t format = CZulClipBoard::CF_ZUL_OID) {
  const std::optional<std::string> text = clipboard::Text(format);
  if (!text) return false;
  const std::optional<int32_t> address = ParseClipText(*text).address;
  return address && static_cast<uint32_t>(*address) == reinterpret_cast<uintptr_t>(slot);
}

}  // namespace

const char* CZulClipBoard::GetFormatName(uint32_t format) {
  const std::optional<int> index = ClipFormatIndex(format);
  return index ? kClipFormats[*index].name : nullptr;
}

uint32_t CZulClipBoard::FindFormat(std::string_view name) {
  for (int index = 0; index < CZulClipData::kFormatCount; ++index) {
    if (name == kClipFormats[index].name) return ClipFormatId(index);
  }
  return 0;
}

bool CZulClipBoard::SetData(const CZulOIDListT<CZulOID>& list, bool empty) {
  if (list.empty()) return false;
  try {
    const std::lock_guard process(processMutex);
    const clipboard::Open open;
    if (empty) clipboard::Empty();
    // A list that a drag left to the clipboard may still be that drag's, which must keep it.
    CZulClipData& data = ProcessClipData();
    if (data.GetNumber() != kClipboardNumber) data.SetNumber(kClipboardNumber);
    const CZulClipData::Texts texts = data.BuildTexts(list);
    for (int index = 0; index < CZulClipData::kFormatCount; ++index) {
      if (!texts[index].empty()) {
        if (!AddDataToClipBoard(index, texts[index])) return false;
      } else if (NamesSlot(data.GetSlot(), ClipFormatId(index))) {
        // Its positions are those of the list that this one has replaced.
        clipboard::RemoveText(ClipFormatId(index));
      }
    }
    return true;
  } catch (...) {
    return false;
  }
}

CZulOIDListT<CZulOID> CZulClipBoard::GetData(uint32_t format) {
  if (!ClipFormatIndex(format)) return {};
  try {
    const clipboard::Open open;
    const std::optional<std::string> text = clipboard::Text(format);
    return text ? ReadClipText(*text) : CZulOIDListT<CZulOID>();
  } catch (...) {
    return {};
  }
}

bool CZulClipBoard::IsFormatAvailable(uint32_t format) {
  try {
    const clipboard::Open open;
    return clipboard::Text(format).has_value();
  } catch (...) {
    return false;
  }
}

void CZulClipBoard::Construct() {
  const std::lock_guard process(processMutex);
  try {
    ProcessClipData().Attach();
  } catch (...) {
    // SetData attaches again.
  }
}

void CZulClipBoard::Destroy() {
  const std::lock_guard process(processMutex);
  try {
    if (processClipData) {
      const clipboard::Open open;
      const void* slot = processClipData->GetSlot();
      if (processClipData->Detach() && NamesSlot(slot)) clipboard::Empty();
    }
  } catch (...) {
    // A heap whose server has ended takes the clipboard with it.
  }
  processClipData.reset();
  clipboard::Close();
}

void CZulClipBoard::SetClipData(CZulClipData* data) {
  const std::lock_guard process(processMutex);
  try {
    ProcessClipData().SetNumber(data->GetNumber());
    processClipData->Attach();
  } catch (...) {
    // The list lives only as long as the drag.
  }
}

bool CZulClipBoard::AddDataToClipBoard(int index, std::string_view text) {
  try {
    const clipboard::Open open;
    clipboard::SetText(ClipFormatId(index), text);
    return true;
  } catch (...) {
    return false;
  }
}
