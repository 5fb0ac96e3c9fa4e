#include "objects/FileBlobRep.h"

#include <limits>
#include <vector>

#include <zul/foundation/CZulDump.h>
#include <zul/foundation/CZulOSException.h>

#include "commands/file/FileTransferCommands.h"
#include "foundation/Text.h"
#include "platform/File.h"
#include "platform/TransferFiles.h"

using namespace zul;

namespace {

constexpr uint32_t kDefaultBlock = 16384;

const OIDKind kFileBlobs = OIDKind::Of<CZulFileBlobOIDRep>({Scope::FileBlob}, &CZulBlob::Verify);

void RemoveQuietly(const std::string& path) {
  if (path.empty()) return;
  try {
    RemoveFile(path);
  } catch (const std::system_error&) {
    // A file that cannot be removed now harms nobody: its name cannot be guessed.
  }
}

}  // namespace

CZulFileBlobRep::CZulFileBlobRep() = default;

CZulFileBlobRep::CZulFileBlobRep(const CZulFileBlobRep& other)
    : CZulRepT(other),
      m_FileName(other.m_FileName),
      m_Size2(other.m_Size2),
      m_CRC2(other.m_CRC2),
      m_FileType(other.m_FileType),
      m_Creator(other.m_Creator),
      m_Attributes(other.m_Attributes),
      m_CreateTime(other.m_CreateTime),
      m_LastModifiedTime(other.m_LastModifiedTime),
      m_LastAccessTime(other.m_LastAccessTime) {}

CZulFileBlobRep::~CZulFileBlobRep() = default;

CZulString CZulFileBlobRep::KeptName(const CZulString& name) {
  return CZulString(CutToCharacters(name.View(), kMaxFileName));
}

int CZulFileBlobRep::get_size() const { return CZulBlobRep::get_size() + m_FileName.get_size(); }

CZulFileBlobOIDRep::CZulFileBlobOIDRep() = default;

CZulFileBlobOIDRep::CZulFileBlobOIDRep(const CZulFileBlobOIDRep& other) : CZulOIDRepT(other) {}

CZulFileBlobOIDRep::~CZulFileBlobOIDRep() {
  // Nothing can undelete the blob once its identifier has gone.
  RemoveQuietly(SavedDataFile());
  if (IsTemporary()) RemoveQuietly(TemporaryDataFile());
}

bool CZulFileBlobOIDRep::ReadBlock(uint32_t offset, const void*& data, uint32_t& size) {
  thread_local std::vector<char> buffer;
  buffer.resize(size == 0 ? kDefaultBlock : size);
  const size_t count = WithFileErrors([&] {
    const File file(TemporaryDataFile(), File::Mode::Read);
    return file.ReadAt(offset, buffer.data(), buffer.size());
  });
  data = buffer.data();
  size = static_cast<uint32_t>(count);
  return count != 0;
}

bool CZulFileBlobOIDRep::WriteBlock(uint32_t offset, const void* data, uint32_t size) {
  if (uint64_t{offset} + size > std::numeric_limits<uint32_t>::max()) return false;
  WithFileErrors([&] {
    if (m_TemporaryDataFile.empty()) SetTemporaryDataFile(MakeTempFileName());
    File(TemporaryDataFile(), File::Mode::Update).WriteAt(offset, data, size);
  });
  return true;
}

void CZulFileBlobOIDRep::Delete() { CZulFileBlob(this).DeleteBlob(/*checkRights=*/true); }

void CZulFileBlobOIDRep::Undelete() { CZulFileBlob(this).UndeleteBlob(/*checkRights=*/true); }

void CZulFileBlobOIDRep::TakeCopy(const CZulFileBlob& copy, const CZulString& file, const CZulFileBlob& original) {
  copy.TakeFile(file, original.GetFileName(), &original);
}

int CZulFileBlobOIDRep::get_size() const {
  return CZulBlobOIDRep::get_size() + m_SavedDataFile.get_size() + m_TemporaryDataFile.get_size();
}

void CZulFileBlobOIDRep::SendTo(CZulStream& stream) const {
  CZulBlobOIDRep::SendTo(stream);
  stream << m_SavedDataFile << m_TemporaryDataFile;
}

void CZulFileBlobOIDRep::ReceiveFrom(CZulStream& stream) {
  CZulBlobOIDRep::ReceiveFrom(stream);
  // The shared representation is the one place that names these files; whatever a stream says of them is dropped.
  CZulString saved;
  CZulString temporary;
  stream >> saved >> temporary;
}

void CZulFileBlobOIDRep::Fetch() { FetchDescription(); }

void CZulFileBlobOIDRep::DumpKind(CZulDump& dump, const CZulBlobRep& data) const {
  if (const auto* file = dynamic_cast<const CZulFileBlobRep*>(&data)) {
    dump << "FileName       :" << file->m_FileName << endl;
    dump << "Size2          :" << file->m_Size2 << endl;
    dump << "CRC2           :" << file->m_CRC2 << endl;
    dump << "Attributes     :" << file->m_Attributes << endl;
  }
  dump << "SavedDataFile  :" << m_SavedDataFile << endl;
  dump << "TemporaryFile  :" << m_TemporaryDataFile << endl;
}
