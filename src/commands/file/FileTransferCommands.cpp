/*
 * Moves files to and from other servers in blocks, with four commands that act on one transfer
 * file each and an uploader and a downloader that drive them from the far end. An upload creates
 * the remote file, writes it from front to back and publishes its name only after the last block;
 * a download asks for blocks until one carries the end mark. The commands keep nothing open
 * between calls: each names its file and offset afresh, so the position lives in the driving loop
 * alone. When a transfer fails halfway, the driver removes the partial copy and passes the failure
 * on.
 */
#include "commands/file/FileTransferCommands.h"

#include <array>
#include <limits>

#include <zul/foundation/CZulDump.h>
#include <zul/servers/CZulConnection.h>

#include "platform/File.h"
#include "platform/TransferFiles.h"

using namespace zul;

namespace {

// Has to be called inside WithFileErrors, as the three commands that take a name do, so that a
// refusal thrown as std::system_error leaves the command as a CZulOSException.
std::string TransferPath(const CZulString& name) { return CheckTransferFile(name.ToUtf8()); }

/// The straight connection to a remote server that is on line; none for this server or one that is off line.
CZulConnection RemoteConnection(const CZulServer& server) {
  if (server == CZulServer::NoServer || server.GetServerLID() == CZulServer::GetLocalLID() || server.OffLine()) {
    return CZulConnection::NoConnection;
  }
  CZulConnection connection = CZulConnection::GetStraightConnection(server.GetServerLID());
  // A final connection counts as none, so callers need to compare with NoConnection only.
  return connection.IsFinalConnection() ? CZulConnection::NoConnection : connection;
}

}  // namespace

void CZulCreateFileCmdRep::Execute() {
  m_FileName = WithFileErrors([] { return CZulString(MakeTempFileName()); });
}

void CZulCreateFileCmdRep::DumpFields(CZulDump& dump) const { dump << "Temp file name:" << m_FileName << endl; }

void CZulReadFileBlockCmdRep::Execute() {
  WithFileErrors([&] {
    const File file(TransferPath(m_FileName), File::Mode::Read);
    CZulMemoryBlock block(kTransferBlockSize);
    const size_t count = file.ReadAt(m_Offset, block.GetData(), kTransferBlockSize);
    block.SetSize(static_cast<uint32_t>(count));
    m_Block = block;
    // In a file of 40000 bytes, offset 0 yields 32768 bytes and no end; offset 32768 yields 7232,
    // the sum is 40000 and the end is set. The sum is in 64 bits because an offset near 4 GiB
    // would wrap in 32.
    m_End = uint64_t{m_Offset} + count >= file.Size();
  });
}

void CZulReadFileBlockCmdRep::DumpFields(CZulDump& dump) const {
  dump << "File name:" << m_FileName << endl << "postion to read from:" << m_Offset << endl;
}

void CZulWriteFileBlockCmdRep::Execute() {
  WithFileErrors([&] {
    const std::string path = TransferPath(m_FileName);
    if (m_Block.GetSize() > kTransferBlockSize) {
      throw std::system_error(std::make_error_code(std::errc::message_size), "cannot write a block this long");
    }
    // No blob takes more, so no transfer needs more: a file cannot be made to fill the disk from afar.
    if (uint64_t{m_Offset} + m_Block.GetSize() > CZulServer::LocalServer.GetMaxBlobSize()) {
      // The 64-bit sum keeps a high offset from wrapping round to a small one and passing. A block
      // that ends exactly at the limit is still accepted.
      throw CZulException(Error::BlobTooLarge);
    }
    // Opened before the test for an empty block, so that a block without bytes still fails when
    // the file cannot be opened.
    File file(path, File::Mode::Update);
    if (m_Block.GetSize() != 0) file.WriteAt(m_Offset, m_Block.GetData(), m_Block.GetSize());
  });
}

void CZulWriteFileBlockCmdRep::DumpFields(CZulDump& dump) const {
  dump << "File name:" << m_FileName << endl << "position to write at:" << m_Offset << endl;
}

void CZulDeleteFileCmdRep::Execute() {
  WithFileErrors([&] { RemoveFile(TransferPath(m_FileName)); });
}

void CZulDeleteFileCmdRep::DumpFields(CZulDump& dump) const { dump << "File name:" << m_FileName << endl; }

