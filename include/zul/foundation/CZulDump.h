#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <type_traits>

class CZulDiagObject;
class CZulDump;
struct CZulDumpRep;

namespace zul {

/// Ends the line and flushes it.
CZulDump& endl(CZulDump& dump);
/// Asks objects for as little as possible. Nothing takes that back.
CZulDump& minimum(CZulDump& dump);
CZulDump& brief(CZulDump& dump);
CZulDump& verbose(CZulDump& dump);
/// One tab more or less before each line, from none to 64.
CZulDump& indent(CZulDump& dump);
CZulDump& unindent(CZulDump& dump);
CZulDump& emphasize(CZulDump& dump);
CZulDump& deemphasize(CZulDump& dump);
/// Only decimal numbers have a sign; the others show their bits, 32 of them unless the type is wider.
CZulDump& binary(CZulDump& dump);
CZulDump& dec(CZulDump& dump);
CZulDump& hex(CZulDump& dump);

}  // namespace zul

/// A stream of diagnostic text; a derived class says where it goes. Copies share their formatting state, and one
/// thread at a time uses a dump and its copies. A new dump is verbose and decimal.
class CZulDump {
 public:
  static void* operator new(size_t size);
  static void operator delete(void* block) noexcept;

  virtual ~CZulDump();

  bool IsVerbose() const;
  bool IsMinimum() const;

  CZulDump& operator<<(std::string_view text);
  CZulDump& operator<<(std::u16string_view text);
  CZulDump& operator<<(const char* text);
  CZulDump& operator<<(const char16_t* text);
  /// Terminated narrow text, not an address.
  CZulDump& operator<<(const void* text) { return *this << static_cast<const char*>(text); }
  CZulDump& operator<<(char character) { return *this << std::string_view(&character, 1); }
  CZulDump& operator<<(unsigned char character) { return *this << static_cast<char>(character); }
  CZulDump& operator<<(bool value) { return *this << (value ? "TRUE" : "FALSE"); }
  CZulDump& operator<<(int32_t value);
  CZulDump& operator<<(uint32_t value) { return *this << uint64_t{value}; }
  CZulDump& operator<<(int64_t value);
  CZulDump& operator<<(uint64_t value);
  /// With 15 and 6 significant digits.
  CZulDump& operator<<(double value);
  CZulDump& operator<<(float value);
  /// An enum shows its number.
  template <class Enum>
  requires std::is_enum_v<Enum> CZulDump& operator<<(Enum value) {
    return *this << +static_cast<std::underlying_type_t<Enum>>(value);
  }
  CZulDump& operator<<(const CZulDiagObject& object);
  CZulDump& operator<<(const CZulDiagObject* object);
  CZulDump& operator<<(CZulDump& (*manipulator)(CZulDump&)) { return manipulator(*this); }

 protected:
  CZulDump();
  explicit CZulDump(std::shared_ptr<CZulDumpRep> rep);
  CZulDump(const CZulDump& other) = default;
  CZulDump& operator=(const CZulDump& other) = default;

  virtual void RenderData(std::string_view text) = 0;
  virtual void EndLine() = 0;
  virtual void Flush() = 0;
  /// Called before each insertion; renders the tabs if a line begins.
  virtual void Indent();

  /// Whether the next output begins a line.
  bool GetEOL() const;
  void SetEOL(bool endOfLine);
  int GetIndentLevel() const;
  void SetIndentLevel(int level);
  int GetEmphasisLevel() const;
  void SetEmphasisLevel(int level);
  /// Whether the level has changed since ClearEmphasis.
  bool GetEmphasisChanged() const;
  void ClearEmphasis();
  int GetRadix() const;
  void SetRadix(int radix);

  template <class Rep>
  Rep& RepAs() const {
    return static_cast<Rep&>(*m_Rep);
  }

 private:
  friend CZulDump& zul::endl(CZulDump&);
  friend CZulDump& zul::minimum(CZulDump&);
  friend CZulDump& zul::brief(CZulDump&);
  friend CZulDump& zul::verbose(CZulDump&);
  friend CZulDump& zul::indent(CZulDump&);
  friend CZulDump& zul::unindent(CZulDump&);
  friend CZulDump& zul::emphasize(CZulDump&);
  friend CZulDump& zul::deemphasize(CZulDump&);
  friend CZulDump& zul::binary(CZulDump&);
  friend CZulDump& zul::dec(CZulDump&);
  friend CZulDump& zul::hex(CZulDump&);

  std::shared_ptr<CZulDumpRep> m_Rep;
};

namespace zul {

/// The frame of a `Dump` function: a verbose dump gets the label, and is brief until the scope ends, so that nested
/// values come without labels of their own.
///
///     const BriefScope scope(dump, "CZulThing:  Data: ");
///     dump << m_Name;
class BriefScope {
 public:
  explicit BriefScope(CZulDump& dump, std::string_view label = {});
  BriefScope(const BriefScope&) = delete;
  BriefScope& operator=(const BriefScope&) = delete;
  ~BriefScope();

  bool WasVerbose() const { return m_WasVerbose; }

 private:
  CZulDump& m_Dump;
  bool m_WasVerbose;
};

}  // namespace zul
