#include "commands/WireBytesTables.h"
#include "commands/server/CacheObjectsCommand.h"
#include "commands/server/MarkCommands.h"
#include "commands/server/TableSyncCommands.h"
#include "commands/server/UpdateNowCommand.h"

namespace zul::test {
namespace {

/// B's record by its LID and DID.
constexpr const char* kRecord = "01000000 0100B000 ";

/// "CZulListRep_unsigned long" with one DID.
std::string DIDs(const char* did) { return std::string("1878946D 01000000 ") + did + " "; }

void ExpectDIDs(const CZulList<DID>& dids, DID did) { EXPECT_EQ(dids, CZulList<DID>({did})); }

void MakeServerBHere() { static_cast<void>(MakeServerB()); }

template <class Mark>
void ExpectAboutB(const CZulCmdRep& read) {
  EXPECT_EQ(As<Mark>(read).RecordKey(), (OIDKey{kLocal, kRecordOfB}));
}

template <class Mark>
void ExpectLater(const CZulCmdRep& read) {
  EXPECT_EQ(As<Mark>(read).Timestamp(), Later());
}

template <class Mark>
WireRow ChangedRow(const char* name) {
  return {.command = name,
          .setUp = MakeServerBHere,
          .made = [] { return CZulCmd(new Mark(MakeServerB())); },
          .request = std::string(kRecord) +  // the record's LID and DID
                     "00000000",             // no time stamp yet: NoDate
          .requestHolds = ExpectAboutB<Mark>,
          .reply = kLater,  // the time stamp
          .replyHolds = ExpectLater<Mark>};
}

const WireRows kServerSync({
    // The copy of the server's tables here may be taken as it is, but that does not travel.
    {.command = "CZulServerCacheObjectsCmdRep",
     .setUp = MakeServerBHere,
     .made = [] { return CZulCmd(new CZulServerCacheObjectsCmdRep(MakeServerB(), /*tablesHere=*/true)); },
     .request = "07000000"},  // the server's own LID
    {.command = "CZulServerLoadTablesCmdRep",
     .request = std::string("07000000") +  // the server's own LID
                kStamp +                   // when the copy was last brought up to date
                DIDs("10000000") +         // the groups that the copy holds
                DIDs("20000000") +         // the users
                DIDs("30000000"),          // the types
     .requestHolds =
         [](const CZulCmdRep& read) {
           const auto& command = As<CZulServerLoadTablesCmdRep>(read);
           ExpectDIDs(command.GroupDIDs().held, 0x10);
           ExpectDIDs(command.UserDIDs().held, 0x20);
           ExpectDIDs(command.TypeDIDs().held, 0x30);
         },
     .reply = std::string("864CCE4F 01000000") + AnnInFull() +  // "CZulListRep_CZulUser": the users that changed
              "C04E2FD5 00000000"                               // "CZulListRep_CZulGroup": no group changed
              " 141BED4B 01000000 " +
              HobbyInFull() +                // "CZulListRep_CZulType": the types
              DIDs("11000000") +             // the groups that the server no longer has
              DIDs("21000000") +             // the users
              DIDs("31000000") +             // the types
              DIDs("12000000") +             // the groups that the copy lacks
              DIDs("011EA100") +             // the users
              DIDs("01B0B000") +             // the types
              "7947317F 01000000 4200 0000"  // the server's name
              " 00001000 " +                 // its largest blob
              kLater,                        // its clock when it answered
     .replyHolds =
         [](const CZulCmdRep& read) {
           const auto& command = As<CZulServerLoadTablesCmdRep>(read);
           ExpectDIDs(command.GroupDIDs().deleted, 0x11);
           ExpectDIDs(command.UserDIDs().deleted, 0x21);
           ExpectDIDs(command.TypeDIDs().deleted, 0x31);
           ExpectDIDs(command.GroupDIDs().added, 0x12);
           ExpectDIDs(command.UserDIDs().added, kAnnDID);
           ExpectDIDs(command.TypeDIDs().added, kHobbyDID);
         }},
    // What the server lacks is kept or not as the local server decides, which does not travel.
    {.command = "CZulServerUpdateNowCmdRep",
     .made = [] { return CZulCmd(new CZulServerUpdateNowCmdRep(MakeServerB(), /*keepMissing=*/true)); },
     .request = ServerBInFull(),  // the server, whole
     .requestHolds =
         [](const CZulCmdRep& read) {
           const CZulServer& server = As<CZulServerUpdateNowCmdRep>(read).Server();
           EXPECT_EQ(server.GetDataID(), kRecordOfB);
           EXPECT_EQ(server.GetServerLID(/*fetch=*/false), 7U);
           EXPECT_EQ(server.GetName(), "B");
         }},
    {.command = "CZulServerSetTablesSyncedCmdRep",
     .setUp = MakeServerBHere,
     .made = [] { return CZulCmd(new CZulServerSetTablesSyncedCmdRep(MakeServerB(), Stamp(), Later())); },
     .request = std::string(kRecord) +  // the record's LID and DID
                kLater +                // the time stamp
                kStamp,                 // when the tables were brought up to date
     .requestHolds =
         [](const CZulCmdRep& read) {
           ExpectAboutB<CZulServerSetTablesSyncedCmdRep>(read);
           ExpectLater<CZulServerSetTablesSyncedCmdRep>(read);
           EXPECT_EQ(As<CZulServerSetTablesSyncedCmdRep>(read).GetValue(), Stamp());
         },
     .reply = kLater,  // the time stamp
     .replyHolds = ExpectLater<CZulServerSetTablesSyncedCmdRep>},
    ChangedRow<CZulServerSetUserChangedCmdRep>("CZulServerSetUserChangedCmdRep"),
    ChangedRow<CZulServerSetGroupChangedCmdRep>("CZulServerSetGroupChangedCmdRep"),
    ChangedRow<CZulServerSetTypeChangedCmdRep>("CZulServerSetTypeChangedCmdRep"),
});

}  // namespace
}  // namespace zul::test
