/*
 * Implements a UTF-16 string as a handle on a counted rep that several strings may share. Text of
 * other kinds is converted first, and changes of the whole text or its end go through Assign and
 * Append, which write in place only if UnsharedRep finds this string to be the sole holder and the
 * rep has room. Otherwise they build a new rep and hand it to SetRep. Empty strings can share one
 * static rep, and conversions to `const char*` live in a ring of buffers that belongs to the
 * thread.
 */
#include <algorithm>
#include <array>
#include <cstdarg>

#include <zul/foundation/CZulException.h>
#include <zul/foundation/CZulMemoryBlock.h>
#include <zul/foundation/CZulString.h>

#include "foundation/CZulStringRep.h"
#include "foundation/StringTable.h"
#include "foundation/Text.h"

using namespace zul;

namespace {

/// Shared by the empty strings of all processes, since the library has one address. Its count stays 0, so no string
/// takes it for its own.
class EmptyRep final : public CZulStringRep {
 public:
  constexpr EmptyRep() : CZulStringRep(0) {}
  void AddReference() override {}
  void RemoveReference() override {}

 private:
  // Units() starts right after the base object, but a plain member could be placed in the base's
  // tail padding. The alignment moves it to where View() points, so empty text is also followed by
  // a zero.
  alignas(CZulStringRep) [[maybe_unused]] char16_t m_Terminator = 0;
};

/// Ready before any constructor of a static object runs, and never destroyed.
constinit union EmptyRepStorage {
  constexpr EmptyRepStorage() : rep() {}
  ~EmptyRepStorage() {}
  EmptyRep rep;
} emptyRep;

// A converted pointer stays good until the 100th later conversion on the same thread takes its
// buffer again.
constexpr size_t kNarrowBuffers = 100;
constexpr std::u16string_view kHexDigits = u"0123456789ABCDEF";
constexpr int kHexBase = 16;

// Expects 0-9 or upper-case A-F, as in kHexDigits, and checks nothing: 'C' gives 67 - 65 + 10 =
// 12.
int HexValue(char16_t digit) { return digit <= '9' ? digit - '0' : digit - 'A' + 10; }

/// The conversions of one thread to `const char*`.
class NarrowRing {
 public:
  const char* Keep(std::string text) {
    m_Last = (m_Last + 1) % m_Buffers.size();
    m_Buffers[m_Last] = std::move(text);
    return m_Buffers[m_Last].c_str();
  }

 private:
  std::array<std::string, kNarrowBuffers> m_Buffers;
  size_t m_Last = 0;
};

/// Destructors of static and thread-local objects may still convert strings after the thread's ring has been freed.
/// They get a new one, which is then never freed.
NarrowRing& ThreadRing() {
  thread_local NarrowRing* ring = nullptr;
  struct Owner {
    ~Owner() { delete std::exchange(ring, nullptr); }
  };
  thread_local const Owner owner;
  if (!ring) ring = new NarrowRing;
  return *ring;
}

}  // namespace

constinit const CZulString CZulString::EmptyString{Immortal{&emptyRep.rep}};

CZulString::CZulString() : CZulString(Immortal{&emptyRep.rep}) {}
CZulString::CZulString(const char* text) : CZulString() { *this = text; }
CZulString::CZulString(const char16_t* text) : CZulString() { *this = text; }
CZulString::CZulString(std::string_view text) : CZulString() { Assign(ToUtf16(text)); }
CZulString::CZulString(std::u16string_view text) : CZulString() { Assign(text); }
// An unknown id leaves the string empty.
CZulString::CZulString(StringId id) : CZulString() { LoadString(id); }
// NOLINTNEXTLINE(bugprone-use-after-move): only the base is moved
CZulString::CZulString(CZulString&& other) noexcept : CZulHandle(std::move(other)) { other.SetRep(&emptyRep.rep); }

CZulString& CZulString::operator=(const char* text) {
  Assign(ToUtf16(text ? text : ""));
  return *this;
}

CZulString& CZulString::operator=(const char16_t* text) {
  Assign(text ? text : u"");
  return *this;
}

// The caller may write through the result, so a shared rep is copied first. The index is not
// checked against the length.
char16_t& CZulString::operator[](int index) {
  if (!UnsharedRep()) SetRep(CZulStringRep::MakeRep(View()).release());
  return RepAs<CZulStringRep>()->Units()[index];
}

std::u16string_view CZulString::View() const { return IsNull() ? u"" : RepAs<CZulStringRep>()->View(); }

std::string CZulString::ToUtf8() const { return zul::ToUtf8(View()); }

CZulString::operator const char*() const { return ThreadRing().Keep(ToUtf8()); }

