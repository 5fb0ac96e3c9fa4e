#pragma once

#include <cstdint>
#include <string>

#include <zul/foundation/CZulString.h>
#include <zul/objects/CZulFileBlob.h>
#include <zul/values/CZulDateTime.h>

#include "objects/BlobRep.h"

/// A file blob's description. Its fields travel after those of every blob, the name last.
class CZulFileBlobRep final : public CZulRepT<CZulFileBlobRep, CZulBlobRep> {
 public:
  static constexpr const char* kClassName = "CZulFileBlobRep";
  /// Four question marks: a file type or creator that is not known.
  static constexpr uint32_t kUnknownCode = 0x3F3F3F3F;
  /// The attributes of a blob whose file has not been read.
  static constexpr uint32_t kNoAttributes = 0x80000000;
  /// The most characters of a name that are kept.
  static constexpr int kMaxFileName = 254;
  /// The name as it is kept: cut to kMaxFileName characters, never inside one.
  static CZulString KeptName(const CZulString& name);

  CZulFileBlobRep();
  CZulFileBlobRep(const CZulFileBlobRep& other);
  ~CZulFileBlobRep() override;

  void Fields(auto& wire) {
    wire(m_Size2, m_CRC2, m_FileType, m_Creator, m_Attributes, m_CreateTime, m_LastModifiedTime, m_LastAccessTime,
         m_FileName);
  }
  int get_size() const override;

  CZulString m_FileName;
  /// The resource fork's.
  uint32_t m_Size2 = 0;
  uint32_t m_CRC2 = 0;
  uint32_t m_FileType = kUnknownCode;
  uint32_t m_Creator = kUnknownCode;
  uint32_t m_Attributes = kNoAttributes;
  CZulDateTime m_CreateTime;
  CZulDateTime m_LastModifiedTime;
  CZulDateTime m_LastAccessTime;
};

/// The shared identifier of a file blob. Besides the description it names two files of this machine: the one that
/// holds a temporary blob's contents, and the copy that a deleted blob keeps for undeleting. Their names are part of
/// the stream form, but what a stream says of them is never believed: a peer has no business naming our files.
class CZulFileBlobOIDRep final : public CZulOIDRepT<CZulFileBlobOIDRep, CZulFileBlobRep, CZulBlobOIDRep> {
 public:
  static constexpr const char* kClassName = "CZulFileBlobOIDRep";

  using CZulOIDRepT::CZulOIDRepT;
  CZulFileBlobOIDRep();
  /// A temporary copy: its own description, the same DID, no files of its own and no place among the shared
  /// identifiers.
  CZulFileBlobOIDRep(const CZulFileBlobOIDRep& other);
  /// Removes the file of a temporary blob and the copy of a deleted one.
  ~CZulFileBlobOIDRep() override;

  /// Blocks of the local contents file, read through a buffer of the calling thread.
  bool ReadBlock(uint32_t offset, const void*& data, uint32_t& size) override;
  /// Writes into the local contents file, which it makes when there is none.
  bool WriteBlock(uint32_t offset, const void* data, uint32_t size) override;

  /// Empty when there is none. Read and changed under the write lock.
  std::string TemporaryDataFile() const { return m_TemporaryDataFile.ToUtf8(); }
  void SetTemporaryDataFile(const std::string& path) { m_TemporaryDataFile = CZulString(path); }
  std::string SavedDataFile() const { return m_SavedDataFile.ToUtf8(); }
  void SetSavedDataFile(const std::string& path) { m_SavedDataFile = CZulString(path); }

  void Delete() override;
  void Undelete() override;

  /// Gives `copy` the contents of `file`, which holds those of `original`, and the name, attributes and times of
  /// `original`: a copy is of the same document.
  static void TakeCopy(const CZulFileBlob& copy, const CZulString& file, const CZulFileBlob& original);

  int get_size() const override;
  void SendTo(CZulStream& stream) const override;
  void ReceiveFrom(CZulStream& stream) override;

 protected:
  void Fetch() override;
  void DumpKind(CZulDump& dump, const CZulBlobRep& data) const override;

 private:
  CZulString m_SavedDataFile;
  CZulString m_TemporaryDataFile;
};

using CZulFileBlobOIDRepAccessor = zul::PlainAccessor<CZulFileBlobRep>;
using CZulFileBlobOIDRepReadAccessor = zul::ReadAccessor<CZulFileBlobRep>;
using CZulFileBlobOIDRepWriteAccessor = zul::WriteAccessor<CZulFileBlobRep>;
