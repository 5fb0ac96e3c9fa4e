#include <string>
#include <vector>

#include <zul/directory/CZulGroup.h>
#include <zul/directory/CZulUser.h>

#include "commands/WireBytes.h"
#include "commands/entity/EntityCommands.h"
#include "commands/entity/GroupCommands.h"
#include "commands/repeat/RepeatCommands.h"
#include "database/FirstRows.h"
#include "directory/CZulGroupRep.h"
#include "support/Bytes.h"
#include "support/ServerTest.h"

// The commands of users and groups: the changes that they have in common, and those of groups.

namespace zul::test {
namespace {

constexpr DID kStaffDID = 0xC0DE02;

/// "Ann": "CZulStringRepBuffer", the length, the text with a 0.
constexpr const char* kAnn = "7947317F 03000000 4100 6E00 6E00 0000 ";
/// The group Staff by reference.
constexpr const char* kStaff = "01000000 02DEC000 0A000000 ";
/// Staff in its full form: LID, DID, original DID and scope, "CZulGroupOIDRep" and its time, then "CZulGroupRep"
/// with the name "Staff", the rights 0x21, the card as its contact by reference, a capacity of 4 and the one member,
/// the administrator.
inline std::string StaffInFull() {
  return std::string("01000000 02DEC000 02DEC000 0A000000 A58A6A13 ") + kStamp +
         "E9787FC9 7947317F 05000000 5300 7400 6100 6600 6600 0000 21000000 01000000 01DEC000 0F000000"
         " 04000000 01000000 25000000 ";
}

CZulUser Administrator() { return {kLocal, kAdministratorDID}; }
CZulGroup Staff() { return CZulGroup(CZulOID::MakeOID(kLocal, kStaffDID, Scope::Group)); }

/// Staff in memory, as its server has it; it is not stored.
void KnowStaff() {
  const CZulGroup staff = Staff();
  auto* data = new CZulGroupRep(CZulString("Staff"), 0x21, OIDKey{kLocal, kCardDID});
  data->m_Users.Add(kAdministratorDID);
  CZulGroupOIDRepWriteAccessor(staff, /*fetch=*/false).SetDataRep(data);
  staff.SetLastModified(Stamp());
}

void ExpectAdministrator(const RecordedOID& target) {
  EXPECT_EQ(target.lid, kLocal);
  EXPECT_EQ(target.did, kAdministratorDID);
  EXPECT_EQ(target.scope, Scope::User);
}

/// A change of the administrator at kStamp, whose reply is its time stamp.
template <class Command>
void ExpectChangeOfAdministrator(const CZulCmdRep& read) {
  ExpectAdministrator(As<Command>(read).Target());
  EXPECT_EQ(As<Command>(read).Timestamp(), Stamp());
}

void ExpectStaff(const CZulGroup& group) {
  EXPECT_EQ(group.GetDataID(), kStaffDID);
  EXPECT_EQ(group.GetName(), "Staff");
  EXPECT_EQ(group.GetRights(), 0x21);
  EXPECT_EQ(group.GetLastModified(/*fetch=*/false), Stamp());
  const CZulDIDArrayRep members = ListedUsers(group);
  EXPECT_EQ(std::vector<DID>(members.begin(), members.end()), std::vector<DID>{kAdministratorDID});
}

const WireRows kEntities({
    {.command = "CZulEntitySetNameCmdRep",
     .made = [] { return CZulCmd(new CZulEntitySetNameCmdRep(Administrator(), CZulString("Ann"), Stamp())); },
     .request = std::string(kAdministrator) + " " +  // the entity, by reference
                kStamp +                             // the time stamp
                kAnn,                                // the new name
     .requestHolds =
         [](const CZulCmdRep& read) {
           ExpectChangeOfAdministrator<CZulEntitySetNameCmdRep>(read);
           EXPECT_EQ(As<CZulEntitySetNameCmdRep>(read).GetValue(), "Ann");
         },
     .reply = kStamp,  // the time stamp
     .replyHolds = ExpectChangeOfAdministrator<CZulEntitySetNameCmdRep>},
    {.command = "CZulEntitySetRightsCmdRep",
     .made = [] { return CZulCmd(new CZulEntitySetRightsCmdRep(Administrator(), 0x0801, Stamp())); },
     .request = std::string(kAdministrator) + " " +  // the entity
                kStamp +                             // the time stamp
                "01080000",                          // the rights
     .requestHolds =
         [](const CZulCmdRep& read) {
           ExpectChangeOfAdministrator<CZulEntitySetRightsCmdRep>(read);
           EXPECT_EQ(As<CZulEntitySetRightsCmdRep>(read).GetValue(), 0x0801);
         },
     .reply = kStamp,
     .replyHolds = ExpectChangeOfAdministrator<CZulEntitySetRightsCmdRep>},
    {.command = "CZulEntitySetContactCmdRep",
     .made = [] { return CZulCmd(new CZulEntitySetContactCmdRep(Administrator(), kCardDID, Stamp())); },
     .request = std::string(kAdministrator) + " " +  // the entity
                kStamp +                             // the time stamp
                "01DEC000",                          // the DID of the contact
     .requestHolds =
         [](const CZulCmdRep& read) {
           ExpectChangeOfAdministrator<CZulEntitySetContactCmdRep>(read);
           EXPECT_EQ(As<CZulEntitySetContactCmdRep>(read).GetValue(), kCardDID);
         },
     .reply = kStamp,
     .replyHolds = ExpectChangeOfAdministrator<CZulEntitySetContactCmdRep>},
    {.command = "CZulEntityVerifyCmdRep",
     .made = [] { return CZulCmd(new CZulEntityVerifyCmdRep(kLocal, kAdministratorDID)); },
     .request = "01000000 25000000",  // the LID and the DID
     .reply = std::string("01") +     // it exists
              "09000000" +            // its scope
              kStamp,                 // its last change
     .replyHolds =
         [](const CZulCmdRep& read) {
           const auto& verify = As<CZulEntityVerifyCmdRep>(read);
           EXPECT_TRUE(verify.Exists());
           EXPECT_EQ(verify.GetScope(), Scope::User);
           EXPECT_EQ(verify.LastModified(), Stamp());
         }},
    {.command = "CZulEntitySetTimestampCmdRep",
     .made = [] { return CZulCmd(new CZulEntitySetTimestampCmdRep(Administrator(), Stamp())); },
     .request = std::string(kAdministrator) + " " +  // the entity
                kStamp,                              // the time stamp
     .requestHolds = ExpectChangeOfAdministrator<CZulEntitySetTimestampCmdRep>,
     .reply = kStamp,
     .replyHolds = ExpectChangeOfAdministrator<CZulEntitySetTimestampCmdRep>},
    {.command = "CZulEntityDeleteLocalCmdRep",
     .made = [] { return CZulCmd(new CZulEntityDeleteLocalCmdRep(Administrator())); },
     .request = "01000000 25000000",  // the LID and the DID
     .requestHolds =
         [](const CZulCmdRep& read) {
           EXPECT_EQ(As<CZulEntityDeleteLocalCmdRep>(read).Key(), (OIDKey{kLocal, kAdministratorDID}));
         }},
});

const WireRows kGroups({
    {.command = "CZulGroupInsertCmdRep",
     .setUp = KnowStaff,
     .made = [] { return CZulCmd(new CZulGroupInsertCmdRep(Staff(), Stamp())); },
     .request = StaffInFull() +  // the group
                kStamp,          // the time stamp
     .requestHolds = [](const CZulCmdRep& read) { EXPECT_EQ(As<CZulGroupInsertCmdRep>(read).Timestamp(), Stamp()); },
     .reply = std::string("02DEC000") +  // the DID of the group
              kStamp,                    // the time stamp
     .replyHolds =
         [](const CZulCmdRep& read) {
           EXPECT_EQ(As<CZulGroupInsertCmdRep>(read).Target().did, kStaffDID);
           EXPECT_EQ(As<CZulGroupInsertCmdRep>(read).Timestamp(), Stamp());
           ExpectStaff(Staff());
         }},
    {.command = "CZulGroupReplaceCmdRep",
     .setUp = KnowStaff,
     .made = [] { return CZulCmd(new CZulGroupReplaceCmdRep(Staff(), Stamp())); },
     .request = StaffInFull() +  // the group
                kStamp,          // the time stamp
     .requestHolds =
         [](const CZulCmdRep& read) {
           EXPECT_EQ(As<CZulGroupReplaceCmdRep>(read).Target().did, kStaffDID);
           EXPECT_EQ(As<CZulGroupReplaceCmdRep>(read).Timestamp(), Stamp());
         },
     .reply = kStamp,  // the time stamp
     .replyHolds = [](const CZulCmdRep& read) { EXPECT_EQ(As<CZulGroupReplaceCmdRep>(read).Timestamp(), Stamp()); }},
    {.command = "CZulGroupFetchCmdRep",
     .setUp = KnowStaff,
     .made = [] { return CZulCmd(new CZulGroupFetchCmdRep(Staff())); },
     .request = "01000000 02DEC000",  // the LID and the DID of the group
     .requestHolds =
         [](const CZulCmdRep& read) {
           EXPECT_EQ(As<CZulGroupFetchCmdRep>(read).Key(), (OIDKey{kLocal, kStaffDID}));
         },
     .reply = StaffInFull(),  // the group
     .replyHolds = [](const CZulCmdRep& read) { ExpectStaff(As<CZulGroupFetchCmdRep>(read).Group()); }},
    {.command = "CZulGroupDeleteCmdRep",
     .setUp = KnowStaff,
     .made = [] { return CZulCmd(new CZulGroupDeleteCmdRep(Staff())); },
     .request = "01000000 02DEC000",  // the LID and the DID of the group
     .requestHolds =
         [](const CZulCmdRep& read) {
           EXPECT_EQ(As<CZulGroupDeleteCmdRep>(read).Target().lid, kLocal);
           EXPECT_EQ(As<CZulGroupDeleteCmdRep>(read).Target().did, kStaffDID);
         }},
    {.command = "CZulGroupAddUserCmdRep",
     .setUp = KnowStaff,
     .made = [] { return CZulCmd(new CZulGroupAddUserCmdRep(Staff(), Administrator())); },
     .request = std::string(kStaff) +  // the group, by reference
                kAdministrator,        // the user, by reference
     .requestHolds =
         [](const CZulCmdRep& read) {
           EXPECT_EQ(As<CZulGroupAddUserCmdRep>(read).Target().did, kStaffDID);
           EXPECT_EQ(As<CZulGroupAddUserCmdRep>(read).Target().scope, Scope::Group);
           ExpectAdministrator(As<CZulGroupAddUserCmdRep>(read).Member());
         }},
    {.command = "CZulGroupRemoveUserCmdRep",
     .setUp = KnowStaff,
     .made = [] { return CZulCmd(new CZulGroupRemoveUserCmdRep(Staff(), Administrator())); },
     .request = std::string(kStaff) +  // the group
                kAdministrator,        // the user
     .requestHolds =
         [](const CZulCmdRep& read) {
           EXPECT_EQ(As<CZulGroupRemoveUserCmdRep>(read).Target().did, kStaffDID);
           ExpectAdministrator(As<CZulGroupRemoveUserCmdRep>(read).Member());
         }},
});

using WireBytesVerify = ServerTest;

TEST_F(WireBytesVerify, AReplyThatNothingExistsIsThatAlone) {
  InClient([] {
    const struct {
      const char* name;
      const char* token;
      bool (*exists)(const CZulCmdRep& read);
    } kVerifies[] = {
        {"CZulEntityVerifyCmdRep", "1D2D9706",
         [](const CZulCmdRep& read) { return As<CZulEntityVerifyCmdRep>(read).Exists(); }},
        {"CZulEventRepeatVerifyCmdRep", "863BDBB3",
         [](const CZulCmdRep& read) { return As<CZulEventRepeatVerifyCmdRep>(read).Exists(); }},
    };
    for (const auto& [name, token, exists] : kVerifies) {
      SCOPED_TRACE(name);
      const std::string reply = std::string(token) + " " + kReplyHeader + " 00";  // it does not exist
      CZulCmdRep* rep = Built(name);
      CZulCmd command(rep);
      Read(command, reply, /*request=*/false);
      EXPECT_FALSE(exists(*rep));
      EXPECT_EQ(Written(command, /*request=*/false), Hex(Bytes(reply)));
    }
  });
}

}  // namespace
}  // namespace zul::test
