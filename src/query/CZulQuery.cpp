/*
 * Runs queries written as text, and offers four look-ups by type that need no text. The text, the
 * server and what is worked out from them live in a rep, which is reset when either of the two
 * changes. Execute parses if the rep still needs it, sends a command to the local server, and
 * keeps the results in the rep as well as returning them.
 */
#include <zul/objects/CZulObject.h>
#include <zul/query/CZulQuery.h>
#include <zul/values/CZulDIDMap.h>

#include "commands/query/QueryCommand.h"
#include "query/CZulQueryRep.h"

using namespace zul;

CZulQuery::CZulQuery() = default;

CZulQuery::CZulQuery(const CZulString& text, const CZulServer& server) : CZulHandle(new CZulQueryRep(text, server)) {}

CZulQuery::CZulQuery(CZulQueryRep* rep) : CZulHandle(rep) {}

CZulQuery::CZulQuery(const CZulQuery& other) = default;

CZulQuery& CZulQuery::operator=(const CZulQuery& other) {
  Rebind(other);
  return *this;
}

CZulQuery::~CZulQuery() = default;

CZulQueryRep* CZulQuery::Rep() const { return RepAs<CZulQueryRep>(); }

CZulServer CZulQuery::GetServer() const { return Rep()->m_Server; }

CZulString CZulQuery::GetQuery() const { return Rep()->m_Text; }

void CZulQuery::SetServer(const CZulServer& server) {
  CZulQueryRep* rep = OwnRepAs<CZulQueryRep>();
  rep->m_Server.Rebind(server);
  // What was worked out for the old server no longer counts.
  rep->Reset();
}

void CZulQuery::SetQuery(const CZulString& text) {
  CZulQueryRep* rep = OwnRepAs<CZulQueryRep>();
  rep->m_Text = text;
  // The tree, the SQL and the error belong to the old text.
  rep->Reset();
}

bool CZulQuery::Parse(bool throwOnError) { return Rep()->Parse(throwOnError); }

CZulString CZulQuery::GetParseErrorMessage() const { return CZulString(Rep()->m_Error.GetMessage()); }

int CZulQuery::GetParseErrorPosition() const { return Rep()->m_Error.GetPosition(); }

CZulString CZulQuery::GetSQL() const { return Rep()->m_SQL; }

// Reads the tree as it stands and does not parse by itself, so Parse has to come first. The list
// is also kept in the rep, and each call replaces it.
CZulOIDListT<CZulType> CZulQuery::GetSelectList() const {
  Rep()->m_SelectList = Rep()->m_Tree->GetSelectTypes();
  return Rep()->m_SelectList;
}

CZulOIDListT<CZulType> CZulQuery::GetAttributeList() const { return Rep()->m_Tree->GetAttributeList(); }

CZulString CZulQuery::GetAttributeNameList() const { return Rep()->m_Tree->GetAttributeNameList(); }

CZulObjectListT<CZulObject> CZulQuery::Execute() {
  CZulQueryRep* rep = Rep();
  // A query that is parsed already is not parsed again. A failed parse ends here, before any
  // command is made.
  if (rep->m_NeedsParse && !rep->Parse(/*throwOnError=*/false)) rep->ThrowParseError();
  // The local server runs every query, over its own objects and the copies that it keeps.
  CZulQueryCmd command(*this);
  command.SendLocal();
  rep->m_Results = command->Results();
  return rep->m_Results;
}

// Finds the objects that have at least one of the types. For types A and B, an object with only A
// is found here and by NotAllAttributeQuery, but not by AllAttributeQuery or NotAnyAttributeQuery.
CZulObjectListT<CZulObject> CZulQuery::AnyAttributeQuery(Scope scope, const CZulServer& server,
                                                         const CZulOIDListT<CZulType>& types) {
  return CZulType::FindObjectsWithAny(server, types).GetObjects(server, scope, /*checkRead=*/true);
}

CZulObjectListT<CZulObject> CZulQuery::AllAttributeQuery(Scope scope, const CZulServer& server,
                                                         const CZulOIDListT<CZulType>& types) {
  return CZulType::FindObjectsWithAll(server, types).GetObjects(server, scope, /*checkRead=*/true);
}

CZulObjectListT<CZulObject> CZulQuery::NotAnyAttributeQuery(Scope scope, const CZulServer& server,
                                                            const CZulOIDListT<CZulType>& types) {
  return CZulType::FindObjectsWithNotAny(server, types).GetObjects(server, scope, /*checkRead=*/true);
}

CZulObjectListT<CZulObject> CZulQuery::NotAllAttributeQuery(Scope scope, const CZulServer& server,
                                                            const CZulOIDListT<CZulType>& types) {
  return CZulType::FindObjectsWithNotAll(server, types).GetObjects(server, scope, /*checkRead=*/true);
}
