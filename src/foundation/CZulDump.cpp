#include <algorithm>
#include <array>
#include <charconv>
#include <new>

#include <zul/foundation/CZulDebuggerDump.h>
#include <zul/foundation/CZulDump.h>
#include <zul/foundation/CZulException.h>

#include "foundation/CZulDumpRep.h"
#include "foundation/Text.h"

using namespace zul;

namespace {

constexpr int kDoubleDigits = 15;
constexpr int kFloatDigits = 6;

/// The text of a number after a short prefix, on the stack.
class Digits {
 public:
  Digits(std::string_view prefix, auto value, auto... format) {
    char* start = std::ranges::copy(prefix, m_Buffer).out;
    m_Size = std::to_chars(start, std::end(m_Buffer), value, format...).ptr - m_Buffer;
  }
  std::string_view View() const { return {m_Buffer, m_Size}; }

 private:
  static constexpr size_t kLongest = 64;

  char m_Buffer[kLongest];
  size_t m_Size;
};

}  // namespace

void* CZulDump::operator new(size_t size) {
  if (void* block = ::operator new(size, std::nothrow)) return block;
  throw CZulException(Error::OutOfMemory);
}

void CZulDump::operator delete(void* block) noexcept { ::operator delete(block); }

CZulDump::CZulDump() : CZulDump(std::make_shared<CZulDumpRep>()) {}
CZulDump::CZulDump(std::shared_ptr<CZulDumpRep> rep) : m_Rep(std::move(rep)) {}
CZulDump::~CZulDump() = default;

bool CZulDump::IsVerbose() const { return m_Rep->verbose; }
bool CZulDump::IsMinimum() const { return m_Rep->minimum; }
bool CZulDump::GetEOL() const { return m_Rep->endOfLine; }
void CZulDump::SetEOL(bool endOfLine) { m_Rep->endOfLine = endOfLine; }
int CZulDump::GetIndentLevel() const { return m_Rep->indentLevel; }
void CZulDump::SetIndentLevel(int level) { m_Rep->indentLevel = std::clamp(level, 0, CZulDumpRep::kMaxIndent); }
int CZulDump::GetEmphasisLevel() const { return m_Rep->emphasisLevel; }
bool CZulDump::GetEmphasisChanged() const { return m_Rep->emphasisChanged; }
void CZulDump::ClearEmphasis() { m_Rep->emphasisChanged = false; }
int CZulDump::GetRadix() const { return m_Rep->radix; }
void CZulDump::SetRadix(int radix) { m_Rep->radix = radix; }

void CZulDump::SetEmphasisLevel(int level) {
  if (level < 0) return;
  m_Rep->emphasisLevel = level;
  m_Rep->emphasisChanged = true;
}

void CZulDump::Indent() {
  if (GetIndentLevel() == 0 || !GetEOL()) return;
  std::array<char, CZulDumpRep::kMaxIndent> tabs;
  tabs.fill('\t');
  RenderData(std::string_view(tabs.data(), GetIndentLevel()));
  SetEOL(false);
}

CZulDump& CZulDump::operator<<(std::string_view text) {
  Indent();
  RenderData(text);
  return *this;
}

CZulDump& CZulDump::operator<<(std::u16string_view text) { return *this << ToUtf8(text); }
CZulDump& CZulDump::operator<<(const char* text) { return *this << std::string_view(text ? text : "(null)"); }
CZulDump& CZulDump::operator<<(const char16_t* text) { return *this << std::u16string_view(text ? text : u"(null)"); }

CZulDump& CZulDump::operator<<(int32_t value) {
  return GetRadix() == CZulDumpRep::kDecimal ? *this << int64_t{value} : *this << static_cast<uint32_t>(value);
}

CZulDump& CZulDump::operator<<(int64_t value) {
  return GetRadix() == CZulDumpRep::kDecimal ? *this << Digits("", value).View()
                                             : *this << static_cast<uint64_t>(value);
}

CZulDump& CZulDump::operator<<(uint64_t value) {
  return *this << Digits(GetRadix() == CZulDumpRep::kHexadecimal ? "0x" : "", value, GetRadix()).View();
}

CZulDump& CZulDump::operator<<(double value) {
  return *this << Digits("", value, std::chars_format::general, kDoubleDigits).View();
}

CZulDump& CZulDump::operator<<(float value) {
  return *this << Digits("", value, std::chars_format::general, kFloatDigits).View();
}

CZulDump& CZulDump::operator<<(const CZulDiagObject& object) {
  Indent();
  object.Dump(*this);
  return *this;
}

CZulDump& CZulDump::operator<<(const CZulDiagObject* object) { return object ? *this << *object : *this << "(null)"; }

void CZulDebuggerDump::RenderData(std::string_view /*text*/) {}
void CZulDebuggerDump::EndLine() {}
void CZulDebuggerDump::Flush() {}

namespace zul {

CZulDump& endl(CZulDump& dump) {
  dump.EndLine();
  dump.Flush();
  dump.SetEOL(true);
  return dump;
}

CZulDump& minimum(CZulDump& dump) {
  dump.m_Rep->minimum = true;
  return dump;
}

CZulDump& brief(CZulDump& dump) {
  dump.m_Rep->verbose = false;
  return dump;
}

CZulDump& verbose(CZulDump& dump) {
  dump.m_Rep->verbose = true;
  return dump;
}

CZulDump& indent(CZulDump& dump) {
  dump.SetIndentLevel(dump.GetIndentLevel() + 1);
  return dump;
}

CZulDump& unindent(CZulDump& dump) {
  dump.SetIndentLevel(dump.GetIndentLevel() - 1);
  return dump;
}

CZulDump& emphasize(CZulDump& dump) {
  dump.SetEmphasisLevel(dump.GetEmphasisLevel() + 1);
  return dump;
}

CZulDump& deemphasize(CZulDump& dump) {
  dump.SetEmphasisLevel(dump.GetEmphasisLevel() - 1);
  return dump;
}

CZulDump& binary(CZulDump& dump) {
  dump.SetRadix(CZulDumpRep::kBinary);
  return dump;
}

CZulDump& dec(CZulDump& dump) {
  dump.SetRadix(CZulDumpRep::kDecimal);
  return dump;
}

CZulDump& hex(CZulDump& dump) {
  dump.SetRadix(CZulDumpRep::kHexadecimal);
  return dump;
}

BriefScope::BriefScope(CZulDump& dump, std::string_view label) : m_Dump(dump), m_WasVerbose(dump.IsVerbose()) {
  if (m_WasVerbose && !label.empty()) dump << label;
  dump << brief;
}

BriefScope::~BriefScope() {
  if (m_WasVerbose) m_Dump << verbose;
}

}  // namespace zul
