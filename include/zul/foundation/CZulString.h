#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <zul/foundation/CZulHandle.h>
#include <zul/foundation/CZulList.h>

class CZulMemoryBlock;
class CZulStringRep;

namespace zul {
enum class StringId : uint32_t;
}

/// UTF-16 text in the shared heap, copied on write. Narrow text is UTF-8, and a bad sequence becomes U+FFFD. Lengths
/// and indices count 16-bit units; a change that would pass kMaxLength raises OutOfMemory and changes nothing.
///
/// A stream may deliver a null string. It reads as empty, but orders before the empty string until it is changed.
class CZulString : public CZulHandle {
 public:
  static constexpr int kMaxLength = 65535;
  static const CZulString EmptyString;

  /// An empty string takes nothing from the heap, so it may be a static object.
  CZulString();
  CZulString(const char* text);
  CZulString(const char16_t* text);
  CZulString(std::string_view text);
  CZulString(std::u16string_view text);
  CZulString(const std::string& text) : CZulString(std::string_view(text)) {}
  CZulString(const std::u16string& text) : CZulString(std::u16string_view(text)) {}
  /// A text of the library's string table; empty when it has none with that id.
  explicit CZulString(zul::StringId id);
  explicit CZulString(unsigned int id) : CZulString(zul::StringId{id}) {}
  CZulString(const CZulString& other) = default;
  /// Leaves `other` empty.
  CZulString(CZulString&& other) noexcept;

  CZulString& operator=(const CZulString& other) = default;
  CZulString& operator=(const char* text);
  CZulString& operator=(const char16_t* text);

  int len() const { return static_cast<int>(View().size()); }
  bool empty() const { return View().empty(); }
  /// Unchecked; the index len() gives the terminator.
  char16_t operator[](int index) const { return View().data()[index]; }
  char16_t& operator[](int index);

  /// Good until the string changes, and followed by a terminator.
  std::u16string_view View() const;
  explicit operator const char16_t*() const { return View().data(); }
  std::string ToUtf8() const;
  /// Good until the calling thread has made 100 more such conversions, or ends.
  explicit operator const char*() const;

  /// Unit by unit, without regard to any locale: -1, 0 or 1.
  static int Compare(const CZulString& a, const CZulString& b);
  bool operator==(const CZulString& other) const { return Compare(*this, other) == 0; }
  std::strong_ordering operator<=>(const CZulString& other) const { return Compare(*this, other) <=> 0; }

  CZulString& operator+=(char16_t unit);
  CZulString& operator+=(const CZulString& other);
  /// At most `count` units; empty when `start` is past the end.
  CZulString SubString(int start, int count) const;

  /// Replace the text and return the number of bytes or units formatted; a bad format gives -1 and changes nothing.
  [[gnu::format(printf, 2, 3)]] int sprintf(const char* format, ...);
  /// Here %s and %c take UTF-16, and %S and %hs narrow text.
  int swprintf(const char16_t* format, ...);

  /// False, and no change, when the string table has no such text.
  bool LoadString(zul::StringId id);
  bool LoadString(unsigned int id) { return LoadString(zul::StringId{id}); }

  /// Replace the text by two upper-case digits for each byte.
  void HexEncode(const void* data, int count);
  void HexEncode(const CZulMemoryBlock& block);
  /// Undoes HexEncode, whose digits alone it understands. An odd length gives an empty block.
  CZulMemoryBlock HexDecode() const;

 protected:
  bool CanHold(const CZulRep& rep) const override;

 private:
  constexpr explicit CZulString(Immortal rep) : CZulHandle(rep) {}

  CZulStringRep* UnsharedRep() const;
  void Assign(std::u16string_view text);
  void Append(std::u16string_view text);
};

CZulString operator+(const CZulString& a, const CZulString& b);

template <>
struct std::hash<CZulString> {
  size_t operator()(const CZulString& text) const { return hash<u16string_view>{}(text.View()); }
};

extern template class CZulList<CZulString>;
