#pragma once

#include <cstdint>
#include <string>
#include <system_error>

#include <zul/foundation/CZulMemoryBlock.h>
#include <zul/foundation/CZulOSException.h>
#include <zul/foundation/CZulString.h>
#include <zul/servers/CZulServer.h>

#include "commands/CZulCmdRepT.h"

// Moving a file between this machine and another server. The four commands act on the server that executes them, and
// only on files directly in its transfer directory: any other name, a link or a directory raises OperatingSystem
// (EACCES) and touches nothing. Every file error is an OperatingSystem exception with its errno.

namespace zul {

/// No transfer command carries more than this.
constexpr uint32_t kTransferBlockSize = 32768;

}  // namespace zul

/// Creates an empty transfer file with a name that cannot be guessed, and replies with its full path.
class CZulCreateFileCmdRep final : public CZulCmdRepT<CZulCreateFileCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulCreateFileCmdRep", .fromPeers = true, .inProcess = true};

  const CZulString& GetFileName() const { return m_FileName; }

  void Reply(auto& wire) { wire(m_FileName); }

  void Execute() override;
  void DumpFields(CZulDump& dump) const override;

 private:
  CZulString m_FileName;
};
using CZulCreateFileCmd = CZulCmdT<CZulCreateFileCmdRep>;

/// Reads up to one block of a transfer file at an offset. End says that the block reaches the end of the file.
class CZulReadFileBlockCmdRep final : public CZulCmdRepT<CZulReadFileBlockCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulReadFileBlockCmdRep", .fromPeers = true, .inProcess = true};

  CZulReadFileBlockCmdRep() = default;
  CZulReadFileBlockCmdRep(const CZulString& fileName, uint32_t offset) : m_FileName(fileName), m_Offset(offset) {}

  CZulMemoryBlock GetBlock() const { return m_Block; }
  bool GetEnd() const { return m_End; }

  void Request(auto& wire) { wire(m_FileName, m_Offset); }
  void Reply(auto& wire) { wire(m_Block, m_End); }

  void Execute() override;
  void DumpFields(CZulDump& dump) const override;

 private:
  CZulString m_FileName;
  uint32_t m_Offset = 0;
  CZulMemoryBlock m_Block;
  bool m_End = false;
};
using CZulReadFileBlockCmd = CZulCmdT<CZulReadFileBlockCmdRep>;

/// Writes a block of at most kTransferBlockSize bytes into an existing transfer file at an offset. A block that would
/// reach past the server's largest blob raises BlobTooLarge and writes nothing.
class CZulWriteFileBlockCmdRep final : public CZulCmdRepT<CZulWriteFileBlockCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulWriteFileBlockCmdRep", .fromPeers = true, .inProcess = true};

  CZulWriteFileBlockCmdRep() = default;
  CZulWriteFileBlockCmdRep(const CZulString& fileName, uint32_t offset, const CZulMemoryBlock& block)
      : m_FileName(fileName), m_Offset(offset), m_Block(block) {}

  void Request(auto& wire) { wire(m_FileName, m_Offset, m_Block); }

  void Execute() override;
  void DumpFields(CZulDump& dump) const override;

 private:
  CZulString m_FileName;
  uint32_t m_Offset = 0;
  CZulMemoryBlock m_Block;
};
using CZulWriteFileBlockCmd = CZulCmdT<CZulWriteFileBlockCmdRep>;

/// Removes a transfer file.
class CZulDeleteFileCmdRep final : public CZulCmdRepT<CZulDeleteFileCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{
      .name = "CZulDeleteFileCmdRep", .fromPeers = true, .inProcess = true, .dumpName = "CZulDeleteFileCmd"};

  CZulDeleteFileCmdRep() = default;
  explicit CZulDeleteFileCmdRep(const CZulString& fileName) : m_FileName(fileName) {}

  void Request(auto& wire) { wire(m_FileName); }

  void Execute() override;
  void DumpFields(CZulDump& dump) const override;

 private:
  CZulString m_FileName;
};
using CZulDeleteFileCmd = CZulCmdT<CZulDeleteFileCmdRep>;

/// Sends a local file to a new transfer file on a remote server, block by block over the straight connection.
class CZulFileUploader {
 public:
  CZulFileUploader(const CZulServer& server, const CZulString& localFile);

  /// False, having sent nothing, when the server is this one or cannot be reached straight. A failure on the way
  /// removes the remote file and passes on.
  bool Upload();
  /// Empty until an upload succeeded.
  const CZulString& GetRemoteFileName() const { return m_RemoteFile; }

 private:
  CZulServer m_Server;
  CZulString m_LocalFile;
  CZulString m_RemoteFile;
};

/// Fetches a remote transfer file into a local file, block by block over the straight connection.
class CZulFileDownloader {
 public:
  CZulFileDownloader(const CZulServer& server, const CZulString& localFile, const CZulString& remoteFile);

  /// False, having touched nothing, when the server is this one or cannot be reached straight. A failure on the way
  /// removes the local file and passes on.
  bool Download();

 private:
  CZulServer m_Server;
  CZulString m_LocalFile;
  CZulString m_RemoteFile;
};

namespace zul {

struct FileCRC {
  uint32_t crc = 0;
  uint32_t size = 0;
};

/// The CRC-32 of a file's bytes continued from `start`, read in blocks, and its size. A file that does not fit a size
/// of 32 bits raises BlobTooLarge.
FileCRC ComputeFileCRC(const std::string& path, uint32_t start = 0);

/// Runs `work`, turning a file error into an OperatingSystem exception.
template <class Work>
decltype(auto) WithFileErrors(Work&& work) {
  try {
    return work();
  } catch (const std::system_error& error) {
    throw CZulOSException(error);
  }
}

}  // namespace zul
