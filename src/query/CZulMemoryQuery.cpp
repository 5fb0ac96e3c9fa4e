/*
 * Finds objects by the types they have, by combining sets instead of parsing a query text. The
 * settings live in a rep behind the handle. Execute takes everything of the wanted scope from the
 * all-from servers and the matching objects from the others, then passes copies through Filter and
 * GetSortKey into a table. Sort orders that table by key and returns its objects. The scope has to
 * be set first, as a new query has none and finds nothing.
 */
#include <algorithm>
#include <utility>
#include <vector>

#include <zul/foundation/CZulRep.h>
#include <zul/objects/CZulObject.h>
#include <zul/query/CZulMemoryQuery.h>
#include <zul/servers/CZulSession.h>
#include <zul/values/CZulDIDMap.h>

using namespace zul;

namespace {

// One row of the sort table. The key is worked out once and kept beside the object, so that
// sorting does not ask for it at each comparison.
struct CZulMemoryQuerySortEntry {
  CZulString key;
  CZulObject object;
};

}  // namespace

/// The settings of a memory query and the objects that its last execution kept, in the memory of the process that
/// made it. A clone has the settings and no kept objects.
class CZulMemoryQueryRep final : public CZulRep {
 public:
  explicit CZulMemoryQueryRep(bool sortEnabled) : m_SortEnabled(sortEnabled) {}
  // Lists the members by hand to leave m_SortTable out, so a new setting has to be added here or
  // clones lose it.
  CZulMemoryQueryRep(const CZulMemoryQueryRep& other)
      : CZulRep(other),
        m_SortEnabled(other.m_SortEnabled),
        m_Scope(other.m_Scope),
        m_Servers(other.m_Servers),
        m_AllFromServers(other.m_AllFromServers),
        m_NoneFromServers(other.m_NoneFromServers),
        m_WithAllTypes(other.m_WithAllTypes),
        m_WithAnyType(other.m_WithAnyType),
        m_WithNotAllTypes(other.m_WithNotAllTypes),
        m_WithNotAnyType(other.m_WithNotAnyType) {}

  CZulRep* Clone() const override { return new CZulMemoryQueryRep(*this); }
  void Dump(CZulDump& /*dump*/) const override {}

  bool m_SortEnabled;
  Scope m_Scope = Scope::NoScope;
  // An empty m_Servers means every server of the session; the other two lists have no effect when
  // empty.
  CZulOIDListT<CZulServer> m_Servers, m_AllFromServers, m_NoneFromServers;
  CZulOIDListT<CZulType> m_WithAllTypes, m_WithAnyType, m_WithNotAllTypes, m_WithNotAnyType;
  // Filled by Execute and ordered in place by Sort.
  std::vector<CZulMemoryQuerySortEntry> m_SortTable;
};

namespace {

/// Takes out of `found` the objects that have all of the not-all types or any of the not-any types.
void RemoveExcluded(CZulDIDMap& found, const CZulMemoryQueryRep& query, const CZulServer& server) {
  // An empty list is skipped, as it sets no condition. Both steps only narrow `found`, so their
  // order does not matter.
  if (!query.m_WithNotAllTypes.empty()) found &= CZulType::FindObjectsWithNotAll(server, query.m_WithNotAllTypes);
  if (!query.m_WithNotAnyType.empty()) found &= CZulType::FindObjectsWithNotAny(server, query.m_WithNotAnyType);
}

// The with-all and with-any types play no part here; the exclusions still do.
CZulDIDMap EverythingOf(const CZulMemoryQueryRep& query, const CZulServer& server) {
  CZulDIDMap found = server.GetDIDMap(query.m_Scope);
  RemoveExcluded(found, query, server);
  return found;
}

// An object counts if it has all of the with-all types or at least one of the with-any types. When
// both lists are empty the set stays empty, whatever is excluded.
CZulDIDMap MatchesOn(const CZulMemoryQueryRep& query, const CZulServer& server) {
  CZulDIDMap found;
  if (!query.m_WithAllTypes.empty()) found |= CZulType::FindObjectsWithAll(server, query.m_WithAllTypes);
  if (!query.m_WithAnyType.empty()) found |= CZulType::FindObjectsWithAny(server, query.m_WithAnyType);
  RemoveExcluded(found, query, server);
  return found;
}

/// The servers whose matching objects count, after the none-from and the all-from servers are taken out.
CZulOIDListT<CZulServer> ServersToSearch(const CZulMemoryQueryRep& query) {
  // Emptiness is tested before anything is removed, so a list that the removals empty does not
  // turn into all servers.
  CZulOIDListT<CZulServer> servers = query.m_Servers.empty() ? CZulSession::GetServers() : query.m_Servers;
  for (const CZulServer& server : query.m_NoneFromServers) servers.remove(server);
  // Execute takes these whole already; searching them again would list their objects twice.
  for (const CZulServer& server : query.m_AllFromServers) servers.remove(server);
  return servers;
}

}  // namespace

CZulMemoryQuery::CZulMemoryQuery(bool sortEnabled) : CZulHandle(new CZulMemoryQueryRep(sortEnabled)) {}

