#include "query/CZulQueryParseTree.h"

#include <zul/foundation/CZulDump.h>

CZulQueryParseTree::CZulQueryParseTree() = default;

CZulQueryParseTree::CZulQueryParseTree(const CZulServer& server, const CZulIString& text)
    : m_Lexer(text), m_Server(server) {}

CZulQueryParseTree::~CZulQueryParseTree() { m_Root.reset(); }

CZulTypeReferenceList CZulQueryParseTree::GetSelectTypes() const { return m_SelectTypes; }

CZulOIDListT<CZulType> CZulQueryParseTree::GetAttributeList() const {
  CZulOIDListT<CZulType> types;
  for (const CZulType& type : m_AttributeTypes) types.push_back(type);
  return types;
}

CZulString CZulQueryParseTree::GetAttributeNameList() const {
  std::u16string names;
  for (const CZulType& type : m_AttributeTypes) {
    if (!names.empty()) names += u", ";
    names += type.GetInternalName().View();
  }
  return names;
}

void CZulQueryParseTree::Dump(CZulDump& dump) const {
  using zul::endl;
  dump << "Query Parse Tree:" << endl;
  if (m_Server == CZulServer::NoServer) {
    dump << "  Server [ NoServer ]" << endl;
  } else {
    dump << "  Server [ " << m_Server << "]" << endl;
  }
  dump << "  Query  [ " << m_Lexer.GetText() << "]" << endl;
  if (m_Root) {
    dump << "  Tree   [ ";
    m_Root->Dump(dump);
    dump << "]" << endl;
  } else {
    dump << "  Empty Tree" << endl;
  }
}
