// The texts of a parsed query's nodes, which the plan of its statement puts together. Nothing the user typed reaches
// the SQL but literals, each checked to be one literal.

#include <cstdint>
#include <string>
#include <string_view>

#include <zul/types/CZulType.h>

#include "foundation/Text.h"
#include "objects/NativeFields.h"
#include "query/CZulQueryParseTree.h"
#include "query/QuerySQL.h"

using namespace zul;

namespace zul {

// QueryPlan::Statement puts this text after "group by" too. It opens with a line feed, so no blank
// is needed before it there. A column added here joins the grouping as well.
const std::string_view kQueryObjectColumns =
    "\n        OID_Type, OID_LID, OID_DID, Owner_DID, ACL, LastModifierLID,   \n        LastModifierDID, "
    "ZULObjects.xTimestamp, ConflictTime, _Last_Name, _First_Name, \n        _Middle_Name, _Time_Range_Start, "
    "_Time_Range_Finish, _Company,    \n        _Email, _Work_Phone, _Home_Phone, _Home_City,                     \n"
    "        _Home_Country, _Home_State, _Home_Zip, _Work_City,                 \n        _Work_Country, _Work_State, "
    "_Work_Zip, _Due_Date, _Title,          \n        _Completion, _Priority, _Event_Type";

// The leading dot lets a caller append the result straight to a join's alias. An empty result also
// serves as a test: GetSelectText selects nothing for such a kind.
std::string_view ValueColumnOf(Scope kind) {
  switch (kind) {
    case Scope::StringType:
    case Scope::URLType:
    case Scope::PhoneType:
    case Scope::EMailType: return ".StringValue";
    // A reference is compared by its DID alone, though GetSelectText reads its type and LID as
    // well.
    case Scope::OIDType: return ".IDValue_DID";
    case Scope::DateTimeType:
    case Scope::DateType:
    case Scope::TimeType: return ".DateValue";
    case Scope::IntegerType:
    case Scope::BooleanType: return ".NumberValue";
    // Comparing a range means comparing its start; the finish appears only among the selected
    // columns.
    case Scope::DateTimeRangeType: return ".DateStartValue";
    case Scope::FloatType: return ".FloatValue";
    case Scope::CurrencyType: return ".MoneyValue";
    default: return {};
  }
}

std::string_view NativeColumnOf(const CZulType& type) {
  if (type.IsNull() || !type.IsNative()) return {};
  for (const NativeField& field : kNativeFields) {
    // The LID takes no part in the match, and the first entry with this DID wins.
    if (field.typeDID == type.GetDataID()) return field.column;
  }
  return {};
}

// The cast keeps the 32 bits and changes how they are read: 4294967295 becomes "-1", while 7 stays
// "7". Without it, large numbers would not match their stored form.
std::string RowNumber(uint32_t value) { return std::to_string(static_cast<int32_t>(value)); }

}  // namespace zul

