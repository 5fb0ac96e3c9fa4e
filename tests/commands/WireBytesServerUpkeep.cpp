#include "commands/WireBytesTables.h"
#include "commands/server/LimitCommands.h"
#include "commands/server/LocalReferencesCommand.h"
#include "commands/server/PurgeCommands.h"
#include "commands/server/QueryTypeCommands.h"
#include "commands/server/ServiceCommand.h"

namespace zul::test {
namespace {

/// B's record by its LID and DID.
constexpr const char* kRecord = "01000000 0100B000 ";

void MakeServerBHere() { static_cast<void>(MakeServerB()); }

template <class Command>
void ExpectAboutB(const CZulCmdRep& read) {
  EXPECT_EQ(As<Command>(read).RecordKey(), (OIDKey{kLocal, kRecordOfB}));
}

template <class Command>
void ExpectCompanyOfB(const CZulCmdRep& read) {
  ExpectAboutB<Command>(read);
  const CZulType type = As<Command>(read).QueryType();
  EXPECT_EQ(type.GetLocationID(), kLocal);
  EXPECT_EQ(type.GetDataID(), kCompanyDID);
  EXPECT_EQ(type.GetScope(), Scope::StringType);
}

template <class Purge>
WireRow PurgeRow(const char* name) {
  return {.command = name,
          .made = [] { return CZulCmd(new Purge(LID{7})); },
          .request = "07000000"};  // the server's own LID
}

template <class Limit>
WireRow LimitRow(const char* name) {
  return {.command = name,
          .setUp = MakeServerBHere,
          .made = [] { return CZulCmd(new Limit(MakeServerB(), 0x200000, Later())); },
          .request = std::string("07000000") +  // the server's own LID
                     "00002000" +               // the limit
                     kLater,                    // the time stamp
          .requestHolds =
              [](const CZulCmdRep& read) {
                const auto& command = As<Limit>(read);
                EXPECT_EQ(command.ServerLID(), 7U);
                EXPECT_EQ(command.GetValue(), 0x200000U);
              },
          .reply = kLater,  // the time stamp
          .replyHolds = [](const CZulCmdRep& read) { EXPECT_EQ(As<Limit>(read).Timestamp(), Later()); }};
}

const WireRows kServerUpkeep({
    PurgeRow<CZulServerDeleteAllTypesCmdRep>("CZulServerDeleteAllTypesCmdRep"),
    PurgeRow<CZulServerDeleteAllGroupsCmdRep>("CZulServerDeleteAllGroupsCmdRep"),
    PurgeRow<CZulServerDeleteAllUsersCmdRep>("CZulServerDeleteAllUsersCmdRep"),
    {.command = "CZulServerGetQueryTypesCmdRep",
     .setUp = MakeServerBHere,
     .made = [] { return CZulCmd(new CZulServerGetQueryTypesCmdRep(MakeServerB())); },
     .request = kRecord,  // the record's LID and DID
     .requestHolds = ExpectAboutB<CZulServerGetQueryTypesCmdRep>,
     .reply = "141BED4B 01000000 " + HobbyInFull(),  // "CZulListRep_CZulType", each type whole
     .replyHolds =
         [](const CZulCmdRep& read) {
           const auto& types = As<CZulServerGetQueryTypesCmdRep>(read).QueryTypes();
           ASSERT_EQ(types.size(), 1);
           EXPECT_EQ(types[0].GetName(), "Hobby");
         }},
    {.command = "CZulServerRemoveQueryTypesCmdRep",
     .setUp = MakeServerBHere,
     .made = [] { return CZulCmd(new CZulServerRemoveQueryTypesCmdRep(MakeServerB())); },
     .request = kRecord,  // the record's LID and DID
     .requestHolds = ExpectAboutB<CZulServerRemoveQueryTypesCmdRep>},
    {.command = "CZulServerAddQueryTypeCmdRep",
     .setUp = MakeServerBHere,
     .made = [] { return CZulCmd(new CZulServerAddQueryTypeCmdRep(MakeServerB(), Company())); },
     .request = std::string(kRecord) +  // the record's LID and DID
                kCompany +              // the type's LID and DID
                "03000000",             // its scope
     .requestHolds = ExpectCompanyOfB<CZulServerAddQueryTypeCmdRep>},
    {.command = "CZulServerRemoveQueryTypeCmdRep",
     .setUp = MakeServerBHere,
     .made = [] { return CZulCmd(new CZulServerRemoveQueryTypeCmdRep(MakeServerB(), Company())); },
     .request = std::string(kRecord) +  // the record's LID and DID
                kCompany +              // the type's LID and DID
                "03000000",             // its scope
     .requestHolds = ExpectCompanyOfB<CZulServerRemoveQueryTypeCmdRep>},
    {.command = "CZulServerResolveLocalReferencesCmdRep",
     .made = [] { return CZulCmd(new CZulServerResolveLocalReferencesCmdRep(CZulString("select"))); },
     .request = "7947317F 06000000 7300 6500 6C00 6500 6300 7400 0000",  // the selection
     .reply = "1878946D 02000000 05000000 06000000",                     // "CZulListRep_unsigned long": the DIDs found
     .replyHolds =
         [](const CZulCmdRep& read) {
           EXPECT_EQ(As<CZulServerResolveLocalReferencesCmdRep>(read).RecordDIDs(), CZulList<DID>({5, 6}));
         }},
    // It travels only to the local server, which takes the command itself.
    {.command = "CZulServerServiceCmdRep",
     .made = [] { return CZulCmd(new CZulServerServiceCmdRep(CZulServer::StartCommand, MakeServerB())); }},
    LimitRow<CZulServerSetMaxBlobSizeCmdRep>("CZulServerSetMaxBlobSizeCmdRep"),
    LimitRow<CZulServerSetMaxDIDAllotmentCmdRep>("CZulServerSetMaxDIDAllotmentCmdRep"),
    LimitRow<CZulServerSetRequestedDIDAllotmentCmdRep>("CZulServerSetRequestedDIDAllotmentCmdRep"),
});

}  // namespace
}  // namespace zul::test
