/*
 * Times how long a server takes to cache 100,000 objects, and sets that against reading the same
 * rows with bare statements. The types are made first, because the inserted values name them by
 * DID; the rows then go straight into the database by SQL, and a client loads them and reads them
 * again. The same run also gives the number of objects cached and the shared heap that they take.
 */
#include <string>
#include <vector>

#include <zul/foundation/CZulRegistry.h>
#include <zul/foundation/CZulSharedHeap.h>
#include <zul/servers/CZulServer.h>

#include "BareStatement.h"
#include "Figure.h"
#include "support/ServerTest.h"
#include "types/Types.h"

namespace zul::test {
namespace {

using ObjectLoad = ServerTest;

constexpr int kObjects = 100'000;

/// The three selections of the load, as a program would read them straight through ODBC: each row fetched, every
/// column bound as text or number.
class BareRead {
 public:
  explicit BareRead(LID lid)
      : m_Objects(
            "select OID_Type, OID_DID, Owner_DID, ACL, LastModifierLID, LastModifierDID, xTimestamp, ConflictTime, "
            "_Last_Name, _First_Name, _Middle_Name, _Time_Range_Start, _Time_Range_Finish, _Company, _Email, "
            "_Work_Phone, _Home_Phone, _Home_City, _Home_Country, _Home_State, _Home_Zip, _Work_City, "
            "_Work_Country, _Work_State, _Work_Zip, _Due_Date, _Title, _Completion, _Priority, _Event_Type "
            "from ZULObjects where OID_LID = ?",
            {static_cast<int32_t>(lid)}),
        m_Repeats(
            "select RepeatType, Period, BaseEventLID, BaseEventDID, PatternCount, PatternConstraints, "
            "Description, Interval, EndDate, EventCount, OccurrenceList, SimpleType, xTimestamp, RepeatDID "
            "from ZULEventRepeats where RepeatLID = ?",
            {static_cast<int32_t>(lid)}),
        m_Values(
            "select Record_DID, Column_LID, Column_DID, Column_Type, StringValue, IDValue_Type, IDValue_LID, "
            "IDValue_DID, DateValue, DateStartValue, DateFinishValue, NumberValue, FloatValue, MoneyValue, "
            "SequenceNumber from ZULValues where Record_LID = ? order by Record_DID, Column_LID, Column_DID, "
            "SequenceNumber",
            {static_cast<int32_t>(lid)}) {}

  /// The number of rows.
  size_t Run() { return m_Objects.Run() + m_Repeats.Run() + m_Values.Run(); }

 private:
  // The members are initialized in this order, whatever the order of the constructor's list, so
  // keep the two alike.
  BareStatement m_Objects;
  BareStatement m_Repeats;
  BareStatement m_Values;
};

// Plain numbers, handed from the client that makes the types to the test that inserts the rows.
// Both types belong to the local server, so one LID serves for the objects and for their columns.
struct Types {
  LID lid = 0;
  DID shade = 0;
  DID hue = 0;
};

Types MakeTypes() {
  return {CZulServer::LocalServer.GetServerLID(), LocalType("Shade", Scope::StringType).GetDataID(),
          LocalType("Hue", Scope::IntegerType).GetDataID()};
}

/// Objects from the DID 1,000,001 on, each with a last name, a shade and a hue.
void InsertObjects(TestServer& server, const Types& types) {
  // Counts i from 1 up to and including kObjects: the last step starts from 99,999. With 1,000,000
  // added, the DIDs end at 1,100,000.
  const std::string numbers =
      "with recursive n(i) as (select 1 union all select i + 1 from n where i < " + std::to_string(kObjects) + ") ";
  const std::string lid = std::to_string(types.lid);
  // The last name is a column of the object's own row, while shade and hue are rows of ZULValues.
  // That makes three rows for each object, 300,000 in all.
  server.Query(numbers +
               "insert into ZULObjects (OID_Type, OID_LID, OID_DID, Owner_DID, ACL, LastModifierLID, LastModifierDID, "
               "xTimestamp, ConflictTime, Local, _Last_Name) select 1, " +
               lid + ", 1000000 + i, 37, '', " + lid +
               ", 37, '2027-01-05 10:00:00.000', '2027-01-05 10:00:00.000', 1, 'Name ' || i from n");
  // There are 50 different texts, each shared by 2,000 objects. The object with i = 123 gets
  // "Shade 23".
  server.Query(numbers +
               "insert into ZULValues (Record_LID, Record_DID, Column_LID, Column_DID, SequenceNumber, Column_Type, "
               "StringValue, NumberValue, Local) select " +
               lid + ", 1000000 + i, " + lid + ", " + std::to_string(types.shade) +
               ", 0, 3, 'Shade ' || (i % 50), 0, 1 from n");
  // A number from 0 to 6, with no text; for i = 123 it is 4.
  server.Query(numbers +
               "insert into ZULValues (Record_LID, Record_DID, Column_LID, Column_DID, SequenceNumber, Column_Type, "
               "StringValue, NumberValue, Local) select " +
               lid + ", 1000000 + i, " + lid + ", " + std::to_string(types.hue) + ", 0, 6, null, i % 7, 1 from n");
}

// Both times are in seconds, for the same rows: `seconds` for caching the objects, `bareSeconds`
// for the plain read.
struct Load {
  double seconds = 0;
  double bareSeconds = 0;
  int cached = 0;
  double heapMegabytes = 0;
  /// Of the heap, in megabytes.
  int heapSize = 0;
};

Load CacheAll(LID lid) {
  const CZulServer server = CZulServer::LocalServer;
  // A double, so that the difference and its division into megabytes below keep their fractions.
  const double usedBefore = CZulSharedHeap::get_size();
  Load load;
  load.seconds = TimeOfOne([&] { server.CacheObjects(); }).count();
  load.cached = server.GetObjectDIDs(Scope::Object).size();
  load.heapMegabytes = (CZulSharedHeap::get_size() - usedBefore) / (1024 * 1024);
  load.heapSize = CZulRegistry::Get(CZulRegistry::HeapSize);
  // The plain read comes second, so whatever the load leaves in the caches of the database or the
  // system can help this time but not the load's. The statements are made before the clock starts.
  BareRead bare(lid);
  load.bareSeconds = TimeOfOne([&] { DoNotOptimize(bare.Run()); }).count();
  return load;
}

/// The load reads each selection once, so its time is a few times that of reading the rows.
TEST_F(ObjectLoad, CachingAServersObjects) {
  const Types types = InClient(MakeTypes);
  InsertObjects(m_Server, types);
  const Load load = InClient(CacheAll, types.lid);
  ReportCount("cached, of 100,000 objects of three keywords", load.cached, kObjects);
  ReportCount("megabytes of the default heap that they take", load.heapMegabytes, load.heapSize);
  // Gives back the time already measured instead of reading the rows anew. If the plain read took
  // 0.4 seconds, five times this floor is 2 seconds.
  const Floor bare{"sql", [seconds = load.bareSeconds] { return Seconds(seconds); }};
  Report("cache 100,000 objects of three keywords from the local database", 5 * bare, Seconds(load.seconds));
}

}  // namespace
}  // namespace zul::test
