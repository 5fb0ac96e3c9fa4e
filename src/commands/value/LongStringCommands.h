#pragma once

#include <zul/foundation/CZulString.h>

#include "commands/CZulCmdRepT.h"
#include "database/statements/ValueStatements.h"

// The whole text of a value whose StringValue holds only its start. Commands that read or write value rows run these on
// their own connection, with RunOn; the text is stored as UTF-8.

/// Reads the text of one value row; a row that is missing raises ODBC.
class CZulObjectFetchLongStringCmdRep final : public CZulCmdRepT<CZulObjectFetchLongStringCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulObjectFetchLongStringCmdRep"};

  CZulObjectFetchLongStringCmdRep() = default;
  explicit CZulObjectFetchLongStringCmdRep(const zul::ValueKey& key);

  const CZulString& Text() const { return m_Text; }
  const zul::ValueKey& Key() const { return m_Key; }

  void Request(auto& wire) {
    int32_t sequence = m_Key.sequence;
    wire(m_Key.record, m_Key.column, sequence);
    m_Key.sequence = static_cast<int16_t>(sequence);
  }
  void Reply(auto& wire) { wire(m_Text); }

  void Execute(CZulODBCConnection& database) override;

 private:
  zul::ValueKey m_Key;
  CZulString m_Text;
};
using CZulObjectFetchLongStringCmd = CZulCmdT<CZulObjectFetchLongStringCmdRep>;

/// Writes the text of a value row that is there already.
class CZulObjectSaveLongStringCmdRep final : public CZulCmdRepT<CZulObjectSaveLongStringCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulObjectSaveLongStringCmdRep"};

  CZulObjectSaveLongStringCmdRep() = default;
  CZulObjectSaveLongStringCmdRep(const CZulString& text, const zul::ValueKey& key);

  const CZulString& Text() const { return m_Text; }
  const zul::ValueKey& Key() const { return m_Key; }

  void Request(auto& wire) { wire(m_Key.record, m_Key.column, m_Key.sequence, m_Text); }
  void Reply(auto& /*wire*/) {}

  void Execute(CZulODBCConnection& database) override;

 private:
  CZulString m_Text;
  zul::ValueKey m_Key;
};
using CZulObjectSaveLongStringCmd = CZulCmdT<CZulObjectSaveLongStringCmdRep>;
