#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include <zul/foundation/CZulClassInfo.h>
#include <zul/foundation/CZulRep.h>

/// The text of a CZulString, which follows this object in the same block of the shared heap.
class CZulStringRep : public CZulSharedRep {
 public:
  static const CZulClassInfo kClassInfo;

  /// Holds `text` and has room for `capacity` units, if that is more. Raises OutOfMemory for a text that is too long.
  static std::unique_ptr<CZulStringRep> MakeRep(std::u16string_view text, size_t capacity = 0);

  std::u16string_view View() const { return {reinterpret_cast<const char16_t*>(this + 1), m_Length}; }
  char16_t* Units() { return reinterpret_cast<char16_t*>(this + 1); }
  size_t Capacity() const { return m_Capacity; }
  /// Replaces all from `position` on by `text`, which must fit and may be a part of the present text.
  void Write(size_t position, std::u16string_view text);

  CZulRep* Clone() const override;
  int get_size() const override;
  void Dump(CZulDump& dump) const override;
  const CZulClassInfo* GetClassInfo() const override;
  /// Travels as a CZulStringRepBuffer.
  void SendTo(CZulStream& stream) const override;

 protected:
  constexpr explicit CZulStringRep(uint16_t capacity) : m_Capacity(capacity) {}

 private:
  uint16_t m_Length = 0;
  uint16_t m_Capacity;
};

/// What a stream builds for a string, whose size it cannot know beforehand. It gives way to the CZulStringRep it read.
class CZulStringRepBuffer final : public CZulRep {
 public:
  static const CZulClassInfo kClassInfo;

  void Dump(CZulDump& dump) const override;
  const CZulClassInfo* GetClassInfo() const override;
  void SendTo(CZulStream& stream) const override;
  void ReceiveFrom(CZulStream& stream) override;
  CZulStreamable* PostStreamingFixup() override;

 private:
  std::u16string_view View() const { return m_Received ? m_Received->View() : u""; }

  std::unique_ptr<CZulStringRep> m_Received;
};
