/*
 * Tests distribution lists as groups that stand in for their members: how nested and cyclic lists
 * are resolved, how blocking and freeing time spreads to each member, and how the members' blocks
 * are gathered again. Further cases cover refused members, dumps, and what is left after a
 * deletion and a server restart. The bodies run inside InClient as administrator, and many build
 * two lists that contain each other, so that a resolution without a record of visited lists would
 * not end.
 */
#include <string>
#include <vector>

#include <zul/calendar/CZulDistributionList.h>
#include <zul/calendar/CZulEvent.h>
#include <zul/calendar/CZulEventList.h>
#include <zul/calendar/CZulResource.h>
#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulDump.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulContact.h>
#include <zul/servers/CZulServer.h>

#include "servers/SessionStore.h"
#include "support/Dates.h"
#include "support/ServerTest.h"
#include "support/StringDump.h"

namespace zul::test {
namespace {

using DistributionLists = ServerTest;

const CZulServer& local = CZulServer::LocalServer;

// The system user scope lasts until the end of the function, so both the lookup of the
// administrator and the opening of the session happen under it.
void LogInAsAdministrator() {
  const CZulSystemUserScope systemUser;
  const CZulUser administrator = CZulUser::Administrator(local);
  SessionStore::Open({{administrator, administrator}});
}

CZulDistributionList NewList() { return CZulDistributionList(local, CZulACL::NoACL); }
CZulContact NewContact() { return CZulContact(local, CZulACL::NoACL); }

CZulEvent EventAt(const std::string& start, const std::string& end) {
  const CZulEvent event(CZulEvent::Meeting, local, CZulACL::NoACL);
  event.SetDateTime(Between(start, end));
  return event;
}

// Copies the ranges into a vector so that EXPECT_EQ can compare them, order and duplicates
// included, with a vector written out in the test.
std::vector<CZulDateTimeRange> InOrder(const CZulList<CZulDateTimeRange>& ranges) {
  return {ranges.begin(), ranges.end()};
}

// List a holds Ann and b; b holds Ben, Ann, a and the room. Walking from a gives Ann, then through
// b Ben, skips Ann and a as already seen, and ends with the room: three members.
TEST_F(DistributionLists, ResolveNestedAndCyclicListsToEachMemberOnce) {
  InClient([] {
    LogInAsAdministrator();
    const CZulDistributionList a = NewList();
    const CZulDistributionList b = NewList();
    const CZulContact ann = NewContact();
    const CZulContact ben = NewContact();
    const CZulResource room(local, CZulACL::NoACL);
    a.AddMember(ann);
    a.AddMember(b);
    b.AddMember(ben);
    b.AddMember(ann);
    b.AddMember(a);
    b.AddMember(room);
    // GetMembers gives the direct members only and leaves the nested list as a list;
    // GetNonListMembers replaces it by its contents.
    EXPECT_TRUE(a.GetMembers() == (CZulObjectListT<CZulBlockable>{ann, b}));
    const CZulObjectListT<CZulBlockable> resolved = a.GetNonListMembers();
    ASSERT_EQ(resolved.size(), 3);
    EXPECT_TRUE(resolved[0] == ann && resolved[1] == ben && resolved[2] == room) << "depth first, each once";
    EXPECT_EQ(b.GetNonListMembers().size(), 3);
    // True because a is reached again through b, although it is not a direct member of itself.
    EXPECT_TRUE(a.FindMember(a));
    EXPECT_TRUE(a.FindMember(b));
    EXPECT_TRUE(a.FindMember(ben));
    EXPECT_FALSE(a.FindMember(NewContact()));
    // Looking for a null contact simply finds nothing, whereas adding or removing one raises
    // InvalidObject.
    EXPECT_FALSE(a.FindMember(CZulContact()));
  });
}

TEST_F(DistributionLists, RefuseThemselvesAndInvalidMembers) {
  InClient([] {
    LogInAsAdministrator();
    const CZulDistributionList a = NewList();
    const CZulDistributionList b = NewList();
    // Only direct membership in itself is refused. The longer cycle below, b holding a and then a
    // holding b, is accepted, so whatever walks the members must cope with cycles.
    EXPECT_EQ(ErrorOf([&] { a.AddMember(a); }), Error::DistributionListCycle);
    b.AddMember(a);
    EXPECT_NO_THROW(a.AddMember(b));
    EXPECT_EQ(ErrorOf([&] { a.AddMember(CZulContact()); }), Error::InvalidObject);
    EXPECT_EQ(ErrorOf([&] { a.RemoveMember(CZulContact()); }), Error::InvalidObject);
    a.RemoveMember(b);
    EXPECT_TRUE(a.GetMembers().empty());
    EXPECT_TRUE(a.GetNonListMembers().empty());
  });
}

TEST_F(DistributionLists, SpreadBlockingOverTheirMembersThroughNestedAndCyclicLists) {
  InClient([] {
    LogInAsAdministrator();
    const CZulContact ann = NewContact();
    const CZulContact ben = NewContact();
    const CZulContact cleo = NewContact();
    const CZulContact gone = NewContact();
    const CZulDistributionList team = NewList();
    const CZulDistributionList floor = NewList();
    team.AddMember(ann);
    team.AddMember(floor);
    floor.AddMember(ben);
    floor.AddMember(team);
    floor.AddMember(gone);
    floor.AddMember(cleo);
    floor.AddMember(ann);
    // Deleted while still entered in the list, so the calls below must pass over a member that no
    // longer exists.
    gone.Delete();
    const CZulEvent standup = EventAt("2031-03-03 09:00", "2031-03-03 09:15");
    const CZulEvent lunch = EventAt("2031-03-03 12:00", "2031-03-03 13:00");
    const CZulEvent review = EventAt("2031-03-03 14:00", "2031-03-03 15:00");
    ann.BlockTime(standup);
    ben.BlockTime(lunch);

    // Reaches Ann directly, and Ben and Cleo through the nested list. The way back from there to
    // the team must neither loop nor block Ann a second time.
    team.BlockTime(review);
    const CZulDateTimeRange day = Between("2031-03-03 00:00", "2031-03-03 23:59");
    for (const CZulContact& member : {ann, ben, cleo}) EXPECT_TRUE(member.IsBlocking(review));
    EXPECT_EQ(ann.GetTimeBlocks(day, /*blocked=*/true).size(), 2) << "blocked once, though named twice";
    // Ann gives standup and review, Ben lunch and review, Cleo review: five ranges, sorted by
    // member and not by time, with the review once for each member.
    EXPECT_EQ(InOrder(team.GetTimeBlocks(day, /*blocked=*/true)),
              (std::vector{standup.GetDateTime(), review.GetDateTime(), lunch.GetDateTime(), review.GetDateTime(),
                           review.GetDateTime()}))
        << "the members' blocks one after the other";
    // Events, unlike ranges, are listed once each, in the order in which the members' blocks first
    // show them. The five blocks come down to three events.
    EXPECT_TRUE(team.GetTimeBlockEvents(day) == (CZulEventList{standup, review, lunch}));
    EXPECT_EQ(team.GetBlockingEventCount(day), 3);
    EXPECT_TRUE(team.GetTimeBlockEventsExceptEvent(day, review) == (CZulEventList{standup, lunch}));
    // Only Ben blocks lunch, so one blocking member is enough for the list to count as blocking.
    EXPECT_TRUE(team.IsBlocking(lunch));
    EXPECT_FALSE(team.IsFreeTime(review.GetDateTime()));

    // Called on the nested list, this frees all three members, since each of them is in it. The
    // blocks of other events stay, such as Ann's standup.
    floor.FreeTime(review);
    for (const CZulContact& member : {ann, ben, cleo}) EXPECT_FALSE(member.IsBlocking(review));
    EXPECT_TRUE(team.IsFreeTime(review.GetDateTime()));
    EXPECT_TRUE(ann.IsBlocking(standup));
    // A list without members has nobody who could be busy, so it is free all day.
    EXPECT_TRUE(NewList().IsFreeTime(day));
  });
}

TEST_F(DistributionLists, BlockSeveralEventsAtOnceForEachMember) {
  InClient([] {
    LogInAsAdministrator();
    const CZulContact ann = NewContact();
    const CZulContact ben = NewContact();
    const CZulDistributionList team = NewList();
    const CZulDistributionList floor = NewList();
    team.AddMember(ann);
    team.AddMember(floor);
    floor.AddMember(ben);
    floor.AddMember(team);
    const CZulEvent standup = EventAt("2031-03-03 09:00", "2031-03-03 09:15");
    const CZulEvent review = EventAt("2031-03-03 14:00", "2031-03-03 15:00");
    // Gives Ben one of the two events beforehand, so the call for both has to add only the review
    // for him and both for Ann.
    ben.BlockTime(standup);

    team.BlockTime(CZulEventList{standup, review});
    const CZulDateTimeRange day = Between("2031-03-03 00:00", "2031-03-03 23:59");
    EXPECT_EQ(InOrder(ann.GetTimeBlocks(day, /*blocked=*/true)),
              (std::vector{standup.GetDateTime(), review.GetDateTime()}));
    EXPECT_EQ(InOrder(ben.GetTimeBlocks(day, /*blocked=*/true)),
              (std::vector{standup.GetDateTime(), review.GetDateTime()}))
        << "a block that is there already is not doubled";
    // Counts events, not blocks: two members with two blocks each still give 2.
    EXPECT_EQ(team.GetBlockingEventCount(day), 2);
  });
}

TEST_F(DistributionLists, TakeNoTimeBlocksFromAnother) {
  InClient([] {
    LogInAsAdministrator();
    const CZulContact ann = NewContact();
    const CZulDistributionList team = NewList();
    // The list has a member to whom blocks could go, so the refusal is not merely that of an empty
    // list. It must come before anything is taken from Ann.
    team.AddMember(NewContact());
    const CZulEvent review = EventAt("2031-03-03 14:00", "2031-03-03 15:00");
    ann.BlockTime(review);
    EXPECT_EQ(ErrorOf([&] { team.TransferTimeBlocks(ann); }), Error::InvalidObject);
    EXPECT_TRUE(ann.IsBlocking(review)) << "the blocks stay where they are";
  });
}

TEST_F(DistributionLists, SayWhatTheyAreInADump) {
  InClient([] {
    LogInAsAdministrator();
    const CZulDistributionList team = NewList();
    StringDump shortest;
    shortest << minimum;
    team.Dump(shortest);
    // The numbers come from the handle itself because they are given out when the list is made.
    EXPECT_EQ(shortest.Text(), "CZulDistributionList:  OID: " + std::to_string(team.GetLocationID()) + "," +
                                   std::to_string(team.GetDataID()) + "\n");
    EXPECT_EQ(Dumped(verbose, team), "CZulDistributionList: CZulDistributionList: ");
  });
}

TEST_F(DistributionLists, LeaveOutDeletedMembersAndKeepTheRestAcrossARestart) {
  // Returns the data ID alone, with which the second client looks the list up again after the
  // restart.
  const DID made = InClient([] {
    LogInAsAdministrator();
    const CZulDistributionList team = NewList();
    team.SetName("Team");
    team.SetDescription("Everyone on the third floor");
    const CZulContact gone = NewContact();
    const CZulContact stays = NewContact();
    team.AddMember(gone);
    team.AddMember(stays);
    gone.Delete();
    EXPECT_TRUE(team.GetMembers() == CZulObjectListT<CZulBlockable>{stays});
    EXPECT_TRUE(team.GetNonListMembers() == CZulObjectListT<CZulBlockable>{stays});
    EXPECT_FALSE(team.FindMember(gone));
    return team.GetDataID();
  });
  // Whatever the second client reads must have outlived the server process that wrote it, not just
  // the handles of the first client.
  RestartServer();
  InClient(
      [](DID did) {
        LogInAsAdministrator();
        const CZulDistributionList team(CZulObject::FindObject(local.GetServerLID(), did, /*mustExist=*/true));
        EXPECT_EQ(team.GetName(), "Team");
        EXPECT_EQ(team.GetDescription(), "Everyone on the third floor");
        // The deleted contact was entered first and is still left out, so only the other one is
        // counted.
        EXPECT_EQ(team.GetMembers().size(), 1);
      },
      made);
}

}  // namespace
}  // namespace zul::test
