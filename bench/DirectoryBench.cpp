/*
 * Fills the directory tables with generated users, memberships and proxies by SQL, then times one
 * load of the user table. It does so for two sizes on the same server, and reports the time per
 * user and how the time grows with the number of users.
 */
#include <string>

#include <zul/directory/CZulGroup.h>
#include <zul/directory/CZulUser.h>
#include <zul/servers/CZulServer.h>

#include "Figure.h"
#include "commands/entity/TableLoadCommands.h"
#include "support/ServerTest.h"

namespace zul::test {
namespace {

using Directory = ServerTest;

/// Users from the DID 100001 on. Each is in one of ten groups, and the one before is its proxy.
std::string InsertUsers(int count, LID lid) {
  // The recursive query yields the numbers 1 to `count`, one row each, so a single statement
  // inserts all rows. User 1 gets the DID 100001.
  const std::string numbers =
      "with recursive n(i) as (select 1 union all select i + 1 from n where i < " + std::to_string(count) + ") ";
  const std::string server = std::to_string(lid);
  return numbers +
         "insert into ZULEntities (OID_Type, OID_LID, OID_DID, Name, Rights, Contact_DID, DefaultACL, xTimestamp) "
         "select 9, " +
         server + ", 100000 + i, 'User ' || i, 0, 0, X'3030', '2026-01-01 00:00:00.000' from n";
}

std::string InsertMemberships(int count, LID lid) {
  const std::string numbers =
      "with recursive n(i) as (select 1 union all select i + 1 from n where i < " + std::to_string(count) + ") ";
  const std::string server = std::to_string(lid);
  // The remainder spreads the users over the groups 173 to 182: user 1 goes to 174, user 10 to
  // 173.
  return numbers + "insert into ZULGrpXUser select " + server + ", 173 + (i % 10), " + server + ", 100000 + i from n";
}

std::string InsertProxies(int count, LID lid) {
  const std::string numbers =
      "with recursive n(i) as (select 1 union all select i + 1 from n where i < " + std::to_string(count) + ") ";
  const std::string server = std::to_string(lid);
  // User 100002, for example, gets 100001 as proxy.
  return numbers + "insert into ZULUserXProxy select " + server + ", 100000 + i, " + server + ", 99999 + i from n";
}

Seconds TimeOfLoading(TestServer& server, int count) {
  const LID lid = 1;
  // The rows of the previous size go first, because the new ones start at the same DIDs again.
  // Entities up to 100000 stay.
  server.Query("delete from ZULEntities where OID_DID > 100000");
  server.Query("delete from ZULGrpXUser");
  server.Query("delete from ZULUserXProxy");
  server.Query(InsertUsers(count, lid));
  server.Query(InsertMemberships(count, lid));
  server.Query(InsertProxies(count, lid));
  return server.InClient([] { return TimeOfOne([] { CZulUserTableLoadCmd().SendLocal(); }); });
}

/// The table load reads all users, then all memberships and proxies, so its time grows with the users alone.
TEST_F(Directory, LoadingUsers) {
  StartServer();
  const Seconds thousand = TimeOfLoading(m_Server, 1000);
  const Seconds tenThousand = TimeOfLoading(m_Server, 10000);
  Report("load 10,000 users with a group and a proxy each, per user", 0.5 * kSync, tenThousand / 10000);
  // Linear growth gives about 1 and quadratic growth about 10. With 0.02 s for 1,000 users and
  // 0.25 s for 10,000 it is 1.25, within the limit.
  ReportCount("time for 10,000 users over ten times that for 1,000", tenThousand / (10 * thousand), 1.5);
}

}  // namespace
}  // namespace zul::test
