/*
 * Checks how a server hands out DIDs in blocks without giving one out twice. Tests either draw
 * single DIDs or ask for a block through Grant, often after Given has put chosen numbers into the
 * server's row. While the server runs, the row reads as used up, so a kill can lose DIDs but not
 * repeat them; a clean stop writes the rest back.
 */
#include <algorithm>
#include <vector>

#include <zul/foundation/CZulSystemUserScope.h>

#include "commands/server/DIDCommands.h"
#include "commands/server/LIDCommands.h"
#include "support/ServerTest.h"

namespace zul::test {
namespace {

using Block = std::pair<DID, DID>;

constexpr LID kAnnexLID = 7;
const CZulServer& local = CZulServer::LocalServer;

// Both ends of the returned block belong to it: 21 DIDs from 2100 are 2100 to 2120.
Block Grant(const CZulServer& server, uint32_t count) {
  CZulServerGetMoreDIDsCmd command(server, count);
  command.Send(server.GetServerLID());
  return {command->FirstDID(), command->LastDID()};
}

std::vector<DID> Draw(int count) {
  std::vector<DID> dids(count);
  std::ranges::generate(dids, [] { return local.GetNextDID(); });
  return dids;
}

class DIDs : public ServerTest {
 protected:
  /// Runs SQL between two lives of the server.
  void Given(const std::string& sql) {
    // The first start creates the row that the SQL changes. The server is stopped by then, so it
    // reads the new numbers at its next start.
    StartServer();
    StopServer();
    Query(sql);
  }

  Rows StoredBlock() const { return Query("select CurrentDID, MaxDID from ZULServers where OID_DID = 1"); }
};

TEST_F(DIDs, NoneRepeatsAcrossClientsStopsAndKills) {
  InClient([] {
    const CZulSystemUserScope systemUser;
    local.SetRequestedDIDAllotment(70);
  });
  std::vector<DID> all;
  for (const bool kill : {false, true, true, false, false}) {
    // Both clients are started before either is waited for, so they can draw at the same time.
    // With 70 DIDs to a block, 400 draws need several blocks.
    auto first = SpawnClient(Draw, 400);
    auto second = SpawnClient(Draw, 400);
    for (const auto& drawn : {first.Wait(), second.Wait()}) all.insert(all.end(), drawn.begin(), drawn.end());
    kill ? KillServer() : StopServer();
  }
  // adjacent_find compares neighbours only, so equal DIDs must be sorted together first.
  std::ranges::sort(all);
  EXPECT_EQ(std::ranges::adjacent_find(all), all.end());
}

TEST_F(DIDs, ACleanStopLeavesTheBlockToTheNextStartAlone) {
  auto survivor = SpawnClient([] {
    const DID drawn = local.GetNextDID();
    Reach("drawn");
    Await("stopped");
    EXPECT_EQ(ErrorOf([] { local.GetNextDID(); }), Error::LocalConnectionBroken);
    return drawn;
  });
  Await("drawn");
  StopServer();
  Reach("stopped");
  const DID drawn = survivor.Wait();
  EXPECT_EQ(InClient(Draw, 1), std::vector{drawn + 1});
}

TEST_F(DIDs, TheRowGrowsOnlyWhenTheBlockFallsShortAndAlwaysReadsAsUsedUp) {
  Given("update ZULServers set CurrentDID = 2100, MaxDID = 2120, MaxDIDAllotment = 60");
  InClient([] { EXPECT_EQ(Grant(local, 21), Block(2100, 2120)); });
  EXPECT_EQ(StoredBlock(), Rows{"2121|2120"});

  Given("update ZULServers set CurrentDID = 3100, MaxDID = 3120");
  InClient([] {
    // The 21 DIDs left are too few for 50, so the end moves by 50 to 3170. The huge request is
    // held to the allotment of 60: it moves the end to 3230 and gets 3150 to 3209.
    EXPECT_EQ(Grant(local, 50), Block(3100, 3149));
    EXPECT_EQ(Block(local.GetCurrentDID(), local.GetMaxDID()), Block(3150, 3170));
    EXPECT_EQ(Grant(local, 0xFFFFFFFF), Block(3150, 3209));
  });
  EXPECT_EQ(StoredBlock(), Rows{"3231|3230"});
}

TEST_F(DIDs, AGrantOfNothingOrPastTheLastDIDIsRefused) {
  // The columns are signed: -10 is 0xFFFFFFF6, and a maximum one below it means an empty block.
  // Ten DIDs would reach 0xFFFFFFFF, which is not granted; nine end at 0xFFFFFFFE.
  Given("update ZULServers set CurrentDID = -10, MaxDID = -11");
  InClient([] {
    EXPECT_EQ(ErrorOf([] { Grant(local, 0); }), Error::InvalidCommand);
    EXPECT_EQ(ErrorOf([] { Grant(local, 10); }), Error::InvalidCommand);
    EXPECT_EQ(Grant(local, 9), Block(0xFFFFFFF6, 0xFFFFFFFE));
    EXPECT_EQ(ErrorOf([] { Grant(local, 1); }), Error::InvalidCommand);
  });
}

TEST_F(DIDs, AnOffLineServersReserveIsGrantedWholeAndOnce) {
  Given(
      "insert into ZULServers (OID_Type, OID_LID, OID_DID, LocationID, ServerName, Online, CurrentDID, MaxDID, "
      "ReserveCurrentDID, ReserveMaxDID) values (33, 1, 900, 7, 'Annex', 0, 1, 0, 5001, 5200)");
  InClient([] {
    const CZulServer annex = CZulServer::FindServer(kAnnexLID);
    EXPECT_EQ(ErrorOf([&] { CZulServerGetMoreDIDsCmd(annex, 10).SendLocal(); }), Error::InvalidServer);
    // Ten are asked for, but the whole reserve of 200 is handed over, which leaves nothing for a
    // second request.
    EXPECT_EQ(Grant(annex, 10), Block(5001, 5200));
    EXPECT_EQ(ErrorOf([&] { Grant(annex, 10); }), Error::ServerOffLine);
  });
  // The spent reserve must be on record before the kill, or it would be granted again.
  KillServer();
  InClient([] { EXPECT_EQ(ErrorOf([] { CZulServer::FindServer(kAnnexLID).GetNextDID(); }), Error::ServerOffLine); });
}

TEST_F(DIDs, AServerIntroducesItselfWithAReserveThatItDoesNotUse) {
  InClient([] {
    const ServerIntroduction introduction = CZulServerGetLIDInternalCmd(25u).SendLocal()->Introduction();
    EXPECT_EQ(introduction.lid, 1u);
    EXPECT_EQ(introduction.name, "Local Server");
    EXPECT_EQ(introduction.maxDIDAllotment, 1000u);
    // The 25 DIDs set aside are 1000 to 1024, so the server's own next one is 1025.
    EXPECT_EQ(Block(introduction.firstDID, introduction.lastDID), Block(1000, 1024));
    EXPECT_EQ(local.GetNextDID(), 1025u);
  });
}

}  // namespace
}  // namespace zul::test
