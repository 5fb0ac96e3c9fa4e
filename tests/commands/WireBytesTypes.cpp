#include <zul/directory/CZulACL.h>
#include <zul/foundation/CZulClassInfo.h>

#include "commands/WireBytesTables.h"
#include "commands/type/TypeCommands.h"
#include "commands/value/TypeValueCommands.h"
#include "database/FirstRows.h"
#include "support/ServerTest.h"

namespace zul::test {
namespace {

/// Hobby's LID and DID.
constexpr const char* kHobby = "01000000 01B0B000 ";
/// "CZulACLRep", the administrator as the owner, no entries.
constexpr const char* kList = "E8A40E79 01000000 25000000 00000000 ";

void MakeHobbyHere() { static_cast<void>(MakeHobby()); }
void MakeHobbyAndAnn() {
  MakeHobbyHere();
  static_cast<void>(MakeAnn());
}

template <class Command>
void ExpectAboutHobby(const CZulCmdRep& read) {
  EXPECT_EQ(As<Command>(read).Key(), (OIDKey{kLocal, kHobbyDID}));
}

template <class Command>
void ExpectAboutCompany(const CZulCmdRep& read) {
  EXPECT_EQ(As<Command>(read).Key(), (OIDKey{kLocal, kCompanyDID}));
}

void ExpectHobbysData(const CZulType& type) {
  EXPECT_EQ(type.GetName(), "Hobby");
  EXPECT_TRUE(type.IsLocal());
}

void ExpectAcme(const CZulValue& value) {
  EXPECT_EQ(value.GetDID(), 0xC1U);
  EXPECT_EQ(value.GetKeyword().GetType(), Company());
}

const WireRows kTypes({
    {.command = "CZulTypeInsertCmdRep",
     .made = [] { return CZulCmd(new CZulTypeInsertCmdRep(MakeHobby(0), Later())); },
     .request = HobbyInFull(0) +  // the new type, whole
                kLater,           // the time stamp
     .requestHolds = [](const CZulCmdRep& read) { ExpectHobbysData(As<CZulTypeInsertCmdRep>(read).GetType()); },
     .reply = std::string("01B0B000") +  // the DID
              kLater,                    // the time stamp
     .replyHolds =
         [](const CZulCmdRep& read) {
           const auto& command = As<CZulTypeInsertCmdRep>(read);
           EXPECT_EQ(command.GivenDID(), kHobbyDID);
           EXPECT_EQ(command.Timestamp(), Later());
         }},
    {.command = "CZulTypeReplaceCmdRep",
     .made = [] { return CZulCmd(new CZulTypeReplaceCmdRep(MakeHobby(), Later())); },
     .request = HobbyInFull() +  // the type, whole
                kLater,          // the time stamp
     .requestHolds = [](const CZulCmdRep& read) { ExpectHobbysData(As<CZulTypeReplaceCmdRep>(read).GetType()); },
     .reply = kLater},  // the time stamp
    {.command = "CZulTypeSetNameCmdRep",
     .setUp = MakeHobbyHere,
     .made = [] { return CZulCmd(new CZulTypeSetNameCmdRep(MakeHobby(), CZulString("Game"), Later())); },
     .request = std::string(kHobby) +                          // the type's LID and DID
                kLater +                                       // the time stamp
                "7947317F 04000000 4700 6100 6D00 6500 0000",  // "Game"
     .requestHolds = ExpectAboutHobby<CZulTypeSetNameCmdRep>,
     .reply = kLater},  // the time stamp
    {.command = "CZulTypeSetACLCmdRep",
     .setUp = MakeHobbyHere,
     .made =
         [] {
           const CZulACL list(CZulUser(kLocal, kAdministratorDID), nullptr, /*intern=*/false);
           return CZulCmd(new CZulTypeSetACLCmdRep(MakeHobby(), list, Later()));
         },
     .request = std::string(kHobby) +  // the type's LID and DID
                kLater +               // the time stamp
                kList,                 // the list
     .requestHolds = ExpectAboutHobby<CZulTypeSetACLCmdRep>,
     .reply = kLater},  // the time stamp
    // The owner's data comes with it, and what this process knows of the owner stays.
    {.command = "CZulTypeSetOwnerCmdRep",
     .setUp = MakeHobbyAndAnn,
     .made = [] { return CZulCmd(new CZulTypeSetOwnerCmdRep(MakeHobby(), MakeAnn(), Later())); },
     .request = std::string(kHobby) +  // the type's LID and DID
                kLater +               // the time stamp
                AnnInFull(),           // the new owner, whole
     .requestHolds =
         [](const CZulCmdRep& read) {
           ExpectAboutHobby<CZulTypeSetOwnerCmdRep>(read);
           EXPECT_EQ(As<CZulTypeSetOwnerCmdRep>(read).Owner(), CZulUser(kLocal, kAnnDID));
         },
     .reply = kLater},  // the time stamp
    {.command = "CZulTypeSetLocalCmdRep",
     .setUp = MakeHobbyHere,
     .made = [] { return CZulCmd(new CZulTypeSetLocalCmdRep(MakeHobby(), /*isLocal=*/false, Later())); },
     .request = std::string(kHobby) +  // the type's LID and DID
                kLater +               // the time stamp
                "00",                  // not local
     .requestHolds = ExpectAboutHobby<CZulTypeSetLocalCmdRep>,
     .reply = kLater},  // the time stamp
    {.command = "CZulTypeSetParentCmdRep",
     .setUp = MakeHobbyHere,
     .made = [] { return CZulCmd(new CZulTypeSetParentCmdRep(MakeHobby(), Company(), Later())); },
     .request = std::string(kHobby) +  // the type's LID and DID
                kLater +               // the time stamp
                kCompany,              // the parent's LID and DID
     .requestHolds =
         [](const CZulCmdRep& read) {
           ExpectAboutHobby<CZulTypeSetParentCmdRep>(read);
           EXPECT_EQ(As<CZulTypeSetParentCmdRep>(read).Parent(), (OIDKey{kLocal, kCompanyDID}));
         },
     .reply = kLater},  // the time stamp
    {.command = "CZulTypeFetchCmdRep",
     .made = [] { return CZulCmd(new CZulTypeFetchCmdRep(MakeHobby())); },
     .request = kHobby,  // the type's LID and DID
     .requestHolds = ExpectAboutHobby<CZulTypeFetchCmdRep>,
     .reply = HobbyInFull(),  // the type, whole
     .replyHolds = [](const CZulCmdRep& read) { ExpectHobbysData(As<CZulTypeFetchCmdRep>(read).GetType()); }},
    {.command = "CZulTypeDeleteCmdRep",
     .made = [] { return CZulCmd(new CZulTypeDeleteCmdRep(MakeHobby())); },
     .request = kHobby,  // the type's LID and DID
     .requestHolds = ExpectAboutHobby<CZulTypeDeleteCmdRep>},
    {.command = "CZulTypeDeleteLocalCmdRep",
     .made = [] { return CZulCmd(new CZulTypeDeleteLocalCmdRep(MakeHobby())); },
     .request = kHobby,  // the type's LID and DID
     .requestHolds = ExpectAboutHobby<CZulTypeDeleteLocalCmdRep>},
    {.command = "CZulTypeVerifyCmdRep",
     .made = [] { return CZulCmd(new CZulTypeVerifyCmdRep(kLocal, kHobbyDID)); },
     .request = kHobby,  // the type's LID and DID
     .requestHolds = ExpectAboutHobby<CZulTypeVerifyCmdRep>,
     .reply = std::string("01") +  // it exists
              "03000000" +         // its scope: a string type
              kStamp,              // its last change
     .replyHolds = [](const CZulCmdRep& read) { EXPECT_TRUE(As<CZulTypeVerifyCmdRep>(read).Exists()); }},
});

const WireRows kTypeValues({
    {.command = "CZulTypeAddValueCmdRep",
     .made = [] { return CZulCmd(new CZulTypeAddValueCmdRep(Company(), Acme())); },
     .request = std::string(kCompany) +  // the type's LID and DID
                kAcme,                   // the choice
     .requestHolds =
         [](const CZulCmdRep& read) {
           ExpectAboutCompany<CZulTypeAddValueCmdRep>(read);
           ExpectAcme(As<CZulTypeAddValueCmdRep>(read).Value());
         },
     .reply = kAcme,  // the choice with its DID
     .replyHolds = [](const CZulCmdRep& read) { ExpectAcme(As<CZulTypeAddValueCmdRep>(read).Value()); }},
    {.command = "CZulTypeRemoveValueCmdRep",
     .made = [] { return CZulCmd(new CZulTypeRemoveValueCmdRep(Company(), Acme())); },
     .request = std::string(kCompany) +  // the type's LID and DID
                kAcme,                   // the choice
     .requestHolds = ExpectAboutCompany<CZulTypeRemoveValueCmdRep>},
    {.command = "CZulTypeSetValuesCmdRep",
     .made = [] { return CZulCmd(new CZulTypeSetValuesCmdRep(Company(), CZulList<CZulValue>({Acme()}))); },
     .request = std::string(kCompany) +        // the type's LID and DID
                "1EFD2ED1 01000000 " + kAcme,  // "CZulListRep_CZulValue", one choice
     .requestHolds = ExpectAboutCompany<CZulTypeSetValuesCmdRep>,
     .reply = std::string("1EFD2ED1 01000000 ") + kAcme,  // the choices with their DIDs
     .replyHolds =
         [](const CZulCmdRep& read) {
           const auto& values = As<CZulTypeSetValuesCmdRep>(read).Values();
           ASSERT_EQ(values.size(), 1);
           ExpectAcme(values[0]);
         }},
    {.command = "CZulTypeFetchValuesCmdRep",
     .made = [] { return CZulCmd(new CZulTypeFetchValuesCmdRep(Company())); },
     .request = std::string(kCompany) +  // the type's LID and DID
                "03000000",              // its scope
     .requestHolds =
         [](const CZulCmdRep& read) {
           ExpectAboutCompany<CZulTypeFetchValuesCmdRep>(read);
           EXPECT_EQ(As<CZulTypeFetchValuesCmdRep>(read).GetScope(), Scope::StringType);
         },
     .reply = std::string("1EFD2ED1 01000000 ") + kAcme,  // the choices
     .replyHolds = [](const CZulCmdRep& read) { EXPECT_EQ(As<CZulTypeFetchValuesCmdRep>(read).Values().size(), 1); }},
    {.command = "CZulTypeCountValuesCmdRep",
     .made = [] { return CZulCmd(new CZulTypeCountValuesCmdRep(Company())); },
     .request = kCompany,  // the type's LID and DID
     .requestHolds = ExpectAboutCompany<CZulTypeCountValuesCmdRep>,
     .reply = "05000000",  // the count
     .replyHolds = [](const CZulCmdRep& read) { EXPECT_EQ(As<CZulTypeCountValuesCmdRep>(read).Count(), 5); }},
});

using WireBytesTypes = ServerTest;

TEST_F(WireBytesTypes, TheOwnerThatASetOwnerBringsChangesNothingThatTheReaderKnows) {
  InClient([] {
    const CZulUser ann = MakeAnn();
    std::string claim = AnnInFull();
    claim.replace(claim.find("4100 6E00 6E00"), 14, "4500 7600 6500");  // "Eve"
    const uint32_t token = CZulClassInfo::FindClassInfo("CZulTypeSetOwnerCmdRep")->GetClassNameToken();
    CZulCmdRep* rep = Built("CZulTypeSetOwnerCmdRep");
    CZulCmd command(rep);
    Read(command, Hex(&token, sizeof token) + kRequestHeader + " " + kHobby + kLater + claim, /*request=*/true);
    EXPECT_EQ(As<CZulTypeSetOwnerCmdRep>(*rep).Owner(), ann);
    EXPECT_EQ(ann.GetName(), "Ann");
  });
}

TEST_F(WireBytesTypes, AVerifyOfNoSuchTypeAnswersWithItsFlagAlone) {
  InClient([] {
    const uint32_t token = CZulClassInfo::FindClassInfo("CZulTypeVerifyCmdRep")->GetClassNameToken();
    const std::string reply = Hex(&token, sizeof token) + " " + kReplyHeader + " 00";  // it does not exist
    CZulCmdRep* rep = Built("CZulTypeVerifyCmdRep");
    CZulCmd command(rep);
    Read(command, reply, /*request=*/false);
    EXPECT_FALSE(As<CZulTypeVerifyCmdRep>(*rep).Exists());
    EXPECT_EQ(Written(command, /*request=*/false), Hex(Bytes(reply)));
  });
}

}  // namespace
}  // namespace zul::test
