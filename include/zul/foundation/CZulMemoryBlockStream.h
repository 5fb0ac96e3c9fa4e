#pragma once

#include <zul/foundation/CZulMemoryBlock.h>
#include <zul/foundation/CZulStreamHandleTemplate.h>

class CZulMemoryBlockStreamRep;
extern template class CZulStreamHandleTemplate<CZulHandle, CZulMemoryBlockStreamRep>;

/// One pass over a memory block, from its first byte. The constructors write or read the stream header.
class CZulMemoryBlockStream : public CZulStreamHandleTemplate<CZulHandle, CZulMemoryBlockStreamRep> {
 public:
  /// Works on the very handle `block`, which must outlive the stream. Writing overwrites what the block holds, and
  /// extends it with zeros to a multiple of 1,024 bytes.
  CZulMemoryBlockStream(CZulMemoryBlock& block, Direction direction);
  /// Reads from a copy of `block`.
  explicit CZulMemoryBlockStream(const CZulMemoryBlock& block);

  /// The bytes before the position. A stream that writes cuts its block to them and shares it with the result, so both
  /// get their padding back when the stream goes.
  CZulMemoryBlock GetBlock() const;
};