namespace {

/// The kinds whose SQL is their data's.
bool PassesThrough(uint32_t kind) {
  using enum CZulQueryParseNode::Kind;
  // The two ranges rest on the order of the enumerators in Kind. A kind inserted or moved between
  // their ends changes what passes here, and with it what GenerateSQL accepts.
  return kind == Query_Expression || kind == Expression_List || kind == Expression || kind == Expr1 ||
         (kind >= Relational_Expr && kind <= Primary) || (kind >= Unary && kind <= From_Node) ||
         kind == LocationID_Expr || kind == DataID_Expr;
}

/// The data of a node whose SQL is that data's, when it is of the class asked for.
template <class Data>
const Data* PassedThroughTo(const CZulQueryParseNode& node) {
  // Null covers three cases: a kind that does not pass, a node without data, and data of another
  // class. ChainSQL then falls back to the node's own GenerateSQL.
  return PassesThrough(node.GetKind()) ? dynamic_cast<const Data*>(node.GetData()) : nullptr;
}

std::string SQLOf(const CZulQueryNodePtr& node, int indent) { return node ? node->GenerateSQL(indent) : std::string(); }

std::string TextOf(const CZulQueryToken& token) { return ToUtf8(token.Text()); }

/// A string literal whose content is `content`, every quote in it doubled.
std::string Quoted(std::u16string_view content) {
  std::u16string literal = u"'";
  for (const char16_t unit : content) {
    literal += unit;
    // The second quote makes the first one part of the value: O'Brien becomes 'O''Brien'.
    if (unit == u'\'') literal += u'\'';
  }
  literal += u'\'';
  return ToUtf8(literal);
}

/// Whether the text is one string literal: quotes around it, and every quote inside doubled.
bool IsOneStringLiteral(std::u16string_view text) {
  // The length is tested first because a lone quote would otherwise count as both the opening and
  // the closing one.
  if (text.size() < 2 || text.front() != u'\'' || text.back() != u'\'') return false;
  const std::u16string_view inside = text.substr(1, text.size() - 2);
  for (size_t at = 0; at < inside.size(); ++at) {
    if (inside[at] != u'\'') continue;
    // A quote with no partner right after it would end the literal there, whether it stands last
    // or before another character.
    if (at + 1 == inside.size() || inside[at + 1] != u'\'') return false;
    // Steps over the partner, so that it is not taken for the start of a new pair. With a''b
    // inside, the pair is passed as one and the text is accepted; with three quotes inside, the
    // third has no partner and it is refused.
    ++at;
  }
  return true;
}

/// The string literal as written when it is one; else a literal of all that it holds, so that nothing in it can end
/// the string early.
std::string StringLiteral(const CZulQueryToken& token) {
  const std::u16string_view text = token.Text();
  // When the text is refused, its outer quotes become content too: 'a'b' turns into '''a''b'''.
  return IsOneStringLiteral(text) ? TextOf(token) : Quoted(text);
}

bool OnlyOf(std::u16string_view text, std::u16string_view allowed) {
  // Empty text is refused, which also lets Literal call front() after this test.
  return !text.empty() && text.find_first_not_of(allowed) == std::u16string_view::npos;
}

/// Whether the text is `opening`, characters of `allowed` and `closing`.
bool IsEscape(std::u16string_view text, std::u16string_view opening, std::u16string_view allowed,
              std::u16string_view closing) {
  // The strict comparison demands at least one character in between and keeps the opening and
  // closing from overlapping. It must come first, since the length passed to substr would wrap
  // around for a shorter text.
  return text.size() > opening.size() + closing.size() && text.starts_with(opening) && text.ends_with(closing) &&
         OnlyOf(text.substr(opening.size(), text.size() - opening.size() - closing.size()), allowed);
}

/// A literal of the form that its kind has; any other text becomes a string literal, which compares as a value.
std::string Literal(const CZulQueryToken& token) {
  const std::u16string_view text = token.Text();
  // Neither a quote nor a brace is among these characters, so the escape cannot close before its
  // end.
  constexpr std::u16string_view kDateAndTime = u"0123456789-: .";
  bool wellFormed = false;
  switch (token.GetKind()) {
    case CZulQueryToken::StringLiteral:
    case CZulQueryToken::Pattern: return StringLiteral(token);
    // 12.5 goes out as it is, while .5 becomes the string '.5'.
    case CZulQueryToken::NumericLiteral: wellFormed = OnlyOf(text, u"0123456789.") && text.front() != u'.'; break;
    case CZulQueryToken::DateLiteral:
    case CZulQueryToken::TimeLiteral:
    case CZulQueryToken::TimestampLiteral:
      // Each of the three forms is accepted for all three kinds; the token's kind does not have to
      // match the escape's letter.
      wellFormed = IsEscape(text, u"{ts'", kDateAndTime, u"'}") || IsEscape(text, u"{d'", kDateAndTime, u"'}") ||
                   IsEscape(text, u"{t'", kDateAndTime, u"'}");
      break;
    case CZulQueryToken::OIDLiteral: wellFormed = IsEscape(text, u"{oid '", u"0123456789@", u"'}"); break;
    default: break;
  }
  // An empty token of these kinds stays empty instead of becoming a pair of quotes. Kinds without
  // a case above are quoted.
  return wellFormed || text.empty() ? TextOf(token) : Quoted(text);
}

/// The text of "+", "-", "*", "/" or a comparison; no other text passes.
std::string Operator(const CZulQueryToken& token) {
  const std::u16string_view text = token.Text();
  // The text must equal an entry exactly, so an operator with blanks around it or in another
  // spelling gives the marker below.
  for (const std::u16string_view known : {u"+", u"-", u"*", u"/", u"=", u"!=", u"<", u">", u"<=", u">="}) {
    if (text == known) return ToUtf8(text);
  }
  return "(Invalid Operator)";
}

/// A chain of sums or of products, walked in a loop however long it is.
template <class Data, CZulQueryNodePtr Data::*kFirst>
std::string ChainSQL(const Data& head, int indent) {
  std::string text;
  // Follows m_Right as long as it leads to data of the same class, which avoids one level of
  // recursion per operand. The operands are written flat, without parentheses: a chain of a, b and
  // c gives "a - b + c", which SQL groups from the left.
  for (const Data* data = &head; data != nullptr && data->*kFirst;) {
    text += (data->*kFirst)->GenerateSQL(indent);
    if (!data->m_Right) break;
    text += " " + Operator(data->m_Operator) + " ";
    const CZulQueryParseNode& right = *data->m_Right;
    data = PassedThroughTo<Data>(right);
    // The right side is no further link of this chain, so it writes its own text as the last
    // operand, and the null pointer ends the loop.
    if (data == nullptr) text += right.GenerateSQL(indent);
  }
  return text;
}

}  // namespace

