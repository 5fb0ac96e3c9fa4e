#pragma once

#include <zul/foundation/CZulDiagObject.h>
#include <zul/foundation/CZulString.h>

/// Splits a text at a delimiter. Empty pieces count: "a," has two tokens and "" has one. Copies are independent.
class CZulStringTokenizer : public CZulDiagObject {
 public:
  CZulStringTokenizer(const CZulString& text, char16_t delimiter) : m_Text(text), m_Delimiter(delimiter) {}

  /// Empty after the last token.
  CZulString Next();
  /// False, with an empty `token`, after the last one.
  bool Next(CZulString& token);

  char16_t GetDelimiter() const { return m_Delimiter; }
  void SetDelimiter(char16_t delimiter) { m_Delimiter = delimiter; }
  /// The index at which the next token starts.
  int GetPosition() const { return m_Position; }
  void SetPosition(int position) { m_Position = position; }
  void Reset() { m_Position = 0; }

  /// Lists the tokens up to the first empty one, and leaves the dump verbose.
  void Dump(CZulDump& dump) const override;

 private:
  bool AtEnd() const { return m_Position < 0 || m_Position > m_Text.len(); }

  CZulString m_Text;
  char16_t m_Delimiter;
  int m_Position = 0;
};
