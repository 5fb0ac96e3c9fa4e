/*
 * Moves numbers, texts and whole objects through a stream whose transport is supplied by its
 * CZulStreamRep. The operators end in ReadAll and WriteAll, which repeat partial transfers and
 * raise an error when the transport stops early. Values are sent in the sender's byte order, and
 * the reader swaps numbers if the handshake in Initialize found a difference, so that call has to
 * come before other data. CreateObject reads a class token, makes the object and lets it read
 * itself, handing the class over through m_PendingClass.
 */
#include <memory>
#include <string>
#include <utility>

#include <zul/foundation/CZulClassInfo.h>
#include <zul/foundation/CZulException.h>
#include <zul/foundation/CZulStream.h>
#include <zul/foundation/CZulStreamable.h>

#include "foundation/CZulStreamRep.h"

using namespace zul;

namespace {

// Stands for a null class or a null object, and CreateObject answers it with null.
constexpr uint32_t kNoClassToken = 0;

/// How deep objects may lie within each other. Without a limit a sender could overflow the reader's stack.
constexpr int kMaxNesting = 256;

template <class Value>
CZulStream& InsertBytesOf(CZulStream& stream, Value value) {
  stream.WriteAll(&value, sizeof value);
  return stream;
}

template <class Value>
CZulStream& ExtractBytesOf(CZulStream& stream, Value& value) {
  // Received into a local first, so that value keeps its old content if the stream fails.
  Value received{};
  stream.ReadAll(&received, sizeof received);
  value = received;
  return stream;
}

template <class Unit>
CZulStream& InsertText(CZulStream& stream, const Unit* text) {
  // The terminator is sent as well, because ExtractText finds the end of the text by it.
  stream.WriteAll(text, (std::char_traits<Unit>::length(text) + 1) * sizeof(Unit));
  return stream;
}

/// The buffer holds a terminated text afterwards, also when this raises.
template <class Unit>
CZulStream& ExtractText(CZulStream& stream, std::span<Unit> buffer) {
  for (Unit& place : buffer) {
    // The place is cleared before the read, so the text is terminated even if the read raises.
    Unit unit = place = 0;
    ExtractBytesOf(stream, unit);
    if (unit == 0) return stream;
    // The last place is kept for the terminator. A buffer of 4 takes "abc"; with "abcd" the d is
    // read but not stored, and the error below follows.
    if (&place != &buffer.back()) place = unit;
  }
  throw CZulException(Error::StreamRead);
}

}  // namespace

/// Lasts while CreateObject lets an object read itself.
class CZulStreamRep::ObjectInProgress {
 public:
  ObjectInProgress(CZulStreamRep& stream, const CZulClassInfo* info) : m_Stream(stream) {
    // Checked before the count is raised, since a constructor that throws gets no destructor call
    // to lower it again. With 256 objects open, the next one is refused.
    if (stream.m_Nesting == kMaxNesting) throw CZulException(Error::StreamRead);
    ++stream.m_Nesting;
    stream.m_PendingClass = info;
  }
  ObjectInProgress(const ObjectInProgress&) = delete;
  ObjectInProgress& operator=(const ObjectInProgress&) = delete;
  ~ObjectInProgress() {
    --m_Stream.m_Nesting;
    // Drops a class that the object never asked for; otherwise the next read of a class would take
    // it instead of a token from the stream.
    m_Stream.m_PendingClass = nullptr;
  }

 private:
  CZulStreamRep& m_Stream;
};

CZulStream::~CZulStream() = default;

