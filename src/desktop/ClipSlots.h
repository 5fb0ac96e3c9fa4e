#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <zul/values/CZulOID.h>

class CZulMutex;

namespace zul {

/// The instance's clipboard and the clip-data slots that it knows, in the shared heap. Clip-data slots are opened and
/// closed only through these functions, under the clipboard's lock, so that an address and its slot stay paired.
namespace clipboard {

/// Held while the clipboard is open. It survives a dead holder.
CZulMutex& Mutex();

/// Each call gives another number, never 0.
uint32_t NextNumber();

/// Creates or joins the slot of the number and remembers its address.
void* OpenSlot(uint32_t number);
/// Whether the address is that of a live clip-data slot; if so, this process holds it until CloseSlot.
void* OpenSlotAt(uint64_t address);
/// Returns whether this was the last access, which frees the slot's list.
bool CloseSlot(void* slot);

/// These expect the caller to hold Mutex.
void Empty();
void SetText(uint32_t format, std::string_view text);
std::optional<std::string> Text(uint32_t format);

/// Ends this process's use of the shared clipboard.
void Close();

}  // namespace clipboard
}  // namespace zul
