#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

class CZulClassInfo;
class CZulStreamable;
class CZulStreamRep;

namespace zul {
class DetachedCopies;
}

/// A binary stream of typed values without any framing: a reader extracts exactly what the writer inserted.
/// A failed insert raises StreamWrite and a failed extract StreamRead. Used by one thread at a time.
class CZulStream {
 public:
  enum Direction : int32_t { In = 0, Out = 1, InOut = 2 };
  enum LineStyle : uint8_t { CR = 0, LF = 1, CRLF = 2 };

  virtual ~CZulStream();

  CZulStream& operator<<(bool value);
  CZulStream& operator<<(char value);
  CZulStream& operator<<(uint8_t value);
  CZulStream& operator<<(int16_t value);
  CZulStream& operator<<(uint16_t value);
  CZulStream& operator<<(int32_t value);
  CZulStream& operator<<(uint32_t value);
  /// Texts travel with their terminator and without a length.
  CZulStream& operator<<(const char* text);
  CZulStream& operator<<(const unsigned char* text);
  CZulStream& operator<<(const char16_t* text);
  CZulStream& operator<<(const CZulClassInfo* info);
  CZulStream& operator<<(const CZulStreamable& object);
  /// Null travels as the token 0. Read it back with CreateObject.
  CZulStream& operator<<(const CZulStreamable* object);

  CZulStream& operator>>(bool& value);
  CZulStream& operator>>(char& value);
  CZulStream& operator>>(uint8_t& value);
  CZulStream& operator>>(int16_t& value);
  CZulStream& operator>>(uint16_t& value);
  CZulStream& operator>>(int32_t& value);
  CZulStream& operator>>(uint32_t& value);
  /// A text that does not fit the buffer with its terminator raises StreamRead.
  CZulStream& operator>>(std::span<char> buffer);
  CZulStream& operator>>(std::span<unsigned char> buffer);
  CZulStream& operator>>(std::span<char16_t> buffer);
  /// Null for the token 0 and for a token that no class has.
  CZulStream& operator>>(const CZulClassInfo*& info);
  CZulStream& operator>>(CZulStreamable& object);

  /// Builds the next object through the class registry; the caller owns it. Null for an absent or unknown class.
  CZulStreamable* CreateObject();
  /// The same, but a class that is no T raises StreamRead before any of its fields is read.
  template <class T>
  T* CreateObject() {
    const auto isT = [](const CZulStreamable& object, const void*) { return !!dynamic_cast<const T*>(&object); };
    return static_cast<T*>(CreateObject(isT, nullptr));
  }
  using Filter = bool (*)(const CZulStreamable& object, const void* context);
  CZulStreamable* CreateObject(Filter accepts, const void* context);

  /// Raw bytes, never translated. A short count is returned, not raised.
  size_t Read(void* buffer, size_t count);
  size_t Write(const void* data, size_t count);
  /// Raw bytes: all of them, or an exception.
  void ReadAll(void* buffer, size_t count);
  void WriteAll(const void* data, size_t count);
  /// Hands buffered bytes on, or raises StreamWrite.
  void Flush();

  bool IsReadable() const;
  bool IsWritable() const;
  /// Whether the stream carries a request rather than a reply. Only its users consult this.
  bool IsOutgoing() const;
  void SetOutgoing(bool outgoing);
  /// Whether it holds a request from another server, the reading of which must change nothing that is shared.
  bool IsPeerRequest() const { return GetDetachedCopies() != nullptr; }
  /// Makes it such a stream, or with null an ordinary one. `copies` collects the identifiers that arrive in full.
  void SetPeerRequest(zul::DetachedCopies* copies);
  zul::DetachedCopies* GetDetachedCopies() const;
  bool UnicodeEnabled() const;
  void EnableUnicode(bool enable);

  uint32_t GetLocalMajorVersion() const;
  uint32_t GetLocalMinorVersion() const;
  uint32_t GetRemoteMajorVersion() const;
  uint32_t GetRemoteMinorVersion() const;
  LineStyle GetLocalLineTerminationStyle() const;
  LineStyle GetRemoteLineTerminationStyle() const;

  static constexpr uint16_t SwapBytes(uint16_t value) { return __builtin_bswap16(value); }
  static constexpr uint32_t SwapBytes(uint32_t value) { return __builtin_bswap32(value); }

 protected:
  CZulStream() = default;
  CZulStream(const CZulStream&) = default;
  CZulStream& operator=(const CZulStream&) = default;

  /// Whether the other end has the other byte order, so that numbers are swapped as they are read.
  bool GetTranslate() const;
  void SetTranslate(bool translate);
  /// Exchanges the stream headers; true when both ends have the same version.
  bool Initialize();

 private:
  /// The state and the transport, which all copies of a stream share.
  virtual CZulStreamRep& StreamRep() const = 0;

  template <class Number>
  CZulStream& ExtractNumber(Number& value);
};