namespace zul {

std::string CombineSiblingSQL(const CZulQueryParseNode* first, std::string_view separator, int indent, bool negated) {
  // Children start after "(" or after "not (", which are one and five characters wide; their own
  // line breaks then line up under the first child.
  const int childIndent = indent + (negated ? 5 : 1);
  std::string result;
  int count = 0;
  for (const CZulQueryParseNode* node = first; node != nullptr; node = node->GetSibling()) {
    std::string text = node->GenerateSQL(childIndent);
    // A node without text must not count, or a separator would be left with nothing beside it.
    if (text.empty()) continue;
    if (count > 0) {
      result += separator;
      result += '\n';
      result.append(static_cast<size_t>(indent), ' ');
    }
    result += text;
    ++count;
  }
  // Returns before "not " is added, so a negated chain without texts is empty too and callers can
  // leave it out.
  if (count == 0) return result;
  // The parentheses keep the separator from mixing with what surrounds it. Texts A and B with " or
  // ", negated at indent 0, give "not (A or", a line feed and "B)"; a single text gets none.
  if (count > 1) result = "(" + result + ")";
  return negated ? "not " + result : result;
}

}  // namespace zul

std::string CZulQueryParseNode::GenerateSQL(int indent) const {
  const auto combined = [&](std::string_view separator, bool negated) {
    // The cast gives null for a node without data or with data that is no list, and the condition
    // is then empty.
    const auto* list = dynamic_cast<const CZulQueryNodeList*>(m_Data.get());
    return list ? CombineSiblingSQL(list->m_Head.get(), separator, indent, negated) : std::string();
  };
  switch (m_Kind) {
    case Invalid_Node: return "(Invalid Node)";
    case Event_Query:
    case Contact_Query:
    case Distribution_List_Query:
    case Resource_Query:
    case Attachment_Query:
    case Invitation_Query:
    case Project_Query: {
      // Without its tree a root finds nothing rather than objects of every class.
      std::string text =
          "\nwhere ZULObjects.OID_Type = " + std::to_string(m_ParseTree ? m_ParseTree->GetObjectTypeScope() : 0);
      // Six blanks precede the conditions below, plus one for their opening parenthesis, so
      // wrapped lines align inside it. The root's own indent is not used.
      constexpr int kConditionIndent = 7;
      if (const std::string conditions = m_Data ? m_Data->GenerateSQL(kConditionIndent) : std::string();
          !conditions.empty()) {
        text += " and\n      " + conditions;
      }
      return text;
    }
    case ANY_Expr:
    case Any_Attributes_Expr:
    case Any_Keywords_Expr: return combined(" or ", /*negated=*/false);
    case ALL_Expr:
    case All_Attributes_Expr:
    case All_Keywords_Expr: return combined(" and ", /*negated=*/false);
    case Not_Any_Attributes_Expr:
    case Not_Any_Keywords_Expr: return combined(" or ", /*negated=*/true);
    case Not_All_Attributes_Expr:
    case Not_All_Keywords_Expr: return combined(" and ", /*negated=*/true);
    case Select_Node:
    // Their texts come from the plan's lists in QueryPlan::Statement; the empty result keeps them
    // out of the condition.
    case Order_By_Node: return {};
    default:
      if (!PassesThrough(m_Kind)) return "(Unrecognized Parse Node)";
      return m_Data ? m_Data->GenerateSQL(indent) : std::string();
  }
}

std::string CZulQueryServerSetData::GenerateSQL(int) const {
  std::string lids;
  int count = 0;
  for (const CZulServer& server : m_Servers) {
    // NoServer is no row to look for. A set that holds nothing else yields no text, and so no
    // restriction by server.
    if (server == CZulServer::NoServer) continue;
    lids += (count++ > 0 ? ", " : "") + RowNumber(server.GetServerLID());
  }
  if (count == 0) return {};
  // The test is on the size of the set, not on the servers counted: NoServer beside one real
  // server gives the "in" form with a single number.
  if (m_Servers.size() == 1) return "ZULObjects.OID_LID = " + lids;
  return "ZULObjects.OID_LID in (" + lids + ")";
}

