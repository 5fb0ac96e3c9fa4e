#include <zul/directory/CZulUser.h>

#include "commands/WireBytesChanges.h"
#include "commands/object/SecurityCommands.h"
#include "database/FirstRows.h"

// The access list and the owner change name the contact and the three times that their issuer knew of it, as a
// change of one value does: last modified kStamp, the change at kHourLater, conflict time kTwoHoursLater.

namespace zul::test {
namespace {

/// A user that nobody holds, in the full form: the numbers, "CZulUserOIDRep", no time and no data.
constexpr DID kOwnerDID = 0x0E01;
constexpr const char* kOwnerInFull = "01000000 010E0000 010E0000 09000000 36F23A2F 00000000 00000000 ";

CZulUser Owner() { return CZulUser(CZulOID::MakeOID(kLocal, kOwnerDID, Scope::User)); }

/// The time that the change got, another conflict time, and not stale.
constexpr const char* kAnswer = "B7E22C48 EB07 01 C5980100 00 01 00";

void HoldsAnswer(const CZulCmdRep& read) {
  const auto& command = As<CZulObjectChangeCmdRep>(read);
  EXPECT_EQ(command.GetTime(), TwoHoursLater());
  EXPECT_TRUE(command.IsConflict());
  EXPECT_FALSE(command.IsStale());
}

const WireRows kObjectSecurity({
    {.command = "CZulObjectSetACLCmdRep",
     .setUp = StoreContact,
     .made =
         [] {
           return CZulCmd(new CZulObjectSetACLCmdRep(Contact(), ReadingList(), HourLater(), Stamp(), TwoHoursLater()));
         },
     .request = ChangeOfContact(kReadingList),
     .requestHolds =
         [](const CZulCmdRep& read) {
           const auto& command = As<CZulObjectSetACLCmdRep>(read);
           HoldsChangeOfContact(command);
           EXPECT_EQ(command.GetACL().Encode(), ReadingList().Encode());
           EXPECT_EQ(command.GetACL().GetOwner(), CZulUser(kLocal, kAdministratorDID));
         },
     .reply = kAnswer,
     .replyHolds = HoldsAnswer},
    {.command = "CZulObjectSetOwnerCmdRep",
     .setUp = StoreContact,
     .made =
         [] {
           return CZulCmd(new CZulObjectSetOwnerCmdRep(Contact(), Owner(), HourLater(), Stamp(), TwoHoursLater()));
         },
     .request = ChangeOfContact(kOwnerInFull),
     .requestHolds =
         [](const CZulCmdRep& read) {
           const auto& command = As<CZulObjectSetOwnerCmdRep>(read);
           HoldsChangeOfContact(command);
           EXPECT_EQ(command.GetOwner(), Owner());
         },
     .reply = kAnswer,
     .replyHolds = HoldsAnswer},
    {.command = "CZulObjectSetTimestampCmdRep",
     .setUp = StoreContact,
     .made = [] { return CZulCmd(new CZulObjectSetTimestampCmdRep(Contact(), HourLater(), TwoHoursLater())); },
     .request = ChangeOfContact(""),
     .requestHolds = [](const CZulCmdRep& read) { HoldsChangeOfContact(As<CZulObjectSetTimestampCmdRep>(read)); },
     .reply = kTwoHoursLater,  // the time that the object got
     .replyHolds =
         [](const CZulCmdRep& read) { EXPECT_EQ(As<CZulObjectSetTimestampCmdRep>(read).GetTime(), TwoHoursLater()); }},
    {.command = "CZulObjectSetConflictCmdRep",
     .made =
         [] {
           return CZulCmd(
               new CZulObjectSetConflictCmdRep(kLocal, kContactDID, Locality::ConflictCopy, Locality::RemoteCopy));
         },
     .request = "01000000 0FDEC000"  // the object
                " 02000000"          // its rows become the conflict copy
                " 00000000",         // from the copy
     .requestHolds =
         [](const CZulCmdRep& read) {
           const auto& command = As<CZulObjectSetConflictCmdRep>(read);
           ExpectKey(command.GetKey(), kLocal, kContactDID);
           EXPECT_EQ(command.GetNewLocal(), 2);
           EXPECT_EQ(command.GetOldLocal(), 0);
         }},
    {.command = "CZulObjectRemoveConflictCmdRep",
     .made = [] { return CZulCmd(new CZulObjectRemoveConflictCmdRep(kLocal, kContactDID)); },
     .request = "01000000 0FDEC000",  // the object
     .requestHolds =
         [](const CZulCmdRep& read) {
           ExpectKey(As<CZulObjectRemoveConflictCmdRep>(read).GetKey(), kLocal, kContactDID);
         }},
});

}  // namespace
}  // namespace zul::test