// The cast selects the uint8_t overload, so a bool travels as one byte, 0 or 1.
CZulStream& CZulStream::operator<<(bool value) { return *this << static_cast<uint8_t>(value); }
CZulStream& CZulStream::operator<<(char value) { return InsertBytesOf(*this, value); }
CZulStream& CZulStream::operator<<(uint8_t value) { return InsertBytesOf(*this, value); }
CZulStream& CZulStream::operator<<(int16_t value) { return InsertBytesOf(*this, value); }
CZulStream& CZulStream::operator<<(uint16_t value) { return InsertBytesOf(*this, value); }
CZulStream& CZulStream::operator<<(int32_t value) { return InsertBytesOf(*this, value); }
CZulStream& CZulStream::operator<<(uint32_t value) { return InsertBytesOf(*this, value); }
CZulStream& CZulStream::operator<<(const char* text) { return InsertText(*this, text); }
CZulStream& CZulStream::operator<<(const unsigned char* text) { return *this << reinterpret_cast<const char*>(text); }
CZulStream& CZulStream::operator<<(const char16_t* text) { return InsertText(*this, text); }

CZulStream& CZulStream::operator<<(const CZulClassInfo* info) {
  return *this << (info ? info->GetClassNameToken() : kNoClassToken);
}

CZulStream& CZulStream::operator<<(const CZulStreamable& object) {
  object.SendTo(*this);
  return *this;
}

CZulStream& CZulStream::operator<<(const CZulStreamable* object) {
  return object ? *this << *object : *this << kNoClassToken;
}

CZulStream& CZulStream::operator>>(bool& value) {
  uint8_t byte = 0;
  *this >> byte;
  // Any non-zero byte becomes true, so a sender's odd value cannot produce an invalid bool.
  value = byte != 0;
  return *this;
}

template <class Number>
CZulStream& CZulStream::ExtractNumber(Number& value) {
  // The bytes are swapped as an unsigned number and converted last: 0x0102 becomes 0x0201, which
  // is 513.
  std::make_unsigned_t<Number> bits = 0;
  ReadAll(&bits, sizeof bits);
  value = static_cast<Number>(GetTranslate() ? SwapBytes(bits) : bits);
  return *this;
}

CZulStream& CZulStream::operator>>(char& value) { return ExtractBytesOf(*this, value); }
CZulStream& CZulStream::operator>>(uint8_t& value) { return ExtractBytesOf(*this, value); }
CZulStream& CZulStream::operator>>(int16_t& value) { return ExtractNumber(value); }
CZulStream& CZulStream::operator>>(uint16_t& value) { return ExtractNumber(value); }
CZulStream& CZulStream::operator>>(int32_t& value) { return ExtractNumber(value); }
CZulStream& CZulStream::operator>>(uint32_t& value) { return ExtractNumber(value); }
CZulStream& CZulStream::operator>>(std::span<char> buffer) { return ExtractText(*this, buffer); }
CZulStream& CZulStream::operator>>(std::span<unsigned char> buffer) { return ExtractText(*this, buffer); }
CZulStream& CZulStream::operator>>(std::span<char16_t> buffer) { return ExtractText(*this, buffer); }

CZulStream& CZulStream::operator>>(const CZulClassInfo*& info) {
  // CreateObject has already taken this object's token off the stream, so the first request gets
  // the remembered class. The exchange clears it, and objects nested inside read tokens of their
  // own.
  info = std::exchange(StreamRep().m_PendingClass, nullptr);
  if (info) return *this;
  uint32_t token = kNoClassToken;
  *this >> token;
  if (token != kNoClassToken) info = CZulClassInfo::FindClassInfo(token);
  return *this;
}

CZulStream& CZulStream::operator>>(CZulStreamable& object) {
  object.ReceiveFrom(*this);
  return *this;
}

CZulStreamable* CZulStream::CreateObject() { return CreateObject(nullptr, nullptr); }

