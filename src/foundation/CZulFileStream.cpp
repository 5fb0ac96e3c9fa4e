#include <string>
#include <system_error>

#include <zul/foundation/CZulDump.h>
#include <zul/foundation/CZulException.h>
#include <zul/foundation/CZulFileStream.h>
#include <zul/foundation/CZulString.h>

#include "foundation/CZulStreamRep.h"
#include "platform/File.h"

using namespace zul;

class CZulFileStreamRep final : public CZulRep, public CZulStreamRep {
 public:
  /// Without a file the handshake fails, as every other transfer would.
  CZulFileStreamRep(std::string path, Direction direction) : CZulStreamRep(direction), m_Path(std::move(path)) {
    if (direction == InOut) return;
    Attempt(
        [&] { m_File = File(m_Path, direction == In ? File::Mode::Read : File::Mode::Overwrite, Access::Default); });
  }

  ~CZulFileStreamRep() override {
    if (m_File.IsOpen() && !Close()) CZulException(Error::StreamWrite).ShowMessage();
  }

  bool Initialize() override { return InitializeStored(); }
  void Dump(CZulDump& dump) const override { dump << "File Stream: " << m_Path << endl; }

  /// False when anything written was lost.
  bool Close() {
    if (m_File.IsOpen() && WriteOut()) Attempt([&] { m_File.Close(); });
    return !m_Failed || !IsWritable();
  }

 private:
  static constexpr size_t kBufferSize = 64 * 1024;

  size_t ReadBytes(void* buffer, size_t count) override {
    size_t done = 0;
    while (done < count && m_File.IsOpen() && (m_Consumed < m_Buffer.size() || Refill())) {
      const size_t moved = m_Buffer.copy(static_cast<char*>(buffer) + done, count - done, m_Consumed);
      m_Consumed += moved;
      done += moved;
    }
    return done;
  }

  size_t WriteBytes(const void* data, size_t count) override {
    if (!m_File.IsOpen() || (m_Buffer.size() + count > kBufferSize && !WriteOut())) return 0;
    if (count > kBufferSize) return Attempt([&] { m_File.Write(data, count); }) ? count : 0;
    m_Buffer.append(static_cast<const char*>(data), count);
    return count;
  }

  void FlushBytes() override {
    if (!WriteOut()) throw CZulException(Error::StreamWrite);
  }

  bool Refill() {
    size_t received = 0;
    m_Buffer.resize(kBufferSize);
    Attempt([&] { received = m_File.Read(m_Buffer.data(), m_Buffer.size()); });
    m_Buffer.resize(received);
    m_Consumed = 0;
    return received > 0;
  }

  bool WriteOut() {
    if (!IsWritable()) return true;
    if (!m_Buffer.empty()) Attempt([&] { m_File.Write(m_Buffer); });
    m_Buffer.clear();
    return !m_Failed;
  }

  /// After a failure the file is given up, so that nothing is ever written behind a gap.
  bool Attempt(auto operation) {
    try {
      operation();
    } catch (const std::system_error&) {
      m_File = File();
      m_Failed = true;
    }
    return !m_Failed;
  }

  std::string m_Path;
  File m_File;
  bool m_Failed = false;
  /// What has been read ahead, or is still to be written.
  std::string m_Buffer;
  size_t m_Consumed = 0;
};

template class CZulStreamHandleTemplate<CZulHandle, CZulFileStreamRep>;

CZulFileStream::CZulFileStream(const CZulString& path, Direction direction)
    : CZulStreamHandleTemplate(new CZulFileStreamRep(path.ToUtf8(), direction)) {
  Initialize();
}

void CZulFileStream::Close() {
  if (!RepAs<CZulFileStreamRep>()->Close()) throw CZulException(Error::StreamWrite);
}
