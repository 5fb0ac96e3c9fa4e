#pragma once

#include <cstdint>

#include <zul/directory/CZulACL.h>
#include <zul/objects/CZulBlob.h>

#include "foundation/CZulRepT.h"
#include "values/CZulOIDRepT.h"
#include "values/OIDAccessor.h"

/// What every kind of blob caches of its description in the shared heap. The list travels after `m_Local`.
class CZulBlobRep : public CZulRepT<CZulBlobRep, CZulDataRep> {
 public:
  static constexpr const char* kClassName = "CZulBlobRep";

  CZulBlobRep();
  CZulBlobRep(const CZulBlobRep& other);
  ~CZulBlobRep() override;

  void Fields(auto& wire) { wire(m_Size, m_CRC, m_LastModifier, m_Local, m_ACL, m_Temporary); }
  int get_size() const override;

  CZulACL m_ACL;
  uint32_t m_Size = 0;
  uint32_t m_CRC = 0;
  /// The DID of a user on the blob's own server.
  zul::DID m_LastModifier = 0;
  /// Whether the blob belonged to the local server of the process that stored it last.
  uint8_t m_Local = 1;
  /// The blob lives in this process alone: nothing about it is ever sent.
  bool m_Temporary = false;
};

/// The shared identifier of a blob. Each kind derives from it, as
///
///     class CZulMemoryBlobOIDRep final
///         : public CZulOIDRepT<CZulMemoryBlobOIDRep, CZulMemoryBlobRep, CZulBlobOIDRep>
///
/// and claims its scope with an OIDKind. The description is fetched from the blob's server on first use, unless the
/// blob is temporary: then it is its own and is never dropped.
class CZulBlobOIDRep : public CZulOIDRep {
 public:
  using CZulOIDRep::CZulOIDRep;
  CZulBlobOIDRep() = default;

  /// False while no description is cached.
  bool IsTemporary() const;
  /// A temporary blob is valid without a DID.
  bool IsValid() override;
  /// A temporary blob keeps its description.
  void Collapse() override;

  /// Raises NoReadAccess unless the effective user may read the blob.
  virtual uint32_t GetSize();
  /// The next block of contents to be stored, from `offset` on; false when none is left. `size` asks for at most that
  /// much, 0 for as much as suits, and gives what `data` points to, which stays valid until the next call.
  virtual bool ReadBlock(uint32_t offset, const void*& data, uint32_t& size) = 0;
  /// Takes a block of contents read back from the database. False when `offset` and `size` do not fit in 32 bits.
  virtual bool WriteBlock(uint32_t offset, const void* data, uint32_t size) = 0;

  void Dump(CZulDump& dump) const override;

 protected:
  CZulBlobOIDRep(const CZulBlobOIDRep& other) = default;

  /// Asks the blob's server for the description; Load calls it under the write lock, and drops what a failure leaves.
  void FetchDescription();
  /// Raises NoReadAccess unless the effective user may read objects and `data`'s list lets him read.
  void CheckRead(const CZulBlobRep& data) const;
  /// The kind's own lines of the dump.
  virtual void DumpKind(CZulDump& dump, const CZulBlobRep& data) const;
};

using CZulBlobOIDRepAccessor = zul::PlainAccessor<CZulBlobRep>;
using CZulBlobOIDRepReadAccessor = zul::ReadAccessor<CZulBlobRep>;
using CZulBlobOIDRepWriteAccessor = zul::WriteAccessor<CZulBlobRep>;

namespace zul {

/// Raises NoReadAccess unless the effective user on `lid` may read objects, and `acl` lets him.
void CheckBlobRead(LID lid, const CZulACL& acl);

}  // namespace zul
