/*
 * Offers a resizable run of bytes as a handle. Reading goes straight to the shared representation,
 * while GetData and CopyTo first obtain one of their own through OwnRep; SetData and ClearData
 * bind the handle to a new block. SetSize differs: it resizes the representation in place, for the
 * other handles that share it too.
 */
#include <cstring>
#include <functional>
#include <limits>

#include <zul/foundation/CZulException.h>
#include <zul/foundation/CZulMemoryBlock.h>

#include "foundation/CZulListRep.h"
#include "foundation/CZulMemoryBlockRep.h"
#include "foundation/Crc32.h"

using namespace zul;

namespace {

bool Contains(std::string_view bytes, const void* address) {
  // The library comparisons order pointers into unrelated arrays as well, which the built-in
  // operators do not promise. The end itself counts as outside.
  return std::less_equal<const void*>()(bytes.begin(), address) && std::less<const void*>()(address, bytes.end());
}

}  // namespace

CZulMemoryBlock::CZulMemoryBlock() : CZulHandle(new CZulMemoryBlockRep) {}

CZulMemoryBlock::CZulMemoryBlock(uint32_t size) : CZulMemoryBlock() { SetSize(size); }

CZulMemoryBlock::CZulMemoryBlock(const void* data, uint32_t size)
    : CZulHandle(new CZulMemoryBlockRep({static_cast<const char*>(data), size})) {}

CZulMemoryBlock::CZulMemoryBlock(CZulMemoryBlockRep* rep) : CZulHandle(rep) {}

std::string_view CZulMemoryBlock::View() const {
  return IsNull() ? std::string_view() : RepAs<CZulMemoryBlockRep>()->View();
}

void* CZulMemoryBlock::GetData() { return IsNull() ? nullptr : OwnRep().ChangeData(); }

void CZulMemoryBlock::SetData(const void* data, uint32_t size) { Rebind(CZulMemoryBlock(data, size)); }

void CZulMemoryBlock::ClearData() { Rebind(CZulMemoryBlock()); }

void CZulMemoryBlock::SetSize(uint32_t size) {
  // A null handle has nothing to resize, so it gets an empty block first.
  if (IsNull()) ClearData();
  RepAs<CZulMemoryBlockRep>()->SetSize(size);
}

void CZulMemoryBlock::CopyTo(uint32_t offset, const void* data, uint32_t count) {
  // Tests before adding, as the sum could wrap: at offset 4294967290 a count of 5 still passes and
  // 6 raises.
  if (count > std::numeric_limits<uint32_t>::max() - offset) throw CZulException(Error::SharedHeapExhausted);
  // A second reference keeps a source within this block in place, while this handle moves on to a copy.
  const CZulHandle source(Contains(View(), data) ? RepAs() : nullptr);
  CZulMemoryBlockRep& rep = OwnRep();
  // Writing 4 bytes at offset 8 of a 10-byte block makes it 12 long. If the offset lies beyond the
  // old end, SetSize fills the gap with zeros.
  if (offset + count > rep.View().size()) rep.SetSize(offset + count);
  if (count > 0) std::memcpy(rep.ChangeData() + offset, data, count);
}

uint32_t CZulMemoryBlock::CopyFrom(void* buffer, uint32_t offset, uint32_t count) const {
  const std::string_view bytes = View();
  // The offset is tested first because copy raises when it lies past the end. Near the end fewer
  // bytes move: offset 8 of 10 with a count of 5 yields 2.
  return offset < bytes.size() ? static_cast<uint32_t>(bytes.copy(static_cast<char*>(buffer), count, offset)) : 0;
}

uint32_t CZulMemoryBlock::GetCRC() const { return IsNull() ? 0 : RepAs<CZulMemoryBlockRep>()->GetCRC(); }

uint32_t CZulMemoryBlock::Update_CRC(uint32_t crc, const char* data, size_t count) { return Crc32({data, count}, crc); }

bool CZulMemoryBlock::operator==(const CZulMemoryBlock& other) const {
  // Two null handles are equal, but a null handle differs from an empty block.
  return RepAs() == other.RepAs() || (!IsNull() && !other.IsNull() && View() == other.View());
}

bool CZulMemoryBlock::CanHold(const CZulRep& rep) const {
  return rep.GetClassInfo() == &CZulMemoryBlockRep::kClassInfo;
}

CZulMemoryBlockRep& CZulMemoryBlock::OwnRep() {
  if (IsNull()) ClearData();
  return *OwnRepAs<CZulMemoryBlockRep>();
}

template <>
const CZulClassInfo CZulListRep<CZulMemoryBlock>::kClassInfo = Register("CZulListRep_CZulMemoryBlock");
template class CZulList<CZulMemoryBlock>;
