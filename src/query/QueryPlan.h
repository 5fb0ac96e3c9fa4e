#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <zul/foundation/CZulString.h>
#include <zul/types/CZulType.h>
#include <zul/values/CZulOIDListT.h>

#include "query/CZulTypeReferenceList.h"
#include "query/QueryNames.h"

class CZulQueryIdentifierData;
class CZulQueryParseNode;

namespace zul {

/// Orders aliases as the statement lists its joins.
struct CaselessLess {
  bool operator()(std::string_view a, std::string_view b) const;
};

/// What the statement of a query gathers beside the condition of its tree: the values that it selects after the
/// object's columns, the joins that bring the values of other rows, the order, and the attribute types named, of which
/// their servers are told. The parser registers names here as it reads them; what an alternative registered stays when
/// the alternative fails, and matters only when the whole parse succeeds.
class QueryPlan {
 public:
  QueryPlan();
  QueryPlan(const QueryPlan&) = delete;
  QueryPlan& operator=(const QueryPlan&) = delete;
  ~QueryPlan();

  /// Forgets every registration.
  void Clear();

  /// The name under which the type's values are joined: its own alias when that is a safe word and no other type of
  /// this query has it, ignoring case; else "t<LID>_<DID>". The same type always gets the same alias.
  std::string AliasOf(const QueryType& type);
  /// The left outer join of the type's values, or the inner one; registering an alias twice, or a type of the
  /// object's own row, changes nothing.
  void AddOptionalJoin(const QueryType& type);
  void AddRequiredJoin(const QueryType& type);
  /// Selects the identifier's columns after the object's, unless it is of the object's own row or an equal text,
  /// ignoring case, is selected already.
  void AddSelect(const CZulQueryIdentifierData& identifier);
  /// One column or more of the order, each with its direction.
  void AddOrderByText(std::string text) { m_OrderByTexts.push_back(std::move(text)); }
  /// Each type is listed once.
  void AddAttribute(const QueryType& type);

  const std::vector<std::string>& GetSelectTexts() const { return m_SelectTexts; }
  const std::vector<std::string>& GetOrderByTexts() const { return m_OrderByTexts; }
  const CZulTypeReferenceList& GetSelectTypes() const { return m_SelectTypes; }
  /// In identifier order.
  CZulOIDListT<CZulType> GetAttributeList() const;
  /// Their internal names, joined by ", ".
  CZulString GetAttributeNameList() const;

  /// The statement after "select" and the object columns: the selected values, the joins, the condition of the tree
  /// under `root` (none without a root), the grouping and the order.
  std::string Statement(const CZulQueryParseNode* root) const;

 private:
  using JoinMap = std::map<std::string, std::string, CaselessLess>;

  /// By type, with its internal name.
  std::map<CZulType, CZulString> m_Attributes;
  JoinMap m_OptionalJoins;
  JoinMap m_RequiredJoins;
  std::vector<std::string> m_OrderByTexts;
  std::vector<std::string> m_SelectTexts;
  CZulTypeReferenceList m_SelectTypes;
  /// Aliases given, by type and by name.
  std::map<CZulType, std::string> m_AliasOfType;
  std::set<std::string, CaselessLess> m_AliasesTaken;
};

}  // namespace zul
