#pragma once

#include <optional>
#include <string_view>

#include <zul/foundation/CZulString.h>
#include <zul/servers/CZulServer.h>
#include <zul/types/CZulType.h>

namespace zul {

/// What a query needs to know of the type that one of its names stands for, as plain values: its identifier, whose
/// scope is the kind of its values, and what its alias and its column are made of.
struct QueryType {
  /// As the type table holds the type, which must be loaded.
  static QueryType Of(const CZulType& type);

  CZulType type;
  CZulString internalName;
  /// The column of the object's own row that holds the values; empty when they are rows of ZULValues.
  std::string_view nativeColumn;
  /// It has the same DID on every server.
  bool predefined = false;
};

/// What the names of a query stand for: the parser asks nothing else. In the library the type and server tables
/// answer; a test of the grammar answers from a table of its own, without a server.
class QueryNames {
 public:
  virtual ~QueryNames();

  /// The type of a decorated name, T<DID@LID>.
  virtual std::optional<QueryType> TypeOf(LID lid, DID did) const = 0;
  /// Whether plain names are known at all; where they are not, the parser reads only decorated ones.
  virtual bool KnowsNames() const = 0;
  /// The type of a plain name, found without regard to case.
  virtual std::optional<QueryType> TypeNamed(const CZulString& name) const = 0;
  /// The server of a decorated server name, S<DID@LID>; NoServer when there is none.
  virtual CZulServer ServerOf(LID lid, DID did) const = 0;
};

/// The names as the tables of this process know them: a plain name is looked for on the query's server, then on the
/// local one. Without a server only decorated names are known. A lookup's exception passes through.
class ServerNames final : public QueryNames {
 public:
  explicit ServerNames(const CZulServer& server);
  ~ServerNames() override;

  std::optional<QueryType> TypeOf(LID lid, DID did) const override;
  bool KnowsNames() const override;
  std::optional<QueryType> TypeNamed(const CZulString& name) const override;
  CZulServer ServerOf(LID lid, DID did) const override;

 private:
  const CZulServer& m_Server;
};

}  // namespace zul
