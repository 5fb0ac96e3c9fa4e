/*
 * Checks how a blockable blocks, frees and takes over time for events, what this does to an
 * event's attendance, and what the range queries return. The tests use contacts and events on a
 * single day and compare the resulting ranges in order. StoredBlocks fetches the blockable again
 * before it counts, while StoreBlocks sends the command directly to set up states that BlockTime
 * would not produce, such as two blocks for one event.
 */
#include <string>
#include <vector>

#include <zul/calendar/CZulEvent.h>
#include <zul/calendar/CZulEventList.h>
#include <zul/calendar/CZulInvitation.h>
#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulBlockable.h>
#include <zul/objects/CZulContact.h>
#include <zul/servers/CZulServer.h>
#include <zul/types/CZulKeywordList.h>
#include <zul/types/Keywords.h>
#include <zul/values/CZulDateTimeRange.h>

#include "commands/blockable/TimeBlockCommands.h"
#include "objects/BlockableLogEntries.h"
#include "servers/SessionStore.h"
#include "support/Dates.h"
#include "support/ServerTest.h"
#include "support/StringDump.h"
#include "support/Test.h"

namespace zul::test {
namespace {

using TimeBlocks = ServerTest;
using Ranges = std::vector<CZulDateTimeRange>;

const CZulServer& local = CZulServer::LocalServer;

// Vectors compare element by element, so the tests that use this also fix the order of the ranges.
Ranges Plain(const CZulList<CZulDateTimeRange>& list) { return {list.begin(), list.end()}; }

// The session outlives this function, but the system user scope does not, so the tests run with
// the administrator's rights.
void LogInAsAdministrator() {
  const CZulSystemUserScope systemUser;
  SessionStore::Open({{CZulUser::Administrator(local), CZulUser::Administrator(local)}});
}

CZulContact NewContact() { return CZulContact(local, CZulACL::NoACL); }

/// On Monday 1 March 2027.
CZulDateTimeRange Day1(const std::string& start, const std::string& end) {
  return Between("2027-03-01 " + start, "2027-03-01 " + end);
}

CZulEvent NewEvent(const CZulDateTimeRange& range) {
  const CZulEvent event(CZulEvent::Meeting, local, CZulACL::NoACL);
  event.SetDateTime(range);
  return event;
}

// Keeps order and duplicates, since an event with two blocks is expected twice.
std::vector<DID> DIDs(const CZulEventList& events) {
  std::vector<DID> dids;
  for (const CZulEvent& event : events) dids.push_back(event.GetDataID());
  return dids;
}

/// The blocks that the server holds for the blockable, whatever the copy here says.
int StoredBlocks(const CZulBlockable& blockable) {
  // Without the fetch the count could come from an outdated copy. The century around the test
  // dates takes in every block that the tests make.
  blockable.Fetch();
  return blockable.GetTimeBlocks(Between("2000-01-01 00:00", "2100-01-01 00:00"), /*blocked=*/true).size();
}

/// Stores the blocks as they are, without taking those of the same event away first.
void StoreBlocks(const CZulBlockable& blockable, const CZulObject& event, const Ranges& ranges) {
  const CZulType type = TimeBlockTypeOf(blockable);
  // One value per range, each naming the same event, so two ranges give that event two blocks.
  CZulKeywordList values;
  for (const CZulDateTimeRange& range : ranges) values.push_back(CZulTimeBlockKeyword(type, event, range));
  const LID lid = blockable.GetLocationID();
  const CZulBlockableLogEntry entry =
      CZulBlockableBlockTimeCmdRep::Logged(lid, blockable, values, /*replace=*/false, 1);
  CZulBlockableBlockTimeCmd(blockable, values, /*replace=*/false, uint16_t{1}, entry).Send(lid);
}

// Stops at 23:59:59 because Day1 puts both ends on the same date.
const CZulDateTimeRange kAllDay = Day1("00:00", "23:59:59");

TEST_F(TimeBlocks, AnEventBlocksItsTimeOnceAndAMovedEventTakesItsBlockAlong) {
  InClient([] {
    LogInAsAdministrator();
    const CZulContact room = NewContact();
    const CZulEvent review = NewEvent(Day1("09:00", "10:00"));
    room.BlockTime(review);
    // Blocking the same event again must replace its block, not add a second one.
    room.BlockTime(review);
    EXPECT_EQ(StoredBlocks(room), 1);
    EXPECT_TRUE(room.IsBlocking(review));
    // A blockable that is not invited joins the event as an uninvited one.
    EXPECT_TRUE(review.GetUninvitedBlockables().contains(room));

    review.SetDateTime(Day1("14:00", "15:00"));
    // Replaces the block at the old time, so 09:00 is free again and the count stays at 1.
    room.BlockTime(review);
    EXPECT_EQ(StoredBlocks(room), 1);
    EXPECT_EQ(Plain(room.GetTimeBlocks(kAllDay, /*blocked=*/true)), Ranges{Day1("14:00", "15:00")});
    // 14:30 lies within the block from 14:00 to 15:00. The range on the next line ends exactly
    // where the block starts, and touching it does not count as overlapping.
    EXPECT_FALSE(room.IsFreeTime(Day1("14:30", "16:00")));
    EXPECT_TRUE(room.IsFreeTime(Day1("09:00", "14:00")));

    room.FreeTime(review);
    EXPECT_EQ(StoredBlocks(room), 0);
    // Freeing the time also undoes the joining: the room is no longer listed as uninvited.
    EXPECT_FALSE(review.GetUninvitedBlockables().contains(room));
  });
}

TEST_F(TimeBlocks, AListOfEventsIsBlockedInOneGoAndSkipsWhatTakesNoTime) {
  InClient([] {
    LogInAsAdministrator();
    const CZulContact room = NewContact();
    const CZulEvent first = NewEvent(Day1("09:00", "10:00"));
    const CZulEvent second = NewEvent(Day1("11:00", "12:00"));
    // Starts and ends at the same moment, so there is no time to block.
    const CZulEvent instant = NewEvent(Day1("13:00", "13:00"));
    const CZulEvent gone = NewEvent(Day1("15:00", "16:00"));
    gone.Delete();
    // Not stored yet: a block of it could never be found and freed again.
    const CZulTempEvent draft(CZulEvent::Meeting, local, CZulACL::NoACL);
    draft.SetDateTime(Day1("17:00", "18:00"));
    // The first event already has its block when the list arrives, so the list has to replace that
    // one as well.
    room.BlockTime(first);
    room.BlockTime(CZulEventList{first, second, instant, gone, draft});
    EXPECT_EQ(Plain(room.GetTimeBlocks(kAllDay, /*blocked=*/true)),
              (Ranges{Day1("09:00", "10:00"), Day1("11:00", "12:00")}));
    // Passed on its own, a deleted or unstored event is an error, whereas the list above just
    // leaves it out.
    EXPECT_EQ(ErrorOf([&] { room.BlockTime(gone); }), Error::InvalidObject);
    EXPECT_EQ(ErrorOf([&] { room.BlockTime(draft); }), Error::InvalidObject);
    // An event without duration is no error, but it adds no block either, so the count stays at 2.
    room.BlockTime(instant);
    EXPECT_EQ(StoredBlocks(room), 2);
  });
}

TEST_F(TimeBlocks, AnInviteeWhoseTimeIsFreedAnswersNoAndMaybeOnceBlockedAgain) {
  InClient([] {
    LogInAsAdministrator();
    const CZulContact ben = NewContact();
    const CZulEvent review = NewEvent(Day1("09:00", "10:00"));
    review.Book(ben, /*required=*/true, CZulInvitation::Invite, /*repeat=*/false);
    ASSERT_TRUE(ben.IsBlocking(review));

    // For an invitee, freeing the blocked time amounts to declining, so the answer turns to No.
    ben.FreeTime(review);
    EXPECT_FALSE(ben.IsBlocking(review));
    EXPECT_EQ(review.GetAttending(ben), CZulYesNo::No);
    // Freeing time that is not blocked changes no answer.
    review.SetAttending(ben, CZulYesNo::Yes);
    ben.FreeTime(review);
    EXPECT_EQ(review.GetAttending(ben), CZulYesNo::Yes);

    review.SetAttending(ben, CZulYesNo::No);
    // A blocked time does not fit a No, so the answer is opened again as Maybe. As an invitee, Ben
    // must not be listed as uninvited too.
    ben.BlockTime(review);
    EXPECT_EQ(review.GetAttending(ben), CZulYesNo::Maybe);
    EXPECT_FALSE(review.GetUninvitedBlockables().contains(ben));
  });
}

TEST_F(TimeBlocks, TransferMovesEveryBlockAndGivesThemBackWhenTheDestinationRefuses) {
  InClient([] {
    LogInAsAdministrator();
    const CZulContact ann = NewContact();
    const CZulContact ben = NewContact();
    const CZulEvent first = NewEvent(Day1("09:00", "10:00"));
    const CZulEvent second = NewEvent(Day1("11:00", "12:00"));
    ann.BlockTime(CZulEventList{first, second});

    // The object called is the destination and the argument is the source. When both are the same,
    // the blocks must not be lost by clearing the source.
    ann.TransferTimeBlocks(ann);
    EXPECT_EQ(StoredBlocks(ann), 2);

    ben.TransferTimeBlocks(ann);
    EXPECT_EQ(StoredBlocks(ann), 0);
    EXPECT_EQ(StoredBlocks(ben), 2);
    EXPECT_TRUE(ben.IsBlocking(first) && ben.IsBlocking(second));

    const CZulContact gone = NewContact();
    gone.Delete();
    // The deleted contact cannot take the blocks, so Ben must still have both after the failure.
    EXPECT_TRUE(ErrorOf([&] { gone.TransferTimeBlocks(ben); }).has_value());
    EXPECT_EQ(StoredBlocks(ben), 2);
    EXPECT_EQ(ErrorOf([&] { ann.TransferTimeBlocks(gone); }), Error::InvalidObject);
  });
}

TEST_F(TimeBlocks, QueriesListEachBlockWholeAndEachEventOncePerBlock) {
  InClient([] {
    LogInAsAdministrator();
    const CZulContact room = NewContact();
    // With nothing blocked, the free time is the whole range asked for.
    EXPECT_EQ(Plain(room.GetTimeBlocks(Day1("08:00", "18:00"), /*blocked=*/false)), Ranges{Day1("08:00", "18:00")});
    EXPECT_TRUE(room.GetTimeBlockEvents().empty());

    const CZulEvent review = NewEvent(Day1("09:00", "10:00"));
    const CZulEvent lunch = NewEvent(Day1("12:00", "13:00"));
    // BlockTime would keep only one block per event, so the two blocks of this event are stored
    // directly.
    StoreBlocks(room, review, {Day1("09:00", "10:00"), Day1("16:00", "17:00")});
    room.BlockTime(lunch);

    const CZulDateTimeRange afternoon = Day1("12:30", "16:30");
    // Both blocks reach beyond the range from 12:30 to 16:30 and are still returned uncut. They
    // come in the order in which they were stored, not by time.
    EXPECT_EQ(Plain(room.GetTimeBlocks(afternoon, /*blocked=*/true)),
              (Ranges{Day1("16:00", "17:00"), Day1("12:00", "13:00")}));
    // Each block covers one end of the range and leaves an empty range there, at 12:30 and at
    // 16:30. The real gap, 13:00 to 16:00, comes last.
    EXPECT_EQ(Plain(room.GetTimeBlocks(afternoon, /*blocked=*/false)),
              (Ranges{Day1("12:30", "12:30"), Day1("16:30", "16:30"), Day1("13:00", "16:00")}));
    EXPECT_EQ(Plain(room.GetTimeBlocksExceptEvent(afternoon, review, /*blocked=*/true)),
              Ranges{Day1("12:00", "13:00")});

    const DID r = review.GetDataID();
    const DID l = lunch.GetDataID();
    // The first event has two blocks and is listed twice. The afternoon range meets only its block
    // at 16:00, so there it appears once.
    EXPECT_EQ(DIDs(room.GetTimeBlockEvents()), (std::vector<DID>{r, r, l}));
    EXPECT_EQ(DIDs(room.GetTimeBlockEvents(afternoon)), (std::vector<DID>{r, l}));
    // Counts blocks, not distinct events: two events give 3.
    EXPECT_EQ(room.GetBlockingEventCount(kAllDay), 3);
    EXPECT_EQ(DIDs(room.GetTimeBlockEventsExceptEvent(review)), std::vector<DID>{l});
    EXPECT_EQ(DIDs(room.GetTimeBlockEventsExceptEvent(Day1("08:00", "11:00"), lunch)), std::vector<DID>{r});
  });
}

TEST_F(TimeBlocks, TheBlocksOfADeletedObjectCanStillBeFoundAndFreed) {
  InClient([] {
    LogInAsAdministrator();
    const CZulContact room = NewContact();
    const CZulObject note(local, CZulACL::NoACL);
    StoreBlocks(room, note, {Day1("09:00", "10:00")});
    note.Delete();
    // Built from the object deleted just before, so it carries the identifier that the stored
    // block refers to. New blocks for it are refused, but the old one can still be found and
    // freed.
    const CZulEvent deleted(note);
    EXPECT_EQ(ErrorOf([&] { room.BlockTime(deleted); }), Error::InvalidObject);
    EXPECT_TRUE(room.IsBlocking(deleted));
    room.FreeTime(deleted);
    EXPECT_EQ(StoredBlocks(room), 0);
    // A null event is simply not blocking, yet trying to free its time is an error.
    EXPECT_FALSE(room.IsBlocking(CZulEvent()));
    EXPECT_EQ(ErrorOf([&] { room.FreeTime(CZulEvent()); }), Error::InvalidObject);
  });
}

TEST_F(TimeBlocks, AWorkdaysBlockedHoursAloneMakeTimeBusy) {
  InClient([] {
    LogInAsAdministrator();
    const CZulContact ann = NewContact();
    // No event is blocked here; the workday's hours are the only source of busy time. The range
    // from 11:30 to 12:30 runs into them, while the one from 13:00 starts just as they end.
    ann.SetWorkdayBlockedRanges(2, CZulList<CZulDateTimeRange>{Day1("12:00", "13:00")}, /*blocked=*/true);
    EXPECT_FALSE(ann.IsFreeTime(Day1("11:30", "12:30")));
    EXPECT_TRUE(ann.IsFreeTime(Day1("13:00", "14:00")));
  });
}

TEST_F(TimeBlocks, ABlockableDumpsItsIdentifierThenItsKind) {
  InClient([] {
    LogInAsAdministrator();
    const CZulBlockable room(NewContact());
    const std::string oid = std::to_string(room.GetLocationID()) + "," + std::to_string(room.GetDataID());
    // The minimum dump ends after the identifier. The full one begins with the same text and goes
    // on with the class, so only its beginning is compared.
    EXPECT_EQ(Dumped(minimum, room), "CZulBlockable:  OID: " + oid + "\n");
    EXPECT_TRUE(Dumped(room).starts_with("CZulBlockable:  OID: " + oid + "   Class: CZulContact: ")) << Dumped(room);
  });
}

TEST_F(TimeBlocks, ABlockableThatIsNotStoredJoinsNoEvent) {
  InClient([] {
    LogInAsAdministrator();
    // This time it is the blockable that is not stored, so the list call fails too instead of
    // skipping anything.
    const CZulTempContact draft(local, CZulACL::NoACL);
    const CZulEvent review = NewEvent(Day1("11:00", "12:00"));
    EXPECT_EQ(ErrorOf([&] { draft.BlockTime(review); }), Error::InvalidObject);
    EXPECT_EQ(ErrorOf([&] { draft.BlockTime(CZulEventList{review}); }), Error::InvalidObject);
    // The refused calls must not have entered the draft in the event.
    EXPECT_TRUE(review.GetUninvitedBlockables().empty());
  });
}

}  // namespace
}  // namespace zul::test