CZulMemoryQuery::CZulMemoryQuery(const CZulMemoryQuery& other) = default;

CZulMemoryQuery& CZulMemoryQuery::operator=(const CZulMemoryQuery& other) {
  Rebind(other);
  return *this;
}

CZulMemoryQuery::~CZulMemoryQuery() = default;

void CZulMemoryQuery::SetSortEnabled(bool sortEnabled) { Rep()->m_SortEnabled = sortEnabled; }
bool CZulMemoryQuery::GetSortEnabled() const { return Rep()->m_SortEnabled; }
void CZulMemoryQuery::SetScope(Scope scope) { Rep()->m_Scope = scope; }
Scope CZulMemoryQuery::GetScope() const { return Rep()->m_Scope; }

void CZulMemoryQuery::SetServers(const CZulOIDListT<CZulServer>& servers) { Rep()->m_Servers = servers; }
void CZulMemoryQuery::SetAllFromServers(const CZulOIDListT<CZulServer>& servers) { Rep()->m_AllFromServers = servers; }
void CZulMemoryQuery::SetNoneFromServers(const CZulOIDListT<CZulServer>& servers) {
  Rep()->m_NoneFromServers = servers;
}
CZulOIDListT<CZulServer> CZulMemoryQuery::GetServers() const { return Rep()->m_Servers; }
CZulOIDListT<CZulServer> CZulMemoryQuery::GetAllFromServers() const { return Rep()->m_AllFromServers; }
CZulOIDListT<CZulServer> CZulMemoryQuery::GetNoneFromServers() const { return Rep()->m_NoneFromServers; }

void CZulMemoryQuery::SetWithAllTypes(const CZulOIDListT<CZulType>& types) { Rep()->m_WithAllTypes = types; }
void CZulMemoryQuery::SetWithAnyType(const CZulOIDListT<CZulType>& types) { Rep()->m_WithAnyType = types; }
void CZulMemoryQuery::SetWithNotAllTypes(const CZulOIDListT<CZulType>& types) { Rep()->m_WithNotAllTypes = types; }
void CZulMemoryQuery::SetWithNotAnyType(const CZulOIDListT<CZulType>& types) { Rep()->m_WithNotAnyType = types; }
CZulOIDListT<CZulType> CZulMemoryQuery::GetWithAllTypes() const { return Rep()->m_WithAllTypes; }
CZulOIDListT<CZulType> CZulMemoryQuery::GetWithAnyType() const { return Rep()->m_WithAnyType; }
CZulOIDListT<CZulType> CZulMemoryQuery::GetWithNotAllTypes() const { return Rep()->m_WithNotAllTypes; }
CZulOIDListT<CZulType> CZulMemoryQuery::GetWithNotAnyType() const { return Rep()->m_WithNotAnyType; }

CZulObjectListT<CZulObject> CZulMemoryQuery::Execute() {
  CZulMemoryQueryRep& query = *Rep();
  CZulObjectListT<CZulObject> found;
  // An unset kind is no kind of object, whatever a map would give for it.
  if (query.m_Scope == Scope::NoScope) return found;

  for (const CZulServer& server : query.m_AllFromServers) {
    found += EverythingOf(query, server).GetObjects(server, query.m_Scope, /*checkRead=*/true);
  }
  for (const CZulServer& server : ServersToSearch(query)) {
    found += MatchesOn(query, server).GetObjects(server, query.m_Scope, /*checkRead=*/true);
  }
  if (found.empty()) return found;

  // Rows of an earlier execution would otherwise be sorted in with the new ones.
  query.m_SortTable.clear();
  query.m_SortTable.reserve(found.size());
  for (const CZulObject& object : found) {
    // Filter and GetSortKey see this copy, and the table keeps the same one, so Sort returns
    // copies and not the objects in `found`.
    const CZulObject copy(object, /*saveAsNew=*/false, /*onLocalServer=*/false, /*copyTimeBlocking=*/true);
    if (Filter(copy)) query.m_SortTable.push_back({GetSortKey(copy), copy});
  }
  return query.m_SortEnabled ? Sort() : found;
}

// Every object gets the same key here, which leaves the order that Sort gives unspecified.
CZulString CZulMemoryQuery::GetSortKey(const CZulObject& /*object*/) { return {}; }

bool CZulMemoryQuery::Filter(const CZulObject& /*object*/) { return true; }

CZulObjectListT<CZulObject> CZulMemoryQuery::Sort() {
  std::vector<CZulMemoryQuerySortEntry>& table = Rep()->m_SortTable;
  // std::sort may swap rows with equal keys, so only distinct keys give a fixed order.
  std::sort(table.begin(), table.end(), [](const CZulMemoryQuerySortEntry& a, const CZulMemoryQuerySortEntry& b) {
    return CZulString::Compare(a.key, b.key) < 0;
  });
  CZulObjectListT<CZulObject> sorted;
  for (const CZulMemoryQuerySortEntry& entry : table) sorted.push_back(entry.object);
  return sorted;
}

// The cast relies on the constructor, which puts a CZulMemoryQueryRep into the handle.
CZulMemoryQueryRep* CZulMemoryQuery::Rep() const { return RepAs<CZulMemoryQueryRep>(); }
