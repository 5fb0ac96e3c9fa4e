#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <zul/foundation/CZulHandle.h>
#include <zul/foundation/CZulList.h>

class CZulMemoryBlockRep;

/// Bytes in the shared heap, copied on write. A null block, as a stream may deliver one, reads as empty, and its first
/// change gives it a representation.
class CZulMemoryBlock : public CZulHandle {
 public:
  CZulMemoryBlock();
  /// So many zeros.
  explicit CZulMemoryBlock(uint32_t size);
  CZulMemoryBlock(const void* data, uint32_t size);
  explicit CZulMemoryBlock(CZulMemoryBlockRep* rep);

  std::string_view View() const;
  uint32_t GetSize() const { return static_cast<uint32_t>(View().size()); }
  /// Null when the block is empty.
  const void* GetData() const { return View().data(); }
  /// For changing the bytes; good until the block is copied, resized or asked for its CRC.
  void* GetData();
  operator const void*() const { return GetData(); }
  operator void*() { return GetData(); }

  void SetData(const void* data, uint32_t size);
  void ClearData();
  /// Added bytes are zero. Unlike every other change this one does not copy: all who share the block see the new size.
  void SetSize(uint32_t size);
  /// Copies into the block, which grows as needed.
  void CopyTo(uint32_t offset, const void* data, uint32_t count);
  /// Copies out of the block as many of the bytes as it has, and returns their number.
  uint32_t CopyFrom(void* buffer, uint32_t offset, uint32_t count) const;

  uint32_t GetCRC() const;
  /// Continues a CRC-32 that began at 0: polynomial 0x04C11DB7, most significant bit first, no final complement.
  static uint32_t Update_CRC(uint32_t crc, const char* data, size_t count);

  /// Compares the bytes. A null block equals only another null block.
  bool operator==(const CZulMemoryBlock& other) const;

 protected:
  bool CanHold(const CZulRep& rep) const override;

 private:
  CZulMemoryBlockRep& OwnRep();
};

extern template class CZulList<CZulMemoryBlock>;
