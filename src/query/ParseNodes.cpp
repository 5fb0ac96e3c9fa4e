/*
 * Gives the nodes of the parse tree their ownership, teardown and debug dump, and keeps the one
 * error that a parse reports. A node owns its data and its next sibling, and the data owns the
 * operand nodes below it, so a tree is freed and dumped from its root. Sibling lists and the
 * right-leaning chains of sums and products can be of any length, so they are walked in loops,
 * while other operands recurse. The dump writers depend on each opened bracket and indent being
 * closed by the matching helper.
 */
#include <array>
#include <vector>

#include <zul/foundation/CZulDump.h>
#include <zul/foundation/CZulString.h>

#include "foundation/Text.h"
#include "query/CZulQueryParseTree.h"

namespace zul {
namespace {

using Node = CZulQueryParseNode;

constexpr const char* kUnrecognized = "(Unrecognized Parse Node)";

// Indexed by node kind. The fill comes first so that a kind without a line of its own still has a
// printable name instead of a null pointer. An index past DataID_Expr would not compile, so a new
// highest kind means a new array size.
constexpr std::array<const char*, Node::DataID_Expr + 1> kKindNames = [] {
  std::array<const char*, Node::DataID_Expr + 1> names{};
  names.fill(kUnrecognized);
  names[Node::Invalid_Node] = "(Invalid Node)";
  names[Node::Event_Query] = "(Event_Query)";
  names[Node::Contact_Query] = "(Contact_Query)";
  names[Node::Distribution_List_Query] = "(Distribution_List_Query)";
  names[Node::Resource_Query] = "(Resource_Query)";
  names[Node::Attachment_Query] = "(Attachment_Query)";
  names[Node::Invitation_Query] = "(Invitation_Query)";
  names[Node::Project_Query] = "(Project_Query)";
  names[Node::Query_Expression] = "(Query_Expression)";
  names[Node::Expression_List] = "(Expression_List)";
  names[Node::Expression] = "(Expression)";
  names[Node::ANY_Expr] = "(ANY_Expr)";
  names[Node::ALL_Expr] = "(ALL_Expr)";
  names[Node::Expr1] = "(Expr1)";
  names[Node::Any_Attributes_Expr] = "(Any_Attributes_Expr)";
  names[Node::All_Attributes_Expr] = "(All_Attributes_Expr)";
  names[Node::Any_Keywords_Expr] = "(Any_Keywords_Expr)";
  names[Node::All_Keywords_Expr] = "(All_Keywords_Expr)";
  names[Node::Order_By_Node] = "(Order_By_Node)";
  names[Node::Relational_Expr] = "(Relational_Expr)";
  names[Node::Null_Expr] = "(Null_Expr)";
  names[Node::List_Expr] = "(List_Expr)";
  names[Node::Range_Expr] = "(Range_Expr)";
  names[Node::Pattern_Expr] = "(Pattern_Expr)";
  names[Node::Simple_Expr] = "(Simple_Expr)";
  names[Node::Paren_Simple_Expr] = "(Paren_Simple_Expr)";
  names[Node::Simple_Expr_List] = "(Simple_Expr_List)";
  names[Node::Name_List] = "(Name_List)";
  names[Node::Keyword_Name] = "(Keyword_Name)";
  names[Node::Attribute_Name] = "(Attribute_Name)";
  names[Node::Term] = "(Term)";
  names[Node::Factor] = "(Factor)";
  names[Node::Primary] = "(Primary)";
  names[Node::Unary] = "(Unary)";
  names[Node::String_Literal] = "(String_Literal)";
  names[Node::Numeric_Literal] = "(Numeric_Literal)";
  names[Node::Date_Literal] = "(Date_Literal)";
  names[Node::Time_Literal] = "(Time_Literal)";
  names[Node::Timestamp_Literal] = "(Timestamp_Literal)";
  names[Node::OID_Literal] = "(OID_Literal)";
  return names;
}();

/// A node's own lines before what hangs to its right: its kind and its data.
void OpenNode(CZulDump& dump, const Node& node) {
  // The indent and the first bracket stay open; CloseLastNode or CloseNodeWithSibling must end
  // them.
  dump << indent << endl << "[" << node.GetKindName() << ":" << endl;
  if (const CZulQueryNodeData* data = node.GetData()) {
    dump << "[Data:";
    data->Dump(dump);
    dump << "]" << endl;
  } else {
    dump << "[No Data]" << endl;
  }
}

/// What hangs to the right of the last node of a chain, and its end.
void CloseLastNode(CZulDump& dump) { dump << "[No Siblings]" << endl << "]" << unindent << endl; }

/// The end of a node whose sibling has just been written.
void CloseNodeWithSibling(CZulDump& dump) { dump << "]" << endl << "]" << unindent << endl; }

// The label carries the opening bracket and the closing one is added here, whereas the empty text
// is printed as it is and needs both of its own.
void Operand(CZulDump& dump, const CZulQueryNodePtr& node, const char* label, const char* empty) {
  if (node) {
    dump << label;
    node->Dump(dump);
    dump << "]";
  } else {
    dump << empty;
  }
  dump << endl;
}

void Token(CZulDump& dump, const char* label, const CZulQueryToken& token) {
  dump << label;
  token.Dump(dump);
  dump << "]" << endl;
}

// Open and Close are a pair: each Open leaves one indent and one bracket that a later Close takes
// back.
void Open(CZulDump& dump, const char* header) { dump << indent << endl << header << endl; }
void Close(CZulDump& dump) { dump << "]" << unindent << endl; }

/// The labels of a sum's or a product's dump.
struct ChainLabels {
  const char* header;
  const char* first;
  const char* firstEmpty;
  const char* op;
  const char* rest;
  const char* restEmpty;
};

/// Writes a sum or a product whose right operands are nodes of the same data, to any length: the openings in a loop,
/// then the closings, exactly as the nested dumps would write them.
template <class Data, CZulQueryNodePtr Data::*First>
void DumpChain(CZulDump& dump, const Data& head, const ChainLabels& labels) {
  // The right-hand nodes whose brackets are still open, outermost first. The head's own node is
  // not among them, as its caller writes it.
  std::vector<const Node*> opened;
  for (const Data* data = &head;;) {
    Open(dump, labels.header);
    Operand(dump, data->*First, labels.first, labels.firstEmpty);
    const Node* right = data->m_Right.get();
    if (!right) {
      dump << labels.restEmpty << endl;
      break;
    }
    Token(dump, labels.op, data->m_Operator);
    dump << labels.rest;
    // Null when the right operand has no data or data of another type; such a node ends the chain
    // and dumps itself.
    const auto* next = dynamic_cast<const Data*>(right->GetData());
    if (!next) {
      right->Dump(dump);
      dump << "]" << endl;
      break;
    }
    // The same text that OpenNode writes up to the data, which the next turn of the loop then
    // prints. It must change together with OpenNode.
    dump << indent << endl << "[" << right->GetKindName() << ":" << endl << "[Data:";
    opened.push_back(right);
    data = next;
  }
  Close(dump);
  // Closes from the innermost node outwards. For a - b - c the loop above opens three data blocks
  // and two nodes: the Close before this loop ends the block of c, the first turn ends the node of
  // c and the block of b, and the second ends the node of b and the block of a.
  for (auto node = opened.rbegin(); node != opened.rend(); ++node) {
    dump << "]" << endl;
    if (const Node* sibling = (*node)->GetSibling()) {
      dump << "[Right Sibling:";
      sibling->Dump(dump);
      CloseNodeWithSibling(dump);
    } else {
      CloseLastNode(dump);
    }
    dump << "]" << endl;
    Close(dump);
  }
}

/// Takes apart a sum's or a product's right operands one by one, so that no destructor recurses along the chain.
template <class Data>
void ReleaseChain(CZulQueryNodePtr right) {
  while (right) {
    auto* data = dynamic_cast<Data*>(right->GetData());
    // The rest of the chain is moved out before its node dies, so the data's destructor finds
    // m_Right empty and stops at once. Data of another type ends the loop, and its node is
    // destroyed in the ordinary way.
    CZulQueryNodePtr next = data ? std::move(data->m_Right) : nullptr;
    right = std::move(next);
  }
}

}  // namespace

}  // namespace zul

