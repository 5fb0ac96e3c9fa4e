#include <string>

#include <zul/servers/CZulServer.h>
#include <zul/types/CZulType.h>

#include "Figure.h"
#include "commands/type/TypeCommands.h"
#include "support/ServerTest.h"
#include "types/CZulTypeTable.h"

namespace zul::test {
namespace {

using TypeTable = ServerTest;

/// Category rows with the DIDs from `first` to `last`, straight into the database.
std::string InsertTypes(int first, int last) {
  return "with recursive n(i) as (select " + std::to_string(first) + " union all select i + 1 from n where i < " +
         std::to_string(last) +
         ") insert into ZULTypes (OID_Type, OID_LID, OID_DID, Owner_DID, Parent_LID, Parent_DID, Parent_Type, Name, "
         "InternalName, Native, Private, Internal, Predefined, Local, ConflictFree) "
         "select 2, 1, 100000 + i, 37, 0, 0, 0, 'Type ' || i, '_Type_' || i, 0, 0, 0, 0, 0, 0 from n";
}

TEST_F(TypeTable, LoadsInTimeThatGrowsWithTheTypes) {
  const auto timeOfLoad = [this](int count) {
    RestartServer();
    // The server has its table from the start, so this is what a cold table costs: the rows read and entered.
    const Seconds time =
        InClient([] { return TimeOfOne([] { CZulTypeTableLoadCmd().Send(CZulServer::GetLocalLID()); }); });
    return time / count;
  };
  StartServer();
  Query(InsertTypes(1, 1000));
  const Seconds few = timeOfLoad(1000);
  Query(InsertTypes(1001, 10000));
  const Seconds many = timeOfLoad(10000);
  ReportCount("loading 10,000 types: the time per type as a multiple of that for 1,000", many / few, 1.5);
  ReportCount("loading 10,000 types: milliseconds", many.count() * 10000 * 1000, 1000);
}

// The look-up of every keyword: no lock, a bounds check and the two atomic counts of a handle, which cost about what a
// lock does each.
TEST_F(TypeTable, FindByIndex) {
  InClient([] {
    const TypeIndex index = CZulTypeTable::ReserveIndex(CZulType::FindType("_Company", CZulServer::LocalServer));
    Measure("find a type by its index", 3 * kLock, [index] { DoNotOptimize(CZulTypeTable::FindByIndex(index)); });
  });
}

}  // namespace
}  // namespace zul::test
