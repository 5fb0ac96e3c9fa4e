/*
 * Answers by delegation: the plan yields the statement, the selected types and the attribute
 * lists, while the root node is only lent to it for the condition and dumps itself.
 */
#include "query/CZulQueryParseTree.h"

#include <zul/foundation/CZulDump.h>

#include "query/QueryNames.h"

CZulQueryParseTree::CZulQueryParseTree() = default;

CZulQueryParseTree::CZulQueryParseTree(const CZulServer& server, const CZulIString& text)
    : m_Text(text), m_Server(server) {}

// Members are destroyed in reverse order of declaration, which would take the plan first; the
// reset destroys the nodes while the plan and the server still exist.
CZulQueryParseTree::~CZulQueryParseTree() { m_Root.reset(); }

bool CZulQueryParseTree::Parse(CZulQueryParseError& error) { return Parse(error, zul::ServerNames(m_Server)); }

// Before a root is set, the plan receives a null condition here.
std::string CZulQueryParseTree::GenerateSQL() const { return m_Plan.Statement(m_Root.get()); }

CZulTypeReferenceList CZulQueryParseTree::GetSelectTypes() const { return m_Plan.GetSelectTypes(); }

CZulOIDListT<CZulType> CZulQueryParseTree::GetAttributeList() const { return m_Plan.GetAttributeList(); }

CZulString CZulQueryParseTree::GetAttributeNameList() const { return m_Plan.GetAttributeNameList(); }

void CZulQueryParseTree::Dump(CZulDump& dump) const {
  using zul::endl;
  dump << "Query Parse Tree:" << endl;
  if (m_Server == CZulServer::NoServer) {
    dump << "  Server [ NoServer ]" << endl;
  } else {
    dump << "  Server [ " << m_Server << "]" << endl;
  }
  dump << "  Query  [ " << m_Text << "]" << endl;
  if (m_Root) {
    dump << "  Tree   [ ";
    m_Root->Dump(dump);
    dump << "]" << endl;
  } else {
    dump << "  Empty Tree" << endl;
  }
}