CZulFileUploader::CZulFileUploader(const CZulServer& server, const CZulString& localFile)
    : m_Server(server), m_LocalFile(localFile) {}

bool CZulFileUploader::Upload() {
  const CZulConnection connection = RemoteConnection(m_Server);
  if (connection == CZulConnection::NoConnection) return false;
  // Opened before anything is created remotely, so a local file that cannot be read leaves nothing
  // to remove there.
  File local = WithFileErrors([&] { return File(m_LocalFile.ToUtf8(), File::Mode::Read); });
  CZulString remote;
  try {
    CZulCreateFileCmd create;
    connection.Execute(create);
    remote = create->GetFileName();
    const uint64_t size = WithFileErrors([&] { return local.Size(); });
    // Offsets travel in 32 bits. The handler below also removes the file just created when this is
    // raised.
    if (size > std::numeric_limits<uint32_t>::max()) throw CZulException(Error::BlobTooLarge);
    std::array<char, kTransferBlockSize> buffer{};
    uint32_t offset = 0;
    // One block goes also for an empty file.
    do {
      const size_t count = WithFileErrors([&] { return local.Read(buffer.data(), buffer.size()); });
      connection.Execute(
          CZulWriteFileBlockCmd(remote, offset, CZulMemoryBlock(buffer.data(), static_cast<uint32_t>(count))));
      offset += static_cast<uint32_t>(count);
      // An empty file, or one cut short during the upload, reads 0 bytes; without this exit the
      // offset would stand still below the size and the loop would not end.
      if (count == 0) break;
    } while (offset < size);
  } catch (const CZulException&) {
    if (!remote.empty()) {
      try {
        connection.Execute(CZulDeleteFileCmd(remote));
      } catch (const CZulException&) {
        // The failure of the upload is the one to report.
      }
    }
    throw;
  }
  m_RemoteFile = remote;
  return true;
}

CZulFileDownloader::CZulFileDownloader(const CZulServer& server, const CZulString& localFile,
                                       const CZulString& remoteFile)
    : m_Server(server), m_LocalFile(localFile), m_RemoteFile(remoteFile) {}

bool CZulFileDownloader::Download() {
  if (m_RemoteFile.empty()) return false;
  const CZulConnection connection = RemoteConnection(m_Server);
  if (connection == CZulConnection::NoConnection) return false;
  const std::string path = m_LocalFile.ToUtf8();
  try {
    File local = WithFileErrors([&] { return File(path, File::Mode::Overwrite); });
    uint64_t offset = 0;
    for (bool end = false; !end;) {
      // Offsets are counted in 64 bits and checked before they are narrowed: after 131072 full
      // blocks the next would start at 4294967296, which no request can carry.
      if (offset > std::numeric_limits<uint32_t>::max()) throw CZulException(Error::BlobTooLarge);
      CZulReadFileBlockCmd read(m_RemoteFile, static_cast<uint32_t>(offset));
      connection.Execute(read);
      const CZulMemoryBlock block = read->GetBlock();
      WithFileErrors([&] { local.Write(block.GetData(), block.GetSize()); });
      offset += block.GetSize();
      // An empty block ends the loop even without the end mark, since the same offset would
      // otherwise be asked for again.
      end = read->GetEnd() || block.GetSize() == 0;
    }
    // Closed explicitly within the try, so that an error showing up only now still fails the
    // download and removes the file.
    WithFileErrors([&] { local.Close(); });
  } catch (const CZulException&) {
    try {
      RemoveFile(path);
    } catch (const std::system_error&) {
      // Nothing more can be done about a file that cannot be removed.
    }
    throw;
  }
  return true;
}

FileCRC zul::ComputeFileCRC(const std::string& path, uint32_t start) {
  return WithFileErrors([&] {
    File file(path, File::Mode::Read);
    if (file.Size() > std::numeric_limits<uint32_t>::max()) throw CZulException(Error::BlobTooLarge);
    // Starting from an earlier result chains files into one CRC; an empty file returns `start`
    // unchanged with size 0.
    FileCRC result{.crc = start};
    std::array<char, kTransferBlockSize> block{};
    while (const size_t count = file.Read(block.data(), block.size())) {
      result.crc = CZulMemoryBlock::Update_CRC(result.crc, block.data(), count);
      result.size += static_cast<uint32_t>(count);
    }
    return result;
  });
}
