#include <zul/directory/CZulACL.h>
#include <zul/foundation/CZulClassInfo.h>

#include "commands/WireBytesTables.h"
#include "commands/entity/UserCommands.h"
#include "commands/login/UserLoginCommands.h"
#include "commands/type/TypeCommands.h"
#include "database/FirstRows.h"
#include "directory/CZulUserRep.h"
#include "support/ServerTest.h"

namespace zul::test {
namespace {

/// "CZulStringRepBuffer" and "pw", in the form in which a password travels.
constexpr const char* kPassword = "7947317F 02000000 7000 7700 0000 ";
/// Ann's default list: "CZulACLRep", herself as the owner, no entries.
constexpr const char* kOwnList = "E8A40E79 01000000 011EA100 00000000 ";

CZulUser Administrator() { return {kLocal, kAdministratorDID}; }

void ExpectAnn(const zul::RecordedOID& user) {
  EXPECT_EQ(user.lid, kLocal);
  EXPECT_EQ(user.did, kAnnDID);
  EXPECT_EQ(user.scope, Scope::User);
}

template <class Command>
void ExpectAboutAnn(const CZulCmdRep& read) {
  ExpectAnn(As<Command>(read).Target());
}

void ExpectAnnsData(const CZulUser& user) {
  EXPECT_EQ(user.GetName(), "Ann");
  EXPECT_TRUE(user.GetRemoteLoginAllowed());
  EXPECT_TRUE(user.CanProxy(Administrator()));
}

/// The DID and the time that the server gave; the SID that came with them is the server's, and this process gives
/// its own, so the user gets the one that was read before the reply is written again.
void ExpectInserted(const CZulCmdRep& read) {
  const CZulUser& user = As<CZulUserInsertCmdRep>(read).GetUser();
  EXPECT_EQ(user.GetDataID(), kAnnDID);
  EXPECT_EQ(user.GetLastModified(/*fetch=*/false), Later());
  CZulUserOIDRep::Of(user).m_SID = 0x51D;
}

template <class Proxy>
void ExpectAdministratorForAnn(const CZulCmdRep& read) {
  const auto& command = As<Proxy>(read);
  EXPECT_EQ(command.Proxy().did, kAdministratorDID);
  ExpectAnn(command.Target());
}

const WireRows kUsers({
    {.command = "CZulUserInsertCmdRep",
     .made = [] { return CZulCmd(new CZulUserInsertCmdRep(MakeAnn(0), Later())); },
     .request = AnnInFull(0) +  // the new user, whole
                kLater,         // the time stamp
     .requestHolds = [](const CZulCmdRep& read) { ExpectAnnsData(As<CZulUserInsertCmdRep>(read).GetUser()); },
     .reply = std::string("011EA100") +  // the DID
              "1D050000" +               // the SID
              kLater,                    // the time stamp
     .replyHolds = ExpectInserted},
    {.command = "CZulUserReplaceCmdRep",
     .made = [] { return CZulCmd(new CZulUserReplaceCmdRep(MakeAnn(), Later())); },
     .request = AnnInFull() +  // the user, whole
                kLater,        // the time stamp
     .requestHolds =
         [](const CZulCmdRep& read) {
           ExpectAnnsData(As<CZulUserReplaceCmdRep>(read).GetUser());
           ExpectAboutAnn<CZulUserReplaceCmdRep>(read);
         },
     .reply = kLater},  // the time stamp
    {.command = "CZulUserFetchCmdRep",
     .made = [] { return CZulCmd(new CZulUserFetchCmdRep(MakeAnn())); },
     .request = "01000000 011EA100",  // the user's LID and DID
     .requestHolds =
         [](const CZulCmdRep& read) { ExpectAnn(RecordedOID::Of(As<CZulUserFetchCmdRep>(read).GetUser())); },
     .reply = AnnInFull(),  // the user, whole
     .replyHolds = [](const CZulCmdRep& read) { ExpectAnnsData(As<CZulUserFetchCmdRep>(read).GetUser()); }},
    {.command = "CZulUserPrepareForDeleteCmdRep",
     .made = [] { return CZulCmd(new CZulUserPrepareForDeleteCmdRep(MakeAnn(), kAdministratorDID, Later())); },
     .request = std::string("01000000 011EA100") +  // the user's LID and DID
                "25000000" +                        // the DID of the successor
                kLater,                             // the time stamp
     .requestHolds =
         [](const CZulCmdRep& read) {
           ExpectAboutAnn<CZulUserPrepareForDeleteCmdRep>(read);
           EXPECT_EQ(As<CZulUserPrepareForDeleteCmdRep>(read).Successor(), kAdministratorDID);
         },
     .reply = kLater},  // the time stamp
    {.command = "CZulUserDeleteCmdRep",
     .made = [] { return CZulCmd(new CZulUserDeleteCmdRep(MakeAnn())); },
     .request = "01000000 011EA100",  // the user's LID and DID
     .requestHolds = ExpectAboutAnn<CZulUserDeleteCmdRep>},
    {.command = "CZulUserAddProxyCmdRep",
     .made = [] { return CZulCmd(new CZulUserAddProxyCmdRep(MakeAnn(), Administrator(), Later())); },
     .request = std::string(kAdministrator) +  // the proxy, by reference
                " " + kAnn +                   // the user
                kLater,                        // the time stamp
     .requestHolds = ExpectAdministratorForAnn<CZulUserAddProxyCmdRep>,
     .reply = kLater},  // the time stamp
    {.command = "CZulUserRemoveProxyCmdRep",
     .made = [] { return CZulCmd(new CZulUserRemoveProxyCmdRep(MakeAnn(), Administrator(), Later())); },
     .request = std::string(kAdministrator) +  // the proxy, by reference
                " " + kAnn +                   // the user
                kLater,                        // the time stamp
     .requestHolds = ExpectAdministratorForAnn<CZulUserRemoveProxyCmdRep>,
     .reply = kLater},  // the time stamp
});

const WireRows kLoginSettings({
    {.command = "CZulUserSetPasswordCmdRep",
     .made = [] { return CZulCmd(new CZulUserSetPasswordCmdRep(MakeAnn(), CZulString("pw"))); },
     .request = std::string("01000000 011EA100") +  // the user's LID and DID
                "00000000" +                        // no time stamp yet: NoDate
                kPassword,                          // the password
     .requestHolds = ExpectAboutAnn<CZulUserSetPasswordCmdRep>,
     .reply = kLater},  // the time stamp
    {.command = "CZulUserCheckPasswordCmdRep",
     .made = [] { return CZulCmd(new CZulUserCheckPasswordCmdRep(MakeAnn(), CZulString("pw"))); },
     .request = std::string("01000000 011EA100") +  // the user's LID and DID
                kPassword,                          // the password
     .requestHolds = ExpectAboutAnn<CZulUserCheckPasswordCmdRep>,
     .reply = "01",  // accepted
     .replyHolds = [](const CZulCmdRep& read) { EXPECT_TRUE(As<CZulUserCheckPasswordCmdRep>(read).Accepted()); }},
    {.command = "CZulUserSetDefaultRemoteServerCmdRep",
     .made = [] { return CZulCmd(new CZulUserSetDefaultRemoteServerCmdRep(MakeAnn(), 7, Later())); },
     .request = std::string("01000000 011EA100") +  // the user's LID and DID
                kLater +                            // the time stamp
                "07000000",                         // the server's own LID
     .requestHolds =
         [](const CZulCmdRep& read) {
           ExpectAboutAnn<CZulUserSetDefaultRemoteServerCmdRep>(read);
           EXPECT_EQ(As<CZulUserSetDefaultRemoteServerCmdRep>(read).GetValue(), 7U);
         },
     .reply = kLater},  // the time stamp
    {.command = "CZulUserSetRemoteLoginAllowedCmdRep",
     .made = [] { return CZulCmd(new CZulUserSetRemoteLoginAllowedCmdRep(MakeAnn(), true, Later())); },
     .request = std::string("01000000 011EA100") +  // the user's LID and DID
                kLater +                            // the time stamp
                "01",                               // allowed
     .requestHolds =
         [](const CZulCmdRep& read) {
           ExpectAboutAnn<CZulUserSetRemoteLoginAllowedCmdRep>(read);
           EXPECT_TRUE(As<CZulUserSetRemoteLoginAllowedCmdRep>(read).GetValue());
         },
     .reply = kLater},  // the time stamp
    {.command = "CZulUserSetDefaultACLCmdRep",
     .made = [] { return CZulCmd(new CZulUserSetDefaultACLCmdRep(MakeAnn(), CZulACL(MakeAnn(), nullptr, false))); },
     .request = std::string("01000000 011EA100") +  // the user's LID and DID
                "00000000" +                        // no time stamp yet: NoDate
                kOwnList,                           // the list
     .requestHolds =
         [](const CZulCmdRep& read) {
           ExpectAboutAnn<CZulUserSetDefaultACLCmdRep>(read);
           EXPECT_EQ(As<CZulUserSetDefaultACLCmdRep>(read).GetValue().GetOwner().GetDataID(), kAnnDID);
         },
     .reply = kLater},  // the time stamp
    {.command = "CZulUserCountLocalUsersCmdRep",
     .made = [] { return CZulCmd(new CZulUserCountLocalUsersCmdRep); },
     .reply = "03000000",  // the count
     .replyHolds = [](const CZulCmdRep& read) { EXPECT_EQ(As<CZulUserCountLocalUsersCmdRep>(read).Count(), 3U); }},
});

using WireBytesUsers = ServerTest;

TEST_F(WireBytesUsers, AUserWhoseNumbersAreAnotherKindOfThingHereIsRefused) {
  InClient([] {
    constexpr DID kEventDID = 0xE7E201;
    const CZulOID event = CZulOID::MakeOID(kLocal, kEventDID, Scope::Event);
    const struct {
      const char* command;
      std::string payload;
    } requests[] = {
        {"CZulUserFetchCmdRep", "01000000 01E2E700"},  // the user's LID and DID
        {"CZulTypeSetOwnerCmdRep", std::string("01000000 01B0B000") + kLater + AnnInFull(kEventDID)},  // the owner
    };
    for (const auto& request : requests) {
      SCOPED_TRACE(request.command);
      const uint32_t token = CZulClassInfo::FindClassInfo(request.command)->GetClassNameToken();
      CZulCmd command(Built(request.command));
      EXPECT_EQ(ErrorOf([&] {
                  Read(command, Hex(&token, sizeof token) + " " + kRequestHeader + " " + request.payload,
                       /*request=*/true);
                }),
                Error::StreamRead);
    }
  });
}

}  // namespace
}  // namespace zul::test