using zul::endl;
using zul::indent;
using zul::unindent;

CZulQueryParseNode::CZulQueryParseNode(uint32_t kind) : m_Kind(kind) {}

CZulQueryParseNode::~CZulQueryParseNode() {
  // Each sibling is cut from its successor before it is deleted, so a long list does not nest one
  // destructor call per node.
  std::unique_ptr<CZulQueryParseNode> next = std::move(m_Sibling);
  while (next) next = std::move(next->m_Sibling);
}

// Takes ownership, and deletes the sibling held before together with all that follows it.
void CZulQueryParseNode::SetSibling(CZulQueryParseNode* sibling) { m_Sibling.reset(sibling); }

// Takes ownership and deletes the data held before.
void CZulQueryParseNode::SetData(CZulQueryNodeData* data) { m_Data.reset(data); }

// The bounds check covers kinds above the table, which share the name of those without an entry.
const char* CZulQueryParseNode::GetKindName() const {
  return m_Kind < zul::kKindNames.size() ? zul::kKindNames[m_Kind] : zul::kUnrecognized;
}

// Siblings are nested in the output but not in calls. For a list of three, two nodes open a
// sibling bracket, the third is closed as the last, and two identical closings follow, so a
// counter is enough to remember them.
void CZulQueryParseNode::Dump(CZulDump& dump) const {
  int withSibling = 0;
  const CZulQueryParseNode* node = this;
  for (; node->GetSibling(); node = node->GetSibling()) {
    zul::OpenNode(dump, *node);
    dump << "[Right Sibling:";
    ++withSibling;
  }
  zul::OpenNode(dump, *node);
  zul::CloseLastNode(dump);
  for (; withSibling > 0; --withSibling) zul::CloseNodeWithSibling(dump);
}

