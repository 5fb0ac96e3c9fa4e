/*
 * Keeps the bytes of a memory block in the shared heap. SetSize and Grow decide how much storage
 * to ask for, and Reallocate changes pointer and capacity together. ReceiveFrom calls Reallocate
 * itself, to take storage only as bytes arrive.
 */
#include "foundation/CZulMemoryBlockRep.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include <zul/foundation/CZulDump.h>
#include <zul/foundation/CZulException.h>

#include "foundation/Crc32.h"

using namespace zul;

namespace {

/// What a sender may make us reserve before it has delivered anything.
constexpr uint32_t kFirstChunk = 64 * 1024;
constexpr size_t kDumpedBytes = 16;

}  // namespace

CZulMemoryBlockRep::CZulMemoryBlockRep(std::string_view bytes) {
  Reallocate(static_cast<uint32_t>(bytes.size()));
  m_Size = static_cast<uint32_t>(bytes.copy(m_Data, bytes.size()));
}

CZulMemoryBlockRep::~CZulMemoryBlockRep() { CZulSharedHeap::free(m_Data); }

void CZulMemoryBlockRep::SetSize(uint32_t size) {
  // Only a size of zero gives storage back; any other shrinking keeps the capacity for later
  // growth.
  if (size == 0) Reallocate(0);
  if (size > m_Capacity) Grow(size);
  // Fetched after Grow, which may have moved the bytes. Shrinking needs the call as well, since it
  // makes the cached checksum stale.
  char* data = ChangeData();
  if (size > m_Size) std::memset(data + m_Size, 0, size - m_Size);
  m_Size = size;
}

/// Takes half as much again, which makes appending cheap, unless the heap cannot afford that.
void CZulMemoryBlockRep::Grow(uint32_t size) {
  // From a capacity of 1000, a request for 1001 bytes takes 1500 and one for 4000 takes 4000. A
  // sum that wraps at 32 bits ends below the old capacity, so the requested size wins.
  const uint32_t ample = m_Capacity + m_Capacity / 2;
  try {
    Reallocate(std::max(size, ample));
  } catch (const CZulException&) {
    // The exact size has already failed here, so there is nothing smaller to try.
    if (ample <= size) throw;
    Reallocate(size);
  }
}

void CZulMemoryBlockRep::Reallocate(uint32_t capacity) {
  if (capacity == 0) {
    CZulSharedHeap::free(std::exchange(m_Data, nullptr));
  } else {
    m_Data = static_cast<char*>(CZulSharedHeap::realloc(m_Data, capacity));
  }
  m_Capacity = capacity;
}

uint32_t CZulMemoryBlockRep::GetCRC() const {
  int64_t crc = m_CRC.load(std::memory_order_relaxed);
  // Several readers may compute this at once; they store the same value, so relaxed order is
  // enough.
  if (crc == kUnknownCRC) {
    crc = Crc32(View());
    m_CRC.store(crc, std::memory_order_relaxed);
  }
  return static_cast<uint32_t>(crc);
}

int CZulMemoryBlockRep::get_size() const { return CZulSharedRep::get_size() + CZulSharedHeap::get_size(m_Data); }

void CZulMemoryBlockRep::Dump(CZulDump& dump) const {
  const BriefScope scope(dump, "CZulMemoryBlock: Pointer: ");
  dump << hex << reinterpret_cast<uintptr_t>(m_Data) << dec;
  if (scope.WasVerbose()) {
    dump << ",  Size: " << m_Size << ",  Data: ";
  } else {
    dump << " (" << m_Size << "): ";
  }
  dump << '"' << View().substr(0, kDumpedBytes) << (m_Size > kDumpedBytes ? "..." : "") << '"';
}

void CZulMemoryBlockRep::SendTo(CZulStream& stream) const {
  CZulSharedRep::SendTo(stream);
  stream << m_Size;
  stream.WriteAll(m_Data, m_Size);
}

/// The size is not trusted: the storage doubles as the bytes really arrive.
void CZulMemoryBlockRep::ReceiveFrom(CZulStream& stream) {
  CZulSharedRep::ReceiveFrom(stream);
  uint32_t size = 0;
  stream >> size;
  // Frees the old bytes and forgets their checksum, which the loop below does not touch.
  SetSize(0);
  while (m_Size < size) {
    // For 200000 bytes the chunks are 65536, 65536 and 68928.
    const uint32_t chunk = std::min(size - m_Size, std::max(m_Size, kFirstChunk));
    Reallocate(m_Size + chunk);
    stream.ReadAll(m_Data + m_Size, chunk);
    // Counted only after the read, so that m_Size never covers bytes that failed to arrive.
    m_Size += chunk;
  }
}
