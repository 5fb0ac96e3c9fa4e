#include <string>

#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/servers/CZulServer.h>
#include <zul/servers/CZulTCPIPServer.h>

#include "Figure.h"
#include "database/FirstRows.h"
#include "support/PeerServers.h"

namespace zul::test {
namespace {

using Sync = PeerServerTest;

constexpr int kObjects = 10'000;

/// So many objects of B's from the DID `first` on, each with a last name, written while B is down.
void InsertObjects(PeerServer& owner, int first, int count) {
  owner.Stop();
  const std::string lid = std::to_string(owner.Lid());
  owner.Query("with recursive n(i) as (select " + std::to_string(first) + " union all select i + 1 from n where i < " +
              std::to_string(first + count - 1) +
              ") insert into ZULObjects (OID_Type, OID_LID, OID_DID, Owner_DID, ACL, LastModifierLID, "
              "LastModifierDID, xTimestamp, ConflictTime, Local, _Last_Name) select 1, " +
              lid + ", i, " + std::to_string(kAdministratorDID) + ", '', " + lid + ", " +
              std::to_string(kAdministratorDID) +
              ", '2027-01-05 10:00:00.000', '2027-01-05 10:00:00.000', 1, 'Name ' || i from n");
  owner.Start();
}

LID CopyEverything(uint16_t port) {
  const CZulSystemUserScope systemUser;
  const CZulTCPIPServer owner("B", kLoopback, port);
  owner.SetSyncEverything(true, /*updateNow=*/false);
  return owner.GetServerLID();
}

/// Until the rows of the copy are written, which the next run would otherwise wait for.
double TimeOfRun(LID lid) {
  const CZulServer owner = CZulServer::FindServer(lid);
  return TimeOfOne([&] {
           owner.CacheRemoteObjects();
           owner.FlushCommandCache(/*replaySaved=*/false);
         })
      .count();
}

/// Each object travels once, and the copy takes each in the same few commands.
TEST_F(Sync, AFirstRunIsLinearAndOneWithNothingChangedComparesTimesOnly) {
  m_B.Start();
  InsertObjects(m_B, 1'000'000, kObjects);
  ASSERT_EQ(m_A.InClient(CopyEverything, m_B.Port()), m_B.Lid());
  const double half = m_A.InClient(TimeOfRun, m_B.Lid());

  InsertObjects(m_B, 2'000'000, kObjects);
  ASSERT_EQ(m_C.InClient(CopyEverything, m_B.Port()), m_B.Lid());
  const double first = m_C.InClient(TimeOfRun, m_B.Lid());
  const double idle = m_C.InClient(TimeOfRun, m_B.Lid());

  const Floor ofHalf{"a first run over 10,000", [half] { return Seconds(half); }};
  Report("a first run over 20,000 objects", 2.5 * ofHalf, Seconds(first));
  const Floor ofFirst{"the first run over 20,000", [first] { return Seconds(first); }};
  Report("a run over 20,000 objects with nothing changed", 0.05 * ofFirst, Seconds(idle));
}

}  // namespace
}  // namespace zul::test