CZulQueryNodeData::~CZulQueryNodeData() = default;

// The default for data that does not override it: no SQL at all.
std::string CZulQueryNodeData::GenerateSQL(int /*indent*/) const { return {}; }

CZulQueryServerSetData::~CZulQueryServerSetData() = default;

void CZulQueryServerSetData::Dump(CZulDump& dump) const {
  dump << indent << endl << "[Server Set: " << indent << endl;
  for (const CZulServer& server : m_Servers) dump << "Server LID:" << server.GetLocationID() << endl;
  dump << unindent << "]" << unindent << endl;
}

CZulQueryNodeList::~CZulQueryNodeList() = default;

// Only the head is dumped by name; its own Dump follows the siblings and so prints the whole list.
void CZulQueryNodeList::Dump(CZulDump& dump) const {
  dump << indent << endl;
  if (m_Head) {
    dump << "[List Head: ";
    m_Head->Dump(dump);
    dump << "]";
  } else {
    dump << "[List is Empty]";
  }
  dump << endl << unindent << endl;
}

CZulQueryAndList::~CZulQueryAndList() = default;

CZulQueryOrList::~CZulQueryOrList() = default;

CZulQueryRelationalData::~CZulQueryRelationalData() = default;

void CZulQueryRelationalData::Dump(CZulDump& dump) const {
  zul::Open(dump, "[Relational Expression Data:");
  zul::Operand(dump, m_Left, "[Left: ", "[Left: Empty]");
  zul::Token(dump, "[Operator: ", m_Operator);
  zul::Operand(dump, m_Right, "[Right: ", "[Right: Empty]");
  zul::Close(dump);
}

CZulQueryInData::~CZulQueryInData() = default;

void CZulQueryInData::Dump(CZulDump& dump) const {
  zul::Open(dump, "[IN Expression List Data:");
  zul::Operand(dump, m_Expression, "[Expression: ", "[Expression: Empty]");
  zul::Operand(dump, m_List, "[Head: ", "[Head: Empty]");
  zul::Close(dump);
}

CZulQueryNullData::~CZulQueryNullData() = default;

// A name from an ATTRIBUTES or KEYWORDS list arrives here too, as a presence test with m_NotNull
// set.
void CZulQueryNullData::Dump(CZulDump& dump) const {
  zul::Open(dump, "[NULL Expression Data:");
  zul::Operand(dump, m_Expression, "[Expression: ", "[Expression: Empty]");
  dump << (m_NotNull ? "[Not Null: True]" : "[Not Null: False]") << endl;
  zul::Close(dump);
}

CZulQueryRangeData::~CZulQueryRangeData() = default;

void CZulQueryRangeData::Dump(CZulDump& dump) const {
  zul::Open(dump, "[Range Data:");
  zul::Operand(dump, m_Expression, "[Expression: ", "[Expression: Empty]");
  zul::Operand(dump, m_Lower, "[Lower Bound: ", "[Lower Bound: Empty]");
  zul::Operand(dump, m_Upper, "[Upper Bound: ", "[Upper Bound: Empty]");
  zul::Close(dump);
}

CZulQueryPatternData::~CZulQueryPatternData() = default;