int CZulString::Compare(const CZulString& a, const CZulString& b) {
  // A null string sorts before any other, even an empty one: null against empty gives 0 - 1 = -1.
  // Two nulls are equal.
  if (a.IsNull() || b.IsNull()) return b.IsNull() - a.IsNull();
  // Compares code units, not characters, so a surrogate pair sorts before U+FF21. The clamp
  // reduces the result to its sign.
  return std::clamp(a.View().compare(b.View()), -1, 1);
}

CZulString& CZulString::operator+=(char16_t unit) {
  Append({&unit, 1});
  return *this;
}

CZulString& CZulString::operator+=(const CZulString& other) {
  Append(other.View());
  return *this;
}

CZulString operator+(const CZulString& a, const CZulString& b) {
  CZulString sum = a;
  sum += b;
  return sum;
}

CZulString CZulString::SubString(int start, int count) const {
  // A start at or past the end gives an empty string, while a count that is too large is cut: for
  // "ABCDE", start 3 and count 10 give "DE".
  if (start < 0 || start >= len() || count < 0) return {};
  return View().substr(start, count);
}

int CZulString::sprintf(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const std::optional<std::string> text = FormatList(format, arguments);
  va_end(arguments);
  // Failed formatting leaves the present text as it was.
  if (!text) return -1;
  Assign(ToUtf16(*text));
  // Counts the bytes of the narrow text, whereas swprintf counts UTF-16 units.
  return static_cast<int>(text->size());
}

int CZulString::swprintf(const char16_t* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const std::optional<std::u16string> text = FormatList(format, arguments);
  va_end(arguments);
  if (!text) return -1;
  Assign(*text);
  return len();
}

// An unknown id returns false and keeps the present text.
bool CZulString::LoadString(StringId id) {
  const char* text = FindString(id);
  if (text) *this = text;
  return text != nullptr;
}

// Writes the high digit first: 63 gives 63 / 16 = 3 and 63 % 16 = 15, so "3F". Null data or a
// count below 1 gives an empty string.
void CZulString::HexEncode(const void* data, int count) {
  std::u16string digits;
  for (int i = 0; data && i < count; ++i) {
    const uint8_t byte = static_cast<const uint8_t*>(data)[i];
    digits += {kHexDigits[byte / kHexBase], kHexDigits[byte % kHexBase]};
  }
  Assign(digits);
}

void CZulString::HexEncode(const CZulMemoryBlock& block) {
  HexEncode(block.GetData(), static_cast<int>(block.GetSize()));
}

// Reverses HexEncode: "3F" becomes 3 * 16 + 15 = 63. An odd number of digits gives an empty block.
CZulMemoryBlock CZulString::HexDecode() const {
  const std::u16string_view digits = View();
  if (digits.size() % 2 != 0) return {};
  std::string bytes;
  for (size_t i = 0; i < digits.size(); i += 2) {
    bytes += static_cast<char>(HexValue(digits[i]) * kHexBase + HexValue(digits[i + 1]));
  }
  return {bytes.data(), static_cast<uint32_t>(bytes.size())};
}

// Streaming first builds a CZulStringRepBuffer and replaces it in the fixup, so both kinds must be
// accepted.
bool CZulString::CanHold(const CZulRep& rep) const {
  return dynamic_cast<const CZulStringRepBuffer*>(&rep) || dynamic_cast<const CZulStringRep*>(&rep);
}

// The shared empty rep has a count of 0 and so is not returned, which keeps Assign and Append from
// writing to it.
CZulStringRep* CZulString::UnsharedRep() const {
  auto* rep = RepAs<CZulStringRep>();
  return rep && rep->ReferenceCount() == 1 ? rep : nullptr;
}

void CZulString::Assign(std::u16string_view text) {
  if (CZulStringRep* rep = UnsharedRep(); rep && text.size() <= rep->Capacity()) {
    rep->Write(0, text);
  } else {
    // Reached with empty text only if the rep is missing or shared; an unshared one is emptied in
    // place and keeps its room.
    SetRep(text.empty() ? &emptyRep.rep : CZulStringRep::MakeRep(text).release());
  }
}

void CZulString::Append(std::u16string_view text) {
  const std::u16string_view head = View();
  const size_t length = head.size() + text.size();
  // Checked before anything is changed, so the string survives the exception.
  if (length > kMaxLength) throw CZulException(Error::OutOfMemory);

  // An unshared string that grows from 10 units to 12 without room gets 12 + 6 = 18, a shared one
  // just 12.
  CZulStringRep* rep = UnsharedRep();
  if (!rep || length > rep->Capacity()) {
    // Only a string that is being built up gets room to grow; a copy that gains a suffix usually stays as it is.
    rep = CZulStringRep::MakeRep(head, rep ? length + length / 2 : length).release();
  }
  // Must come before SetRep, since `text` may point into the old rep, as in `s += s`.
  rep->Write(head.size(), text);
  SetRep(rep);
}
