/*
 * Declares the shared representation of a memory block: its bytes and a checksum that is computed
 * on demand and kept until the bytes change. Code that writes must get its pointer from
 * ChangeData, which forgets the checksum.
 */
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

#include "foundation/CZulRepT.h"

class CZulMemoryBlockRep : public CZulRepT<CZulMemoryBlockRep> {
 public:
  static constexpr const char* kClassName = "CZulMemoryBlockRep";

  CZulMemoryBlockRep() = default;
  explicit CZulMemoryBlockRep(std::string_view bytes);
  // Copies the contents alone: spare capacity and the cached checksum stay behind.
  CZulMemoryBlockRep(const CZulMemoryBlockRep& other) : CZulMemoryBlockRep(other.View()) {}
  ~CZulMemoryBlockRep() override;

  std::string_view View() const { return {m_Data, m_Size}; }
  char* ChangeData() {
    m_CRC.store(kUnknownCRC, std::memory_order_relaxed);
    return m_Data;
  }
  void SetSize(uint32_t size);
  uint32_t GetCRC() const;

  int get_size() const override;
  void Dump(CZulDump& dump) const override;
  void SendTo(CZulStream& stream) const override;
  void ReceiveFrom(CZulStream& stream) override;

 private:
  // Lies outside the 32-bit range, so every checksum, zero included, can be cached.
  static constexpr int64_t kUnknownCRC = -1;

  void Reallocate(uint32_t capacity);
  void Grow(uint32_t size);

  char* m_Data = nullptr;
  uint32_t m_Size = 0;
  uint32_t m_Capacity = 0;
  /// Atomic, because readers who share the block fill it in.
  mutable std::atomic<int64_t> m_CRC = kUnknownCRC;
};