void CZulQueryPatternData::Dump(CZulDump& dump) const {
  zul::Open(dump, "[Pattern Data:");
  zul::Operand(dump, m_Expression, "[Expression: ", "[Expression: Empty]");
  // The pattern is printed only beside an expression; without one the dump shows just the empty
  // expression.
  if (m_Expression) zul::Token(dump, "[Pattern: ", m_Pattern);
  zul::Close(dump);
}

CZulQueryUnaryData::~CZulQueryUnaryData() = default;

void CZulQueryUnaryData::Dump(CZulDump& dump) const {
  zul::Open(dump, "[Unary Data: ");
  if (m_Primary) zul::Token(dump, "[Operator: ", m_Operator);
  zul::Operand(dump, m_Primary, "[Primary: ", "[Primary: Empty]");
  zul::Close(dump);
}

CZulQueryValueData::~CZulQueryValueData() = default;

void CZulQueryValueData::Dump(CZulDump& dump) const {
  dump << indent << endl << "[Value Data: ";
  m_Token.Dump(dump);
  zul::Close(dump);
}

CZulQueryIdentifierData::~CZulQueryIdentifierData() = default;

void CZulQueryIdentifierData::Dump(CZulDump& dump) const {
  zul::Open(dump, "[Identifier Data:");
  zul::Token(dump, "[Identifier: ", m_Name);
  // For a joined value m_Column begins with the alias of its join; for a value of the object's own
  // row it is the plain column.
  dump << "[Alias:      " << CZulString(m_Column) << "]" << endl;
  zul::Close(dump);
}

// The chain has to be released here, before the members are destroyed, because the default
// destruction of m_Right would recurse once per term.
CZulQuerySimpleExprData::~CZulQuerySimpleExprData() { zul::ReleaseChain<CZulQuerySimpleExprData>(std::move(m_Right)); }

void CZulQuerySimpleExprData::Dump(CZulDump& dump) const {
  static constexpr zul::ChainLabels kLabels{
      "[Simple Expression Data: ", "[Term: ", "[Term: Empty]", "[Term Operator: ", "[Simple Expression: ",
      "[Simple Expression: Empty]"};
  zul::DumpChain<CZulQuerySimpleExprData, &CZulQuerySimpleExprData::m_Term>(dump, *this, kLabels);
}

CZulQueryParenData::~CZulQueryParenData() = default;

// Recurses once per pair of parentheses, a depth that the parser bounds with its nesting limit.
void CZulQueryParenData::Dump(CZulDump& dump) const {
  dump << indent << endl;
  if (m_Inner) {
    dump << "[Parenthesized Data: ";
    m_Inner->Dump(dump);
    dump << "]";
  } else {
    dump << "[Parenthesized Data: Empty]";
  }
  dump << endl << unindent << endl;
}

// As for sums, the factors to the right are released in a loop before the members go.
CZulQueryTermData::~CZulQueryTermData() { zul::ReleaseChain<CZulQueryTermData>(std::move(m_Right)); }

void CZulQueryTermData::Dump(CZulDump& dump) const {
  static constexpr zul::ChainLabels kLabels{"[Term Data:",        "[Factor: ", "[Factor: Empty]",
                                            "[Factor Operator: ", "[Term: ",   "[Term: Empty]"};
  zul::DumpChain<CZulQueryTermData, &CZulQueryTermData::m_Factor>(dump, *this, kLabels);
}

CZulQueryParseError::~CZulQueryParseError() = default;

void CZulQueryParseError::SetError(zul::ParseCode code, int32_t priority, int32_t position, const char* message) {
  // Strictly greater, so the first error of the highest priority stays. With errors of priority 5,
  // 5 and 7 in turn, the second is dropped and the third replaces the first. After Clear, a
  // priority of zero or less is not recorded.
  if (priority <= m_Priority) return;
  m_Code = code;
  m_Priority = priority;
  m_Position = position;
  zul::CopyText(message ? message : "", m_Message, kMessageSize);
}

// Resetting the priority matters most: a leftover one would suppress weaker errors of the next
// parse.
void CZulQueryParseError::Clear() {
  m_Code = 0;
  m_Priority = 0;
  m_Position = 0;
  m_Message[0] = '\0';
}

void CZulQueryParseError::Dump(CZulDump& dump) const {
  dump << "[Query Parse Error:     " << m_Message << endl;
  dump << " At character position: " << m_Position << endl;
  dump << " With priority: " << m_Priority << " ]" << endl;
}
