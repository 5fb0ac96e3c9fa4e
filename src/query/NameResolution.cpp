// The names of a query as this process knows them: a decorated name by the type table, a plain one by its name on the
// query's server or the local one, a server by its decorated name.

#include <optional>

#include <zul/foundation/CZulString.h>
#include <zul/servers/CZulServer.h>
#include <zul/types/CZulType.h>

#include "query/QueryNames.h"
#include "query/QuerySQL.h"
#include "types/CZulTypeTable.h"

namespace zul {
namespace {

std::optional<QueryType> Found(const CZulType& type) {
  if (type == CZulType::NoType) return std::nullopt;
  return QueryType::Of(type);
}

}  // namespace

QueryType QueryType::Of(const CZulType& type) {
  return {.type = type,
          .internalName = type.GetInternalName(),
          .nativeColumn = NativeColumnOf(type),
          .predefined = type.IsPredefined()};
}

QueryNames::~QueryNames() = default;

ServerNames::ServerNames(const CZulServer& server) : m_Server(server) {}

ServerNames::~ServerNames() = default;

std::optional<QueryType> ServerNames::TypeOf(LID lid, DID did) const {
  return Found(CZulTypeTable::FindByOID(lid, did));
}

bool ServerNames::KnowsNames() const { return m_Server != CZulServer::NoServer; }

std::optional<QueryType> ServerNames::TypeNamed(const CZulString& name) const {
  CZulType type(CZulType::FindType(name, m_Server));
  const CZulServer& local = CZulServer::LocalServer;
  if (type == CZulType::NoType && m_Server != local && local != CZulServer::NoServer) {
    type.Rebind(CZulType::FindType(name, local));
  }
  return Found(type);
}

CZulServer ServerNames::ServerOf(LID lid, DID did) const {
  return CZulServer::FindServer(lid, did, /*throwIfMissing=*/false);
}

}  // namespace zul
