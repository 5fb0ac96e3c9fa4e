/*
 * Runs two servers, A and B, and checks who may change the time blocks of a blockable and how a
 * change travels to its owner. In the first test B owns the blockable and A changes it, also while
 * B is down: A's copy changes at once, and the change waits in a log on A until B is back. In the
 * second test B refuses a change to a blockable that A owns. The helpers run in a client of either
 * server and take plain identifiers; the databases are queried after both servers have stopped.
 */
#include <filesystem>
#include <optional>
#include <string>

#include <zul/directory/CZulACL.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulBlockable.h>
#include <zul/servers/CZulServer.h>
#include <zul/servers/CZulTCPIPServer.h>
#include <zul/types/CZulKeywordList.h>
#include <zul/types/Keywords.h>

#include "commands/blockable/TimeBlockCommands.h"
#include "objects/BlockableLogEntries.h"
#include "servers/Journal.h"
#include "support/Dates.h"
#include "support/PeerServers.h"
#include "support/Wait.h"
#include "types/Types.h"

namespace zul::test {
namespace {

using RemoteTimeBlocks = PeerServerTest;

// Makes the named server known to the server whose client runs this. The callers compare the
// returned identifier with the peer's own, which shows that the right server answered.
LID Introduce(const std::string& name, uint16_t port) {
  const CZulSystemUserScope systemUser;
  return CZulTCPIPServer(CZulString(name.c_str()), kLoopback, port).GetServerLID();
}

// The blockable is created on the local server, so the server whose client runs this becomes its
// owner.
DID MakeBlockableHere() {
  const AsAdministrator administrator;
  return CZulBlockable(Scope::Contact, CZulServer::LocalServer, CZulACL::NoACL).GetDataID();
}

CZulBlockable Find(LID lid, DID did) { return CZulBlockable(CZulObject::FindObject(lid, did, /*mustExist=*/true)); }

/// An event of the blockable's server; the commands need no more of it than its identifier.
CZulOID Event(LID lid, DID event) { return CZulOID::MakeOID(lid, 800000 + event, Scope::Event); }

/// Blocks the hour from `hour` for the event, replacing its block, on the blockable's server.
void BlockHour(LID lid, DID did, DID event, int hour) {
  const CZulSystemUserScope systemUser;
  const CZulBlockable blockable = Find(lid, did);
  const std::string day = "2027-01-04 ";
  CZulKeywordList blocks;
  blocks.push_back(
      CZulTimeBlockKeyword(TimeBlockTypeOf(blockable), Event(lid, event),
                           Between(day + std::to_string(hour) + ":00", day + std::to_string(hour + 1) + ":00")));
  // The log entry describes the same change as the command, so the blocks and the replace flag
  // must agree in both. The entry is what is left to deliver when the owner cannot be reached.
  CZulBlockableBlockTimeCmd(blockable, blocks, /*replace=*/true, uint16_t{1},
                            CZulBlockableBlockTimeCmdRep::Logged(lid, blockable, blocks, true, 1))
      .Send(lid);
}

void FreeTime(LID lid, DID did, DID event) {
  const CZulSystemUserScope systemUser;
  const CZulBlockable blockable = Find(lid, did);
  const CZulObject blocking(Event(lid, event));
  CZulBlockableFreeTimeCmd(blockable, blocking, CZulBlockableFreeTimeCmdRep::Logged(lid, blockable, blocking))
      .Send(lid);
}

/// "event@hour#sequence " of each block that this process's copy of the blockable holds.
std::string Held(LID lid, DID did) {
  const CZulSystemUserScope systemUser;
  const CZulBlockable blockable = Find(lid, did);
  std::string text;
  for (const CZulKeyword& keyword :
       blockable.GetKeywords(CZulTimeBlockKeyword(TimeBlockTypeOf(blockable), CZulOID(), CZulDateTimeRange::NoRange))) {
    const CZulTimeBlockKeyword block(keyword);
    // Takes off the 800000 that Event added. Event 2 from 11:00 with sequence number 2 reads
    // "2@11#2 ".
    text += std::to_string(block.GetEvent().GetDataID() - 800000) + "@" +
            std::to_string(block.GetTimeBlock().GetStart().GetHour()) + "#" + std::to_string(keyword.GetSequence()) +
            " ";
  }
  return text;
}

// Gives one row per stored block, the event number before its sequence number, as in "2|2".
std::string RowsOf(DID did) {
  return "select IDValue_DID - 800000, SequenceNumber from ZULValues where Column_Type = 34 and Record_DID = " +
         std::to_string(did) + " order by SequenceNumber";
}

/// The owner's rows are its own; a copy's are its owner's values.
std::string LocalOf(DID did) {
  // With distinct, a single row in the result means that all blocks of the blockable agree on the
  // flag.
  return "select distinct Local from ZULValues where Column_Type = 34 and Record_DID = " + std::to_string(did);
}

TEST_F(RemoteTimeBlocks, AChangeGoesThroughTheFirstServerAndWhileTheOwnerIsDownArrivesOnceWhenItIsBack) {
  const DID did = m_B.InClient(MakeBlockableHere);
  ASSERT_EQ(m_A.InClient(Introduce, std::string("B"), m_B.Port()), m_B.Lid());
  const std::string log = m_A.InClient(
      [](LID lid, DID blockable) {
        const CZulSystemUserScope systemUser;
        // Every copy stays, so that the rounds' runs keep A's copy of the blockable in A's database.
        Server(lid).SetSyncEverything(true, /*updateNow=*/false);
        Server(lid).SetSyncInterval(1);
        BlockHour(lid, blockable, 1, 9);
        EXPECT_EQ(Held(lid, blockable), "1@9#0 ") << "the first server's copy follows the owner";
        // The path is handed back so that the test can watch the size of the log from outside the
        // client.
        return Journal::PathFor(JournalKind::Log, lid);
      },
      m_B.Lid(), did);
  EXPECT_EQ(m_B.InClient(Held, m_B.Lid(), did), "1@9#0 ");

  m_B.Stop();
  m_A.InClient(
      [](LID lid, DID blockable) {
        // Event 2 first takes 10:00 with sequence number 1, then its replacement at 11:00 takes 2.
        // Freeing event 1 removes the block with number 0, so "2@11#2 " is all that remains.
        BlockHour(lid, blockable, 2, 10);
        BlockHour(lid, blockable, 2, 11);
        FreeTime(lid, blockable, 1);
        EXPECT_EQ(Held(lid, blockable), "2@11#2 ");
      },
      m_B.Lid(), did);
  // The log has outgrown its empty size, so the changes for B are waiting in it.
  EXPECT_GT(std::filesystem::file_size(log), kEmptyLogBytes);
  // A is killed rather than stopped, so after its restart the waiting changes can come only from
  // what had already reached the disk. It also starts while B is still down.
  m_A.Kill();
  m_A.Start();
  m_B.Start();

  // The copies may be compared only once the log is back to its empty size, that is, when nothing
  // is left to deliver.
  WaitUntil([&] { return std::filesystem::file_size(log) == kEmptyLogBytes; });
  // Both servers must show what A held while B was down: event 1 gone, event 2 present once and
  // with an unchanged sequence number.
  EXPECT_EQ(m_B.InClient(Held, m_B.Lid(), did), "2@11#2 ");
  EXPECT_EQ(m_A.InClient(Held, m_B.Lid(), did), "2@11#2 ");
  m_A.Stop();
  m_B.Stop();
  EXPECT_EQ(m_B.Query(RowsOf(did)), Rows{"2|2"});
  EXPECT_EQ(m_A.Query(RowsOf(did)), Rows{"2|2"});
  EXPECT_EQ(m_B.Query(LocalOf(did)), Rows{"1"});
  EXPECT_EQ(m_A.Query(LocalOf(did)), Rows{"0"});
}

TEST_F(RemoteTimeBlocks, AnotherServerCannotChangeTheBlocksOfABlockableThatIsNotItsOwn) {
  m_B.Start();
  ASSERT_EQ(m_A.InClient(Introduce, std::string("B"), m_B.Port()), m_B.Lid());
  // Each server knows the other, so the refusal below cannot be put down to an unknown peer.
  ASSERT_EQ(m_B.InClient(Introduce, std::string("A"), m_A.Port()), m_A.Lid());
  const DID did = m_A.InClient(MakeBlockableHere);
  // Sent to B, a change of A's blockable reaches B from a socket.
  const std::optional<Error> refused = m_A.InClient(
      [](LID b, DID blockable) {
        // The error is caught inside the client and returned as a value, so that the test can
        // compare it outside.
        return ErrorOf([&] {
          const CZulSystemUserScope systemUser;
          const CZulBlockable here = Find(CZulServer::GetLocalLID(), blockable);
          CZulKeywordList blocks;
          blocks.push_back(CZulTimeBlockKeyword(TimeBlockTypeOf(here), Event(CZulServer::GetLocalLID(), 1),
                                                Between("2027-01-04 09:00", "2027-01-04 10:00")));
          // Goes to B although A owns the blockable. BlockHour, in contrast, sends to the owner.
          CZulBlockableBlockTimeCmd(here, blocks, /*replace=*/true, uint16_t{1}, CZulLogEntry()).Send(b);
        });
      },
      m_B.Lid(), did);
  EXPECT_EQ(refused, Error::InvalidObject);
  m_A.Stop();
  m_B.Stop();
  // The refused change must not have left a row in B's database either.
  EXPECT_EQ(m_B.Query(RowsOf(did)), Rows{});
}

}  // namespace
}  // namespace zul::test