CZulStreamable* CZulStream::CreateObject(Filter accepts, const void* context) {
  const CZulClassInfo* info = nullptr;
  *this >> info;
  // Owned here until the end, so that an error from the filter, the nesting limit or the reading
  // deletes the half-read object.
  std::unique_ptr<CZulStreamable> object(info ? info->CreateObject() : nullptr);
  if (!object) return nullptr;
  // The filter runs before the object reads anything, so a refused class never handles the
  // sender's data.
  if (accepts && !accepts(*object, context)) throw CZulException(Error::StreamRead);

  const CZulStreamRep::ObjectInProgress inProgress(StreamRep(), info);
  object->ReceiveFrom(*this);
  CZulStreamable* result = object->PostStreamingFixup();
  static_cast<void>(object.release());  // It is the result, or has deleted itself.
  return result;
}

size_t CZulStream::Read(void* buffer, size_t count) {
  CZulStreamRep& rep = StreamRep();
  // The transport is not asked for zero bytes or against the stream's direction. The resulting 0
  // makes ReadAll raise on a stream that cannot be read.
  return count > 0 && rep.CanRead() ? rep.ReadBytes(buffer, count) : 0;
}

size_t CZulStream::Write(const void* data, size_t count) {
  CZulStreamRep& rep = StreamRep();
  return count > 0 && rep.CanWrite() ? rep.WriteBytes(data, count) : 0;
}

void CZulStream::ReadAll(void* buffer, size_t count) {
  for (size_t done = 0; done < count;) {
    // The transport may deliver less than asked: 8 bytes can arrive as 5 and then 3. On an error
    // the bytes already moved stay in the buffer.
    const size_t moved = Read(static_cast<char*>(buffer) + done, count - done);
    if (moved == 0) throw CZulException(Error::StreamRead);
    done += moved;
  }
}

void CZulStream::WriteAll(const void* data, size_t count) {
  for (size_t done = 0; done < count;) {
    const size_t moved = Write(static_cast<const char*>(data) + done, count - done);
    if (moved == 0) throw CZulException(Error::StreamWrite);
    done += moved;
  }
}

void CZulStream::Flush() { StreamRep().FlushBytes(); }

bool CZulStream::IsReadable() const { return StreamRep().CanRead(); }
bool CZulStream::IsWritable() const { return StreamRep().CanWrite(); }
bool CZulStream::IsOutgoing() const { return StreamRep().m_Outgoing; }
void CZulStream::SetOutgoing(bool outgoing) { StreamRep().m_Outgoing = outgoing; }
// Keeps the bare pointer, so the copies must outlive their use through this stream.
void CZulStream::SetPeerRequest(DetachedCopies* copies) { StreamRep().m_DetachedCopies = copies; }
DetachedCopies* CZulStream::GetDetachedCopies() const { return StreamRep().m_DetachedCopies; }
bool CZulStream::UnicodeEnabled() const { return StreamRep().m_Local.m_Unicode; }
// Call this before Initialize, which sends the setting to the peer and may then switch it off.
void CZulStream::EnableUnicode(bool enable) { StreamRep().m_Local.m_Unicode = enable; }

uint32_t CZulStream::GetLocalMajorVersion() const { return StreamRep().m_Local.m_MajorVersion; }
uint32_t CZulStream::GetLocalMinorVersion() const { return StreamRep().m_Local.m_MinorVersion; }
uint32_t CZulStream::GetRemoteMajorVersion() const { return StreamRep().m_Remote.m_MajorVersion; }
uint32_t CZulStream::GetRemoteMinorVersion() const { return StreamRep().m_Remote.m_MinorVersion; }
CZulStream::LineStyle CZulStream::GetLocalLineTerminationStyle() const { return StreamRep().m_Local.m_LineStyle; }
CZulStream::LineStyle CZulStream::GetRemoteLineTerminationStyle() const { return StreamRep().m_Remote.m_LineStyle; }

bool CZulStream::GetTranslate() const { return StreamRep().m_Translate; }
// Initialize sets this again on a stream that can be read, so an earlier choice is lost.
void CZulStream::SetTranslate(bool translate) { StreamRep().m_Translate = translate; }
bool CZulStream::Initialize() { return StreamRep().Initialize(); }
