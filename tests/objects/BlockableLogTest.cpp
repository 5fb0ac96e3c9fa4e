/*
 * Checks how StoreTimeBlocks writes an event's time blocks into the value rows of one blockable.
 * Block and Unblock build the input, the fixture's Write stores it, and Blocks reads the rows back
 * as short texts. The cases cover repeated writes, replacing, the choice of a free sequence number
 * and the rollback when none is left.
 */
#include <string>
#include <vector>

#include <zul/foundation/CZulODBCException.h>
#include <zul/servers/CZulServer.h>

#include "commands/blockable/TimeBlockCommands.h"
#include "database/DatabaseTest.h"
#include "database/statements/BlockableStatements.h"
#include "objects/BlockableLogEntries.h"
#include "support/Dates.h"

namespace zul::test {
namespace {

// The rows of one blockable's time blocks, as the queue's writer stores them from a record's values.

/// Of a blockable of this server, whose time blocks are its own values.
TimeBlockRows BlockableRows() { return {{CZulServer::GetLocalLID(), 500}, {CZulServer::GetLocalLID(), 900}}; }

// The sequence is the number asked for; StoreTimeBlocks may pick another when it is taken.
NewTimeBlock Block(DID event, const std::string& start, const std::string& finish, int32_t sequence) {
  return {{7, event}, At(start), At(finish), sequence};
}

/// A value that only takes the event's blocks away.
NewTimeBlock Unblock(DID event) { return {{7, event}, CZulDateTime::NoDate, CZulDateTime::NoDate, -1}; }

// Hands each case a database and the same blockable, so rows written by one Write are there for
// the next one within a case.
class QueuedTimeBlocks : public DatabaseTest {
 protected:
  // Takes its own copy because StoreTimeBlocks changes the sequences in the vector it is given. A
  // case that wants to see the numbers chosen has to call StoreTimeBlocks itself.
  void Write(std::vector<NewTimeBlock> blocks, bool replace) {
    StoreTimeBlocks(m_Database, BlockableRows(), blocks, replace);
  }

  /// "event|sequence" of each block, by sequence.
  std::vector<std::string> Blocks() {
    // The filter names the record and column of BlockableRows, so both must change together. A
    // block of event 1 at sequence 0 reads "1|0".
    return Column(
        "select IDValue_DID || '|' || SequenceNumber from ZULValues"
        " where Record_LID = " +
        std::to_string(CZulServer::GetLocalLID()) +
        " and Record_DID = 500 and Column_LID = " + std::to_string(CZulServer::GetLocalLID()) +
        " and Column_DID = 900 and Column_Type = 34"
        " and IDValue_Type = 16 and Local = 1 order by SequenceNumber");
  }
};

TEST_F(QueuedTimeBlocks, WrittenTwiceLeaveOneBlockForEachEventAndRange) {
  const std::vector<NewTimeBlock> blocks{Block(1, "2027-01-04 09:00", "2027-01-04 10:00", 0),
                                         Block(2, "2027-01-04 11:00", "2027-01-04 12:00", 1),
                                         Block(1, "2027-01-04 13:00", "2027-01-04 14:00", 2)};
  const struct {
    bool replace;
    std::vector<std::string> rows;
  } cases[] = {
      {false, {"1|0", "2|1", "1|2"}},
      // Replace takes away what the event held before the change, not the blocks that the change itself adds.
      {true, {"1|0", "2|1", "1|2"}},
  };
  for (const auto& [replace, rows] : cases) {
    // Clears what the case before has left, so that each case starts without blocks of events 1
    // and 2.
    Write({Unblock(1), Unblock(2)}, /*replace=*/true);
    Write(blocks, replace);
    // The second write must not add rows. Without replace it finds each event with its range
    // already there; with replace it takes the three blocks away and stores them again. Event 1
    // has two ranges, so the event alone does not identify a block.
    Write(blocks, replace);
    EXPECT_EQ(Blocks(), rows) << "replace " << replace;
  }
}

TEST_F(QueuedTimeBlocks, AValueWithoutARangeFreesTheEventOnlyWithReplace) {
  Write({Block(1, "2027-01-04 09:00", "2027-01-04 10:00", 0)}, /*replace=*/false);
  // Without replace this value has nothing to store and nothing to take away, so the row stays.
  Write({Unblock(1)}, /*replace=*/false);
  EXPECT_EQ(Blocks(), (std::vector<std::string>{"1|0"}));
  Write({Unblock(1)}, /*replace=*/true);
  EXPECT_EQ(Blocks(), std::vector<std::string>{});
}

TEST_F(QueuedTimeBlocks, ATakenSequenceMovesToTheNextFreeOneAndWrapsRound) {
  Write({Block(1, "2027-01-04 09:00", "2027-01-04 10:00", 0), Block(2, "2027-01-04 10:00", "2027-01-04 11:00", 1),
         Block(3, "2027-01-04 11:00", "2027-01-04 12:00", kMaxTimeBlockSequence)},
        /*replace=*/false);
  // With 0, 1 and the highest number taken, event 4 asks for 0 and moves to 2. Event 5 asks for
  // the highest, starts again at 0, passes 0, 1 and the 2 just given, and gets 3.
  std::vector<NewTimeBlock> blocks{Block(4, "2027-01-04 12:00", "2027-01-04 13:00", 0),
                                   Block(5, "2027-01-04 13:00", "2027-01-04 14:00", kMaxTimeBlockSequence)};
  StoreTimeBlocks(m_Database, BlockableRows(), blocks, /*replace=*/false);
  EXPECT_EQ(blocks[0].sequence, 2);
  EXPECT_EQ(blocks[1].sequence, 3) << "after the highest, the numbering starts again at the bottom";
  EXPECT_EQ(Blocks().size(), 5U);
}

TEST_F(QueuedTimeBlocks, AFullSequenceSpaceIsRefusedAndLeavesTheRowsAsTheyWere) {
  std::vector<NewTimeBlock> all;
  // Fills every number from 0 to the highest, 32768 rows in all, each with an event of its own so
  // that none counts as a repeat.
  for (int32_t sequence = 0; sequence <= kMaxTimeBlockSequence; ++sequence) {
    all.push_back(Block(1000 + sequence, "2027-01-04 09:00", "2027-01-04 10:00", sequence));
  }
  StoreTimeBlocks(m_Database, BlockableRows(), all, /*replace=*/false);
  // Taking event 1000 away frees one number, but two blocks want one. The write therefore fails
  // only after it has deleted a row, which is what makes the rollback visible.
  std::vector<NewTimeBlock> more{Unblock(1000), Block(1, "2027-01-04 09:00", "2027-01-04 10:00", 0),
                                 Block(2, "2027-01-04 09:00", "2027-01-04 10:00", 0)};
  const CZulODBCException failure =
      FailureOf([&] { StoreTimeBlocks(m_Database, BlockableRows(), more, /*replace=*/true); });
  EXPECT_EQ(failure.GetType(), Error::ODBC);
  EXPECT_EQ(Value("select count(*) from ZULValues where Record_DID = 500 and Column_Type = 34"), "32768");
  EXPECT_EQ(Value("select count(*) from ZULValues where Record_DID = 500 and IDValue_DID = 1000"), "1")
      << "the delete of the failed transaction is undone";
}

}  // namespace
}  // namespace zul::test