std::string CZulQueryNodeList::GenerateSQL(int indent) const {
  std::string text;
  for (const CZulQueryParseNode* node = m_Head.get(); node != nullptr; node = node->GetSibling()) {
    const std::string element = node->GenerateSQL(indent);
    if (element.empty()) continue;
    if (!text.empty()) text += ", ";
    text += element;
  }
  return text;
}

std::string CZulQueryAndList::GenerateSQL(int indent) const {
  // Several conditions come back in parentheses, so an "or" list can stand inside an "and" list,
  // or the reverse, without changing its meaning.
  return CombineSiblingSQL(m_Head.get(), " and ", indent, /*negated=*/false);
}

std::string CZulQueryOrList::GenerateSQL(int indent) const {
  return CombineSiblingSQL(m_Head.get(), " or ", indent, /*negated=*/false);
}

std::string CZulQueryRelationalData::GenerateSQL(int indent) const {
  std::string text = m_Negated ? " not (" : "(";
  if (m_Left) {
    text += m_Left->GenerateSQL(indent);
    if (m_Right) text += " " + Operator(m_Operator) + " " + m_Right->GenerateSQL(indent);
  }
  return text + ")";
}

std::string CZulQueryInData::GenerateSQL(int indent) const {
  return "(" + SQLOf(m_Expression, indent) + (m_Negated ? " not " : " ") + "in (" + SQLOf(m_List, indent) + "))";
}

std::string CZulQueryNullData::GenerateSQL(int indent) const {
  return "(" + SQLOf(m_Expression, indent) + (m_NotNull ? " is not null)" : " is null)");
}

std::string CZulQueryRangeData::GenerateSQL(int indent) const {
  return "(" + SQLOf(m_Expression, indent) + (m_Negated ? " not " : " ") + "between " + SQLOf(m_Lower, indent) +
         " and " + SQLOf(m_Upper, indent) + ")";
}

std::string CZulQueryPatternData::GenerateSQL(int indent) const {
  // The pattern skips Literal and its choice by kind, so whatever the token's kind, a string
  // literal follows "like".
  return "(" + SQLOf(m_Expression, indent) + (m_Negated ? " not " : " ") + "like " + StringLiteral(m_Pattern) + ")";
}

std::string CZulQueryUnaryData::GenerateSQL(int indent) const {
  const std::u16string_view sign = m_Operator.Text();
  // Any operator text other than a single sign is dropped, and the operand stands alone.
  return (sign == u"-" || sign == u"+" ? ToUtf8(sign) : std::string()) + SQLOf(m_Primary, indent);
}

std::string CZulQueryValueData::GenerateSQL(int) const { return Literal(m_Token); }

std::string CZulQueryIdentifierData::GenerateSQL(int) const { return m_Column; }

std::string CZulQueryIdentifierData::GetSelectText() const {
  const Scope kind = m_Type.IsNull() ? Scope::NoScope : m_Type.GetScope();
  // A null type ends here as well, since NoScope has no value column.
  if (ValueColumnOf(kind).empty()) return {};
  if (std::string column(m_NativeColumn); !column.empty()) {
    // A native range spans two columns: _Time_Range gives "_Time_Range_Start, _Time_Range_Finish".
    if (kind == Scope::DateTimeRangeType) return column + "_Start, " + column + "_Finish";
    if (kind == Scope::OIDType) return column + "_Type, " + column + "_LID, " + column + "_DID";
    return column;
  }
  if (m_Alias.empty()) return {};
  // The statement groups by the object's columns alone, so a joined column has to be aggregated to
  // be selected. An object without a joined row gets null.
  const auto max = [&](std::string_view suffix) { return "max(" + m_Alias + std::string(suffix) + ")"; };
  if (kind == Scope::DateTimeRangeType) return max(".DateStartValue") + ", " + max(".DateFinishValue");
  if (kind == Scope::OIDType) return max(".IDValue_Type") + ", " + max(".IDValue_LID") + ", " + max(".IDValue_DID");
  return max(ValueColumnOf(kind));
}

std::string CZulQuerySimpleExprData::GenerateSQL(int indent) const {
  return ChainSQL<CZulQuerySimpleExprData, &CZulQuerySimpleExprData::m_Term>(*this, indent);
}

std::string CZulQueryTermData::GenerateSQL(int indent) const {
  return ChainSQL<CZulQueryTermData, &CZulQueryTermData::m_Factor>(*this, indent);
}

std::string CZulQueryParenData::GenerateSQL(int indent) const {
  // Without an inner node even a negated one gives no text, so no bare "not()" reaches the
  // statement.
  if (!m_Inner) return {};
  return std::string(m_Negated ? " not" : "") + "(" + m_Inner->GenerateSQL(indent) + ")";
}
