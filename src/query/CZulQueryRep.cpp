/*
 * Turns a query's text into a parse tree and the SQL generated from it, and keeps the outcome
 * beside the text. Reset puts an unparsed tree in place, Parse fills it and derives the SQL and
 * the select list, and a failure stays in m_Error for ThrowParseError to raise. A successful parse
 * also registers the query's attribute types from other servers with those servers.
 */
#include "query/CZulQueryRep.h"

#include <zul/foundation/CZulDump.h>
#include <zul/foundation/CZulQueryParseException.h>

#include "query/QuerySQL.h"

using namespace zul;

CZulQueryRep::CZulQueryRep(const CZulString& text, const CZulServer& server) : m_Text(text) {
  m_Server.Rebind(server);
  Reset();
}

CZulQueryRep::~CZulQueryRep() = default;

CZulRep* CZulQueryRep::Clone() const { return new CZulQueryRep(m_Text, m_Server); }

void CZulQueryRep::Reset() {
  m_NeedsParse = true;
  m_Tree = std::make_unique<CZulQueryParseTree>(m_Server, CZulIString(m_Text));
}

bool CZulQueryRep::Parse(bool throwOnError) {
  m_Error.Clear();
  const bool parsed = m_Tree->Parse(m_Error);
  // Holds each server once, however many of its types the query uses, so that the loop at the end
  // updates it once: three types added on two remote servers make two UpdateNow calls.
  CZulOIDListT<CZulServer> updates;
  if (parsed) {
    // The alternatives that the parser tried and left may have recorded errors.
    m_Error.Clear();
    m_NeedsParse = false;
    m_SelectList = m_Tree->GetSelectTypes();
    m_SQL = CZulString("select" + std::string(kQueryObjectColumns) + m_Tree->GenerateSQL());
    const LID local = CZulServer::LocalServer.GetServerLID(/*fetch=*/true);
    for (const CZulType& type : m_Tree->GetAttributeList()) {
      if (type.GetLocationID() == local) continue;
      const CZulServer server = CZulServer::FindServer(type.GetLocationID());
      if (server.IsNull() || !server.AddQueryType(type, /*updateNow=*/false)) continue;
      if (!updates.contains(server)) updates.push_back(server);
    }
  } else if (throwOnError) {
    ThrowParseError();
  }
  for (const CZulServer& server : updates) server.UpdateNow();
  return parsed;
}

void CZulQueryRep::ThrowParseError() const {
  throw CZulQueryParseException(Error::QueryParse, m_Text.ToUtf8(), m_Error.GetMessage(), m_Error.GetPosition());
}

void CZulQueryRep::Dump(CZulDump& dump) const {
  // Parse writes m_Error and, on success, the SQL and the select list, so the constness has to be
  // cast away.
  auto& self = const_cast<CZulQueryRep&>(*this);
  self.Parse(/*throwOnError=*/false);
  dump << "CZulQuery:  Expression: " << m_Text.ToUtf8();
  if (dump.IsVerbose()) dump << "CZulQueryParseTree: " << indent << endl << *m_Tree;
  dump << endl << "Generated SQL: " << m_SQL.ToUtf8() << endl;
  dump << endl << "Result set:" << endl << m_Results;
  dump << unindent << endl;
}
