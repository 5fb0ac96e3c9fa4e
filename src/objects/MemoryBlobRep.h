#pragma once

#include <cstdint>

#include <zul/foundation/CZulMemoryBlock.h>
#include <zul/objects/CZulMemoryBlob.h>

#include "objects/BlobRep.h"

/// A memory blob's description and contents. While `m_Valid` is false the size and checksum are those stored, but the
/// contents have not been loaded here.
class CZulMemoryBlobRep final : public CZulRepT<CZulMemoryBlobRep, CZulBlobRep> {
 public:
  static constexpr const char* kClassName = "CZulMemoryBlobRep";

  CZulMemoryBlobRep();
  /// The contents are a copy of their own.
  CZulMemoryBlobRep(const CZulMemoryBlobRep& other);
  ~CZulMemoryBlobRep() override;

  void Fields(auto& wire) { wire(m_Valid, m_Contents); }
  int get_size() const override;

  CZulMemoryBlock m_Contents;
  bool m_Valid = false;
};

class CZulMemoryBlobOIDRep final : public CZulOIDRepT<CZulMemoryBlobOIDRep, CZulMemoryBlobRep, CZulBlobOIDRep> {
 public:
  static constexpr const char* kClassName = "CZulMemoryBlobOIDRep";

  using CZulOIDRepT::CZulOIDRepT;
  CZulMemoryBlobOIDRep();
  ~CZulMemoryBlobOIDRep() override;

  /// The whole contents as one block at offset 0, then false. Takes the write lock.
  bool ReadBlock(uint32_t offset, const void*& data, uint32_t& size) override;
  /// Grows the contents to fit; takes no lock, for the fetch that calls it holds the blob's.
  bool WriteBlock(uint32_t offset, const void* data, uint32_t size) override;
  /// After a fetch: cuts the contents to the stored size, and marks them loaded.
  void TrimContents();
  void MarkContentsValid();

  void Delete() override;
  void Undelete() override;

 protected:
  void Fetch() override;
  void DumpKind(CZulDump& dump, const CZulBlobRep& data) const override;
};

using CZulMemoryBlobOIDRepAccessor = zul::PlainAccessor<CZulMemoryBlobRep>;
using CZulMemoryBlobOIDRepReadAccessor = zul::ReadAccessor<CZulMemoryBlobRep>;
using CZulMemoryBlobOIDRepWriteAccessor = zul::WriteAccessor<CZulMemoryBlobRep>;
