#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <zul/values/CZulOID.h>

namespace zul {

/// The instance's clipboard and the clip-data slots that it knows, in the shared heap. Clip-data slots are opened and
/// closed only through these functions, under the clipboard's lock, so that an address and its slot stay paired.
///
/// The lock passes on when its holder dies. So every change here is a single word, and a holder that dies leaves at
/// worst a lost block, a text that names a slot which is gone, or a slot that no text can name.
namespace clipboard {

/// The clipboard is open while one lives. It may be held while waiting for a clip-data slot's lock, never the reverse.
class Open {
 public:
  Open();
  Open(const Open&) = delete;
  Open& operator=(const Open&) = delete;
  ~Open();
};

/// Each call gives another number, never 0.
uint32_t NextNumber();

/// Creates or joins the slot of the number and remembers its address.
void* OpenSlot(uint32_t number);
/// Whether the address is that of a live clip-data slot; if so, this process holds it until CloseSlot.
void* OpenSlotAt(uint64_t address);
/// Returns whether this was the last access, which frees the slot's list.
bool CloseSlot(void* slot);

/// These expect the clipboard to be open. Only the formats of CZulClipBoard are kept.
void Empty();
void SetText(uint32_t format, std::string_view text);
void RemoveText(uint32_t format);
std::optional<std::string> Text(uint32_t format);

/// Ends this process's use of the shared clipboard.
void Close();

}  // namespace clipboard
}  // namespace zul
