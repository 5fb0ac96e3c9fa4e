#include <zul/calendar/CZulEvent.h>
#include <zul/objects/CZulBlockable.h>
#include <zul/types/Keywords.h>

#include "commands/WireBytesChanges.h"
#include "commands/blockable/TimeBlockCommands.h"

// The time block commands name the contact as a blockable by its bare identifier.

namespace zul::test {
namespace {

/// An event that nobody holds, by reference.
constexpr DID kEventDID = 0x5EED;
constexpr const char* kEvent = "01000000 ED5E0000 10000000 ";
CZulEvent Event() { return CZulEvent(CZulOID::MakeOID(kLocal, kEventDID, Scope::Event)); }

CZulBlockable Blockable() { return CZulBlockable(Contact()); }

/// A time block of the event from kStamp to kHourLater, of "_Time_Block".
CZulTimeBlockKeyword TimeBlock(int sequence) {
  const CZulDateTimeRange range(Stamp(), HourLater());
  const CZulType type = CZulTimeBlockKeyword(CZulKeyword::Time_Block, Event(), CZulServer::LocalServer).GetType();
  CZulTimeBlockKeyword block(type, Event(), range);
  block.SetSequence(sequence);
  return block;
}
CZulKeywordList TimeBlocks(int sequence) {
  CZulKeywordList list;
  list.push_back(TimeBlock(sequence));
  return list;
}
/// The list of that one block: "CZulListRep_CZulKeyword", one, "CZulTimeBlockKeywordRep", the type by reference, the
/// sequence, the event by reference, "CZulDateTimeRangeRep" and its ends.
std::string TimeBlocksBytes(const char* sequence) {
  return std::string("0984B3E2 01000000 C2277F5E 01000000 BD000000 22000000 ") + sequence + " " + kEvent + "7E3B8218 " +
         kStamp + kHourLater;
}

void HoldsBlockable(const zul::RecordedOID& blockable) {
  EXPECT_EQ(blockable.lid, kLocal);
  EXPECT_EQ(blockable.did, kContactDID);
  EXPECT_EQ(blockable.scope, Scope::Contact);
}

void HoldsTimeBlocks(const CZulKeywordList& blocks, int sequence) {
  ASSERT_EQ(blocks.size(), 1u);
  const CZulTimeBlockKeyword block(blocks[0]);
  EXPECT_EQ(block.GetType(), TimeBlock(sequence).GetType());
  EXPECT_EQ(block.GetSequence(), sequence);
  EXPECT_EQ(block.GetEvent(), Event());
  EXPECT_TRUE(block.GetTimeBlock() == CZulDateTimeRange(Stamp(), HourLater()));
}

const WireRows kTimeBlocks({
    {.command = "CZulBlockableBlockTimeCmdRep",
     .setUp = StoreContact,
     .made =
         [] {
           return CZulCmd(new CZulBlockableBlockTimeCmdRep(Blockable(), TimeBlocks(-1), /*replace=*/true,
                                                           /*assignSequence=*/1, CZulLogEntry()));
         },
     .request = kContact + TimeBlocksBytes("FFFFFFFF") +  // the blocks, not numbered yet
                "01"                                      // each replaces the event's blocks
                " 0100",                                  // numbered where they are queued
     .requestHolds =
         [](const CZulCmdRep& read) {
           const auto& command = As<CZulBlockableBlockTimeCmdRep>(read);
           HoldsBlockable(command.GetBlockable());
           HoldsTimeBlocks(command.GetTimeBlocks(), -1);
           EXPECT_TRUE(command.Replaces());
           EXPECT_EQ(command.GetAssignSequence(), 1);
         },
     .reply = TimeBlocksBytes("03000000"),  // the blocks as they were stored
     .replyHolds =
         [](const CZulCmdRep& read) { HoldsTimeBlocks(As<CZulBlockableBlockTimeCmdRep>(read).GetTimeBlocks(), 3); }},
    {.command = "CZulBlockableFreeTimeCmdRep",
     .setUp = StoreContact,
     .made = [] { return CZulCmd(new CZulBlockableFreeTimeCmdRep(Blockable(), Event(), CZulLogEntry())); },
     .request = std::string(kContact) + kEvent,
     .requestHolds =
         [](const CZulCmdRep& read) {
           const auto& command = As<CZulBlockableFreeTimeCmdRep>(read);
           HoldsBlockable(command.GetBlockable());
           EXPECT_EQ(command.GetEvent().lid, kLocal);
           EXPECT_EQ(command.GetEvent().did, kEventDID);
           EXPECT_EQ(command.GetEvent().scope, Scope::Event);
         }},
    {.command = "CZulBlockableRemoveAllTimeBlocksCmdRep",
     .setUp = StoreContact,
     .made = [] { return CZulCmd(new CZulBlockableRemoveAllTimeBlocksCmdRep(Blockable(), CZulLogEntry())); },
     .request = kContact,
     .requestHolds =
         [](const CZulCmdRep& read) {
           HoldsBlockable(As<CZulBlockableRemoveAllTimeBlocksCmdRep>(read).GetBlockable());
         }},
});

}  // namespace
}  // namespace zul::test
