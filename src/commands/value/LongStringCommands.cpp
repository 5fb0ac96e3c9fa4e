/*
 * Moves the full text of one value row between the database and a CZulString, as UTF-8, each
 * command using a single borrowed statement.
 */
#include "commands/value/LongStringCommands.h"

#include <string>

#include <zul/foundation/CZulODBCException.h>

#include "database/CZulODBCConnection.h"
#include "database/Failure.h"

using namespace zul;

CZulObjectFetchLongStringCmdRep::CZulObjectFetchLongStringCmdRep(const ValueKey& key) : m_Key(key) {}

void CZulObjectFetchLongStringCmdRep::Execute(CZulODBCConnection& database) {
  std::string text;
  // The pieces are joined as raw bytes and converted only at the end, so a multi-byte character
  // stays whole even if a piece ends inside it.
  const auto append = [&](std::span<const std::byte> piece) {
    text.append(reinterpret_cast<const char*>(piece.data()), piece.size());
  };
  if (!database.Borrow<CZulODBCObjectFetchLongStringStatement>().ReadLong(m_Key, append)) {
    throw CZulODBCException(Error::ODBC, sqlstate::kGeneral, "The value has no row");
  }
  m_Text = CZulString(std::string_view(text));
}

CZulObjectSaveLongStringCmdRep::CZulObjectSaveLongStringCmdRep(const CZulString& text, const ValueKey& key)
    : m_Text(text), m_Key(key) {}

void CZulObjectSaveLongStringCmdRep::Execute(CZulODBCConnection& database) {
  const std::string text = m_Text.ToUtf8();
  database.Borrow<CZulODBCObjectSaveLongStringStatement>().WriteLong(LongValue(text), m_Key);
}
