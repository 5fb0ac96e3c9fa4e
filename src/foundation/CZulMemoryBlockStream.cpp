/*
 * Reads or writes a memory block at one advancing position. Writing enlarges the block in padded
 * steps, so that small writes seldom resize it, and m_EndMark remembers the padded end. GetBlock
 * trims the block to what was written or, when reading, returns a copy of what was consumed.
 */
#include <algorithm>
#include <limits>
#include <optional>

#include <zul/foundation/CZulException.h>
#include <zul/foundation/CZulMemoryBlockStream.h>

#include "foundation/CZulStreamRep.h"

using namespace zul;

class CZulMemoryBlockStreamRep final : public CZulRep, public CZulStreamRep {
 public:
  CZulMemoryBlockStreamRep(CZulMemoryBlock& block, Direction direction) : CZulStreamRep(direction), m_Block(block) {}
  explicit CZulMemoryBlockStreamRep(const CZulMemoryBlock& block)
      : CZulStreamRep(In), m_Copy(block), m_Block(*m_Copy) {}

  ~CZulMemoryBlockStreamRep() override {
    try {
      // GetBlock may have trimmed the block without lowering the end mark; this restores the
      // padding.
      if (IsWritable() && m_Block.GetSize() < m_EndMark) m_Block.SetSize(m_EndMark);
    } catch (const CZulException&) {
      // The heap is full, and only padding is missing.
    }
  }

  bool Initialize() override { return InitializeStored(); }
  void Dump(CZulDump& /*dump*/) const override {}

  CZulMemoryBlock GetBlock() {
    if (!IsWritable()) return {m_Block.View().data(), std::min(m_Position, m_Block.GetSize())};
    if (m_Block.GetSize() != m_Position) Resize(m_Position);
    return m_Block;
  }

 private:
  static constexpr uint32_t kPadding = 1024;
  // The largest multiple of 1024 in 32 bits, 4294966272, so that rounding up an end within it
  // cannot overflow.
  static constexpr uint32_t kMaxSize = std::numeric_limits<uint32_t>::max() / kPadding * kPadding;

  size_t ReadBytes(void* buffer, size_t count) override {
    const auto wanted = static_cast<uint32_t>(std::min<size_t>(count, m_EndMark - m_Position));
    const uint32_t moved = m_Block.CopyFrom(buffer, m_Position, wanted);
    m_Position += moved;
    return moved;
  }

  size_t WriteBytes(const void* data, size_t count) override {
    // A write beyond the limit is refused whole, and nothing moves.
    if (count > kMaxSize - m_Position) return 0;
    const auto end = static_cast<uint32_t>(m_Position + count);
    if (end > m_EndMark) {
      // An end of 1500 becomes 2048, and an end of exactly 2048 stays.
      const uint32_t padded = (end + kPadding - 1) / kPadding * kPadding;
      Resize(padded);
      m_EndMark = padded;
    }
    m_Block.CopyTo(m_Position, data, end - m_Position);
    m_Position = end;
    return count;
  }

  /// Leaves alone the other handles that share the block.
  void Resize(uint32_t size) {
    // Called for its effect, not its result: it gives this handle a representation of its own,
    // which SetSize would not do.
    m_Block.GetData();
    m_Block.SetSize(size);
  }

  // Must stay declared before m_Block, which refers to it when reading from a const block;
  // m_EndMark in turn needs m_Block. The copy keeps the bytes alive for the stream.
  std::optional<CZulMemoryBlock> m_Copy;
  CZulMemoryBlock& m_Block;
  uint32_t m_EndMark = m_Block.GetSize();
  uint32_t m_Position = 0;
};

template class CZulStreamHandleTemplate<CZulHandle, CZulMemoryBlockStreamRep>;

CZulMemoryBlockStream::CZulMemoryBlockStream(CZulMemoryBlock& block, Direction direction)
    : CZulStreamHandleTemplate(new CZulMemoryBlockStreamRep(block, direction)) {
  Initialize();
}

CZulMemoryBlockStream::CZulMemoryBlockStream(const CZulMemoryBlock& block)
    : CZulStreamHandleTemplate(new CZulMemoryBlockStreamRep(block)) {
  Initialize();
}

CZulMemoryBlock CZulMemoryBlockStream::GetBlock() const { return RepAs<CZulMemoryBlockStreamRep>()->GetBlock(); }
