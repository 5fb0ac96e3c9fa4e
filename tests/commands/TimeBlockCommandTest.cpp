/*
 * Runs the commands that block, free and clear the time of a blockable, and checks the outcome in
 * the blocks that a client sees and in the stored rows. Small helpers build the keywords, send a
 * command together with its log entry, and turn blocks into short strings such as "1@9#0", so that
 * the tests compare plain text. In each test a lambda works in a client and returns the
 * blockable's data identifier, which later finds the object again after a kill or picks its rows.
 * The server is stopped before the rows are queried.
 */
#include <string>

#include <zul/directory/CZulACL.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulBlockable.h>
#include <zul/servers/CZulServer.h>
#include <zul/types/CZulKeywordList.h>
#include <zul/types/Keywords.h>

#include "commands/blockable/TimeBlockCommands.h"
#include "objects/BlockableLogEntries.h"
#include "support/Dates.h"
#include "support/ServerTest.h"
#include "types/Types.h"

namespace zul::test {
namespace {

using TimeBlockCommands = ServerTest;

LID Here() { return CZulServer::GetLocalLID(); }

CZulBlockable NewBlockable() {
  // The scope has to be open while the constructor below runs, so that the administrator creates
  // the blockable.
  const AsAdministrator administrator;
  return CZulBlockable(Scope::Contact, CZulServer::LocalServer, CZulACL::NoACL);
}

CZulBlockable Find(DID did) { return CZulBlockable(CZulObject::FindObject(Here(), did, /*mustExist=*/true)); }

/// An event that blocks time; the commands need no more of it than its identifier.
CZulOID Event(DID did) { return CZulOID::MakeOID(Here(), 800000 + did, Scope::Event); }

// The type is taken from the blockable itself, because a keyword of any other type is refused with
// InvalidType.
CZulKeyword Block(const CZulBlockable& blockable, DID event, const std::string& start, const std::string& end) {
  return CZulTimeBlockKeyword(TimeBlockTypeOf(blockable), Event(event), Between(start, end));
}

// Names an event but no range. Such a keyword does nothing when it is sent without replace.
CZulKeyword Unblock(const CZulBlockable& blockable, DID event) {
  return CZulTimeBlockKeyword(TimeBlockTypeOf(blockable), Event(event), CZulDateTimeRange::NoRange);
}

/// As the blockable's operations send it: replacing, and numbered where it is queued.
CZulKeywordList BlockTime(const CZulBlockable& blockable, const CZulKeywordList& blocks, bool replace = true,
                          uint16_t assignSequence = 1) {
  const CZulSystemUserScope systemUser;
  // The entry takes the same blockable, list, replace flag and sequence flag as the command below.
  // Keep the two calls in step, or the log would record something other than what is sent.
  const auto entry = CZulBlockableBlockTimeCmdRep::Logged(Here(), blockable, blocks, replace, assignSequence);
  return CZulBlockableBlockTimeCmd(blockable, blocks, replace, assignSequence, entry).Send(Here())->GetTimeBlocks();
}

void FreeTime(const CZulBlockable& blockable, DID event) {
  const CZulSystemUserScope systemUser;
  const CZulObject blocking(Event(event));
  CZulBlockableFreeTimeCmd(blockable, blocking, CZulBlockableFreeTimeCmdRep::Logged(Here(), blockable, blocking))
      .Send(Here());
}

/// "event@hour#sequence " of each time block in the list.
std::string Described(const CZulKeywordList& blocks) {
  std::string text;
  for (const CZulKeyword& keyword : blocks) {
    const CZulTimeBlockKeyword block(keyword);
    const CZulDateTimeRange range = block.GetTimeBlock();
    // Event added 800000 to the small number of the test, and this takes it off again, so event 1
    // reads as 1. A block without a range shows a dash in place of its start hour.
    text += std::to_string(block.GetEvent().GetDataID() - 800000) + "@" +
            (range == CZulDateTimeRange::NoRange ? std::string("-") : std::to_string(range.GetStart().GetHour())) +
            "#" + std::to_string(keyword.GetSequence()) + " ";
  }
  return text;
}

/// The blocks that the blockable's copy here holds.
std::string Held(const CZulBlockable& blockable) {
  const CZulSystemUserScope systemUser;
  // Only the type of the keyword selects here: it names event 0, which no test blocks, and yet the
  // blocks of events 1 to 3 come back.
  return Described(blockable.GetKeywords(Unblock(blockable, 0)));
}

/// "event|sequence" of each stored time block of the blockable, by sequence.
std::string RowsOf(DID did) {
  // Takes off the same 800000 as Described, so that "3|2" is event 3 with sequence 2. The order by
  // clause fixes the order in which the expected rows are listed.
  return "select IDValue_DID - 800000, SequenceNumber from ZULValues where Column_Type = 34 and Record_DID = " +
         std::to_string(did) + " order by SequenceNumber";
}

TEST_F(TimeBlockCommands, BlocksAreNumberedReplacedAndFreedAndSurviveAKill) {
  const DID did = InClient([] {
    const CZulBlockable blockable = NewBlockable();
    CZulKeywordList three;
    three.push_back(Block(blockable, 1, "2027-01-04 09:00", "2027-01-04 10:00"));
    three.push_back(Block(blockable, 2, "2027-01-04 10:00", "2027-01-04 11:00"));
    three.push_back(Block(blockable, 3, "2027-01-04 11:00", "2027-01-04 12:00"));
    // Numbers start at 0 and follow the order of the list; the block of event 1 from 09:00 to
    // 10:00 reads "1@9#0".
    EXPECT_EQ(Described(BlockTime(blockable, three)), "1@9#0 2@10#1 3@11#2 ");

    // Two new ranges for event 1 take the place of its 09:00 block. Numbering goes on after the
    // highest number so far, 2, so they get 3 and 4. The reply lists these two alone, although
    // events 2 and 3 are still blocked.
    CZulKeywordList moved;
    moved.push_back(Block(blockable, 1, "2027-01-04 15:00", "2027-01-04 16:00"));
    moved.push_back(Block(blockable, 1, "2027-01-04 17:00", "2027-01-04 18:00"));
    EXPECT_EQ(Described(BlockTime(blockable, moved)), "1@15#3 1@17#4 ");
    FreeTime(blockable, 2);
    // Freeing event 2 leaves a gap at number 1; the remaining blocks keep their numbers.
    EXPECT_EQ(Held(blockable), "3@11#2 1@15#3 1@17#4 ");
    return blockable.GetDataID();
  });
  KillServer();
  // The identifier goes in as an argument because the lambda captures nothing, and Find looks the
  // blockable up anew.
  InClient([](DID blockable) { EXPECT_EQ(Held(Find(blockable)), "3@11#2 1@15#3 1@17#4 "); }, did);
  StopServer();
  EXPECT_EQ(Query(RowsOf(did)), (Rows{"3|2", "1|3", "1|4"}));
}

TEST_F(TimeBlockCommands, WithoutReplaceABlockOfTheSameEventAndRangeIsNotAddedTwice) {
  const DID did = InClient([] {
    const CZulBlockable blockable = NewBlockable();
    CZulKeywordList blocks;
    blocks.push_back(Block(blockable, 1, "2027-01-04 09:00", "2027-01-04 10:00"));
    blocks.push_back(Block(blockable, 1, "2027-01-04 13:00", "2027-01-04 14:00"));
    BlockTime(blockable, blocks, /*replace=*/false);
    // The same list again, this time without numbering: both blocks are already there with the
    // same event and range, so neither is added and the numbers 0 and 1 stay. Two blocks of one
    // event with different ranges do live side by side.
    BlockTime(blockable, blocks, /*replace=*/false, /*assignSequence=*/0);
    EXPECT_EQ(Held(blockable), "1@9#0 1@13#1 ");
    CZulKeywordList unblock;
    unblock.push_back(Unblock(blockable, 1));
    BlockTime(blockable, unblock, /*replace=*/false);
    EXPECT_EQ(Held(blockable), "1@9#0 1@13#1 ") << "without Replace a value without a range does nothing";
    // One call frees both ranges of the event, since it names the event and no range.
    FreeTime(blockable, 1);
    EXPECT_EQ(Held(blockable), "");
    return blockable.GetDataID();
  });
  StopServer();
  EXPECT_EQ(Query(RowsOf(did)), Rows{});
}

TEST_F(TimeBlockCommands, AnEmptyListChangesNothingAndRemovingAllEmptiesTheBlockable) {
  const DID did = InClient([] {
    const CZulBlockable blockable = NewBlockable();
    CZulKeywordList blocks;
    blocks.push_back(Block(blockable, 1, "2027-01-04 09:00", "2027-01-04 10:00"));
    blocks.push_back(Block(blockable, 2, "2027-01-04 10:00", "2027-01-04 11:00"));
    BlockTime(blockable, blocks);
    // Read before the empty list is sent, so that the comparison below shows that the command does
    // not even touch the modification time.
    const CZulDateTime modified = blockable.GetLastModified(true);
    // The reply is empty although two blocks are held: it tells what this call blocked, not what
    // the blockable has.
    EXPECT_EQ(Described(BlockTime(blockable, CZulKeywordList())), "");
    EXPECT_EQ(blockable.GetLastModified(true), modified);

    const CZulSystemUserScope systemUser;
    CZulBlockableRemoveAllTimeBlocksCmd(blockable, CZulBlockableRemoveAllTimeBlocksCmdRep::Logged(Here(), blockable))
        .Send(Here());
    EXPECT_EQ(Held(blockable), "");
    return blockable.GetDataID();
  });
  KillServer();
  InClient([](DID blockable) { EXPECT_EQ(Held(Find(blockable)), ""); }, did);
  StopServer();
  EXPECT_EQ(Query(RowsOf(did)), Rows{});
}

TEST_F(TimeBlockCommands, ALoggedRecordReplayedTwiceLeavesOneBlock) {
  const DID did = InClient([] {
    const CZulBlockable blockable = NewBlockable();
    CZulKeywordList blocks;
    blocks.push_back(Block(blockable, 1, "2027-01-04 09:00", "2027-01-04 10:00"));
    // Replaying with replace comes first: the first replay stores number 0, and the second puts
    // number 1 in its place. The two replays without replace then find the same event and range
    // and add nothing, which leaves "1@9#1".
    for (const bool replace : {true, false}) {
      const CZulSystemUserScope systemUser;
      const CZulBlockableLogEntry entry = CZulBlockableBlockTimeCmdRep::Logged(Here(), blockable, blocks, replace, 1);
      entry.Replay();
      entry.Replay();
    }
    EXPECT_EQ(Held(blockable), "1@9#1 ");
    return blockable.GetDataID();
  });
  KillServer();
  InClient([](DID blockable) { EXPECT_EQ(Held(Find(blockable)), "1@9#1 "); }, did);
  StopServer();
  EXPECT_EQ(Query(RowsOf(did)), Rows{"1|1"});
}

TEST_F(TimeBlockCommands, ALoggedFreeTimeOfADeletedEventStillFreesItsBlocks) {
  const DID did = InClient([] {
    const CZulBlockable blockable = NewBlockable();
    const AsAdministrator administrator;
    // A real object serves as the event here, unlike the made-up identifiers of Event, because it
    // has to be deleted.
    const CZulObject note(CZulServer::LocalServer, CZulACL::NoACL);
    CZulKeywordList blocks;
    blocks.push_back(
        CZulTimeBlockKeyword(TimeBlockTypeOf(blockable), note, Between("2027-01-04 09:00", "2027-01-04 10:00")));
    BlockTime(blockable, blocks);
    note.Delete();
    // The entry is built after the deletion and replayed directly, without a command being sent,
    // so the blocks must be found by the identifier of an event that is gone.
    CZulBlockableFreeTimeCmdRep::Logged(Here(), blockable, note).Replay();
    EXPECT_EQ(Held(blockable), "");
    return blockable.GetDataID();
  });
  StopServer();
  EXPECT_EQ(Query(RowsOf(did)), Rows{});
}

TEST_F(TimeBlockCommands, ADeletedBlockableCanBeFreedAndEmptiedButNotBlocked) {
  const DID did = InClient([] {
    const CZulBlockable blockable = NewBlockable();
    CZulKeywordList blocks;
    blocks.push_back(Block(blockable, 1, "2027-01-04 09:00", "2027-01-04 10:00"));
    blocks.push_back(Block(blockable, 2, "2027-01-04 10:00", "2027-01-04 11:00"));
    BlockTime(blockable, blocks);
    {
      // The inner block ends the administrator's scope before the commands below open their own
      // system user scopes.
      const AsAdministrator administrator;
      blockable.Delete();
    }
    // Freeing a deleted blockable has to pass without an error, and so does emptying it; only
    // adding blocks fails.
    EXPECT_EQ(ErrorOf([&] { FreeTime(blockable, 1); }), std::nullopt);
    EXPECT_EQ(ErrorOf([&] {
                const CZulSystemUserScope systemUser;
                CZulBlockableRemoveAllTimeBlocksCmd(blockable,
                                                    CZulBlockableRemoveAllTimeBlocksCmdRep::Logged(Here(), blockable))
                    .Send(Here());
              }),
              std::nullopt);
    EXPECT_EQ(ErrorOf([&] { BlockTime(blockable, blocks); }), Error::InvalidObject);
    // The blockable is deleted by now, so the query uses the original identifier, the one under
    // which its rows were stored.
    return blockable.GetOriginalDataID();
  });
  StopServer();
  EXPECT_EQ(Query(RowsOf(did)), Rows{});
}

TEST_F(TimeBlockCommands, AValueOfAnotherTypeThanTheBlockablesTimeBlocksIsRefused) {
  const DID did = InClient([] {
    const CZulBlockable blockable = NewBlockable();
    CZulKeywordList blocks;
    blocks.push_back(CZulTimeBlockKeyword(LocalType("Busy", Scope::TimeBlockType), Event(1),
                                          Between("2027-01-04 09:00", "2027-01-04 10:00")));
    // The refusal must come before anything is stored; the query at the end finds no row.
    EXPECT_EQ(ErrorOf([&] { BlockTime(blockable, blocks); }), Error::InvalidType);
    return blockable.GetDataID();
  });
  StopServer();
  EXPECT_EQ(Query(RowsOf(did)), Rows{});
}

}  // namespace
}  // namespace zul::test
