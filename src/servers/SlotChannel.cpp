/*
 * Places a channel in a named heap slot and ties each access to closing that slot.
 */
#include "servers/SlotChannel.h"

namespace zul {
namespace {

SlotChannel* ChannelIn(void* slot) { return slot ? static_cast<SlotChannel*>(CZulSharedHeap::GetSlot(slot)) : nullptr; }

}  // namespace

ChannelAccess::ChannelAccess(void* slot) : m_Slot(slot), m_Channel(ChannelIn(slot)) {}

ChannelAccess ChannelAccess::Create(const std::string& name) {
  auto channel = std::make_unique<SlotChannel>();
  void* slot = CZulSharedHeap::CreateSlot(name.c_str(), /*lock=*/false);
  CZulSharedHeap::SetSlot(slot, channel.release());
  return ChannelAccess(slot);
}

ChannelAccess ChannelAccess::Open(const std::string& name) {
  return ChannelAccess(CZulSharedHeap::OpenSlot(name.c_str(), /*lock=*/false));
}

void ChannelAccess::Closer::operator()(void* slot) const {
  // Read before CloseSlot, after which the slot may be gone. Only the access that brings the count
  // to zero deletes the channel.
  SlotChannel* channel = ChannelIn(slot);
  if (CZulSharedHeap::CloseSlot(slot) == 0) delete channel;
}

}  // namespace zul
