#include <string>

#include <zul/servers/CZulTCPIPServer.h>

#include "commands/WireBytes.h"
#include "commands/server/DIDCommands.h"
#include "commands/server/LIDCommands.h"
#include "commands/server/RecordCommands.h"
#include "commands/server/SettingCommands.h"
#include "servers/CZulServerRep.h"

// The commands of server records: those that read, store and drop one, its settings, what a server says of itself,
// and its LID and blocks of DIDs.

namespace zul::test {
namespace {

constexpr DID kAnnexDID = 0xC0DE09;
constexpr LID kAnnexLID = 7;

/// The record Annex: its LID and DID.
constexpr const char* kAnnex = "01000000 09DEC000 ";
/// "Annex", "annex", "Barn" and "barn".
constexpr const char* kAnnexName = "7947317F 05000000 4100 6E00 6E00 6500 7800 0000 ";
constexpr const char* kAnnexAddress = "7947317F 05000000 6100 6E00 6E00 6500 7800 0000 ";
constexpr const char* kBarnName = "7947317F 04000000 4200 6100 7200 6E00 0000 ";
constexpr const char* kBarnAddress = "7947317F 04000000 6200 6100 7200 6E00 0000 ";

/// Annex in its full form: LID, DID, original DID and scope, "CZulTCPIPServerOIDRep" and its time, then
/// "CZulTCPIPServerRep": the name, the server's LID, the last and the next DID of its block (200 and 101), the last
/// and the next of the reserve (5200 and 5001), the largest blob (10 MB) and the largest allotment (20), then the
/// address and the port (40000).
std::string AnnexInFull() {
  return std::string("01000000 09DEC000 09DEC000 21000000 88F2B89A ") + kStamp + "CEEB24F5 " + kAnnexName +
         "07000000 C8000000 65000000 50140000 89130000 0000A000 14000000 " + kAnnexAddress + "409C";
}

CZulTCPIPServer Annex() { return CZulTCPIPServer(CZulServer(CZulOID::MakeOID(kLocal, kAnnexDID, Scope::TCPIPServer))); }

/// The record in memory, as the local server has it; it is not stored.
void KnowAnnex() {
  const CZulServer annex = Annex();
  auto* data = new CZulTCPIPServerRep(CZulString("Annex"), CZulString("annex"), 40000);
  data->m_LID = kAnnexLID;
  data->m_MaxDID = 200;
  data->m_CurrentDID = 101;
  data->m_ReserveMaxDID = 5200;
  data->m_ReserveCurrentDID = 5001;
  data->m_MaxDIDAllotment = 20;
  CZulTCPIPServerOIDRepWriteAccessor(annex, /*fetch=*/false).SetDataRep(data);
  annex.SetLastModified(Stamp());
}

void ExpectAnnex(const CZulServer& server) {
  const CZulTCPIPServer annex(server);
  EXPECT_EQ(annex, Annex());
  EXPECT_EQ(annex.GetLastModified(/*fetch=*/false), Stamp());
  EXPECT_EQ(annex.GetName(), "Annex");
  EXPECT_EQ(annex.GetServerLID(), kAnnexLID);
  EXPECT_EQ(annex.GetMaxDID(), 200U);
  EXPECT_EQ(annex.GetCurrentDID(), 101U);
  const CZulServerOIDRepReadAccessor data(annex);
  EXPECT_EQ(data->m_ReserveMaxDID, 5200U);
  EXPECT_EQ(data->m_ReserveCurrentDID, 5001U);
  EXPECT_EQ(annex.GetMaxBlobSize(), 10U * 1024 * 1024);
  EXPECT_EQ(annex.GetMaxDIDAllotment(), 20U);
  EXPECT_EQ(annex.GetAddress(), "annex");
  EXPECT_EQ(annex.GetPort(), 40000);
}

template <class Command>
void ExpectRecord(const CZulCmdRep& read) {
  EXPECT_EQ(As<Command>(read).RecordKey(), (OIDKey{kLocal, kAnnexDID}));
}

template <class Command>
void ExpectStamp(const CZulCmdRep& read) {
  EXPECT_EQ(As<Command>(read).Timestamp(), Stamp());
}

/// A setting of Annex, `value` as it travels in `bytes`, at kStamp; the reply is the time stamp.
template <class Command, class Value>
WireRow SettingRow(const char* name, Value value, const std::string& bytes) {
  return {.command = name,
          .setUp = KnowAnnex,
          .made = [value] { return CZulCmd(new Command(Annex(), value, Stamp())); },
          .request = std::string(kAnnex) +  // the record
                     bytes +                // the value
                     kStamp,                // the time stamp
          .requestHolds =
              [value](const CZulCmdRep& read) {
                ExpectRecord<Command>(read);
                EXPECT_EQ(As<Command>(read).GetValue(), value);
                ExpectStamp<Command>(read);
              },
          .reply = kStamp,  // the time stamp
          .replyHolds = ExpectStamp<Command>};
}

const WireRows kServerRecords({
    {.command = "CZulServerFetchCmdRep",
     .setUp = KnowAnnex,
     .made = [] { return CZulCmd(new CZulServerFetchCmdRep(Annex())); },
     .request = kAnnex,  // the record
     .requestHolds = ExpectRecord<CZulServerFetchCmdRep>,
     .reply = AnnexInFull(),  // the record with its data
     .replyHolds = [](const CZulCmdRep& read) { ExpectAnnex(As<CZulServerFetchCmdRep>(read).Server()); }},
    {.command = "CZulServerInsertCmdRep",
     .setUp = KnowAnnex,
     .made = [] { return CZulCmd(new CZulServerInsertCmdRep(Annex(), Stamp())); },
     .request = AnnexInFull() + " " +  // the record with its data
                kStamp,                // the time stamp
     .requestHolds =
         [](const CZulCmdRep& read) {
           ExpectAnnex(As<CZulServerInsertCmdRep>(read).Server());
           ExpectStamp<CZulServerInsertCmdRep>(read);
         },
     .reply = std::string("09DEC000") +  // the DID of the record
              kStamp,                    // the time stamp
     .replyHolds =
         [](const CZulCmdRep& read) {
           EXPECT_EQ(As<CZulServerInsertCmdRep>(read).DataID(), kAnnexDID);
           ExpectStamp<CZulServerInsertCmdRep>(read);
         }},
    {.command = "CZulServerDeleteCmdRep",
     .setUp = KnowAnnex,
     .made = [] { return CZulCmd(new CZulServerDeleteCmdRep(Annex())); },
     .request = kAnnex,  // the record
     .requestHolds = ExpectRecord<CZulServerDeleteCmdRep>},
    SettingRow<CZulServerSetNameCmdRep>("CZulServerSetNameCmdRep", CZulString("Barn"), kBarnName),
    SettingRow<CZulServerSetAddressCmdRep>("CZulServerSetAddressCmdRep", CZulString("barn"), kBarnAddress),
    SettingRow<CZulServerSetPortCmdRep>("CZulServerSetPortCmdRep", uint16_t{50000}, "50C3 "),
    SettingRow<CZulServerSetSyncIntervalCmdRep>("CZulServerSetSyncIntervalCmdRep", int32_t{60}, "3C000000 "),
    SettingRow<CZulServerSetSyncEverythingCmdRep>("CZulServerSetSyncEverythingCmdRep", true, "01 "),
    {.command = "CZulServerSetOffLineCmdRep",
     .setUp = KnowAnnex,
     .made = [] { return CZulCmd(new CZulServerSetOffLineCmdRep(Annex(), true)); },
     .bare = true},
    {.command = "CZulServerGetInfoCmdRep",
     .setUp = KnowAnnex,
     .made = [] { return CZulCmd(new CZulServerGetInfoCmdRep(Annex())); },
     .request = "07000000",  // the server's own LID
     .requestHolds =
         [](const CZulCmdRep& read) { EXPECT_EQ(As<CZulServerGetInfoCmdRep>(read).ServerLID(), kAnnexLID); },
     .reply = "01",  // it accepts subqueries
     .replyHolds = [](const CZulCmdRep& read) { EXPECT_TRUE(As<CZulServerGetInfoCmdRep>(read).AcceptsSubqueries()); }},
});

const WireRows kServerIdentities({
    {.command = "CZulServerGetLIDCmdRep",
     .setUp = KnowAnnex,
     .made = [] { return CZulCmd(new CZulServerGetLIDCmdRep(Annex())); },
     .bare = true},
    {.command = "CZulServerGetLIDInternalCmdRep",
     .made = [] { return CZulCmd(new CZulServerGetLIDInternalCmdRep(30)); },
     .request = "1E000000",  // the allotment asked for
     .requestHolds =
         [](const CZulCmdRep& read) {
           EXPECT_EQ(As<CZulServerGetLIDInternalCmdRep>(read).RequestedDIDAllotment(), 30U);
         },
     .reply = std::string("07000000") +  // the server's LID
              kAnnexName +               // its name
              "14000000"                 // the largest allotment that it grants
              "89130000"                 // the first DID of the asker's reserve
              "50140000",                // its last DID
     .replyHolds =
         [](const CZulCmdRep& read) {
           const ServerIntroduction& introduction = As<CZulServerGetLIDInternalCmdRep>(read).Introduction();
           EXPECT_EQ(introduction.lid, kAnnexLID);
           EXPECT_EQ(introduction.name, "Annex");
           EXPECT_EQ(introduction.maxDIDAllotment, 20U);
           EXPECT_EQ(introduction.firstDID, 5001U);
           EXPECT_EQ(introduction.lastDID, 5200U);
         }},
    SettingRow<CZulServerSetLIDCmdRep>("CZulServerSetLIDCmdRep", LID{8}, "08000000 "),
    {.command = "CZulServerSetReservesCmdRep",
     .setUp = KnowAnnex,
     .made = [] { return CZulCmd(new CZulServerSetReservesCmdRep(Annex(), 5001, 5200, Stamp())); },
     .request = std::string(kAnnex) +  // the record
                "89130000"             // the next DID of the reserve
                "50140000" +           // its last DID
                kStamp,                // the time stamp
     .requestHolds =
         [](const CZulCmdRep& read) {
           const auto& reserves = As<CZulServerSetReservesCmdRep>(read);
           ExpectRecord<CZulServerSetReservesCmdRep>(read);
           EXPECT_EQ(reserves.ReserveCurrentDID(), 5001U);
           EXPECT_EQ(reserves.ReserveMaxDID(), 5200U);
           ExpectStamp<CZulServerSetReservesCmdRep>(read);
         },
     .reply = kStamp,  // the time stamp
     .replyHolds = ExpectStamp<CZulServerSetReservesCmdRep>},
    {.command = "CZulServerGetMoreDIDsCmdRep",
     .setUp = KnowAnnex,
     .made = [] { return CZulCmd(new CZulServerGetMoreDIDsCmdRep(Annex(), 50)); },
     .request = "07000000"   // the LID of the server that owns the DIDs
                "32000000",  // how many
     .requestHolds =
         [](const CZulCmdRep& read) {
           EXPECT_EQ(As<CZulServerGetMoreDIDsCmdRep>(read).ServerLID(), kAnnexLID);
           EXPECT_EQ(As<CZulServerGetMoreDIDsCmdRep>(read).Count(), 50U);
         },
     .reply = "95000000"   // the last DID of the block
              "64000000",  // its first DID
     .replyHolds =
         [](const CZulCmdRep& read) {
           EXPECT_EQ(As<CZulServerGetMoreDIDsCmdRep>(read).LastDID(), 149U);
           EXPECT_EQ(As<CZulServerGetMoreDIDsCmdRep>(read).FirstDID(), 100U);
         }},
    // The block is read where the command executes, under the record's lock, so that no DID of it is drawn after it
    // is taken.
    {.command = "CZulServerSetDIDsCmdRep",
     .request = std::string(kAnnex) +  // the record
                "65000000"             // the next DID of the block
                "C8000000",            // its last DID
     .requestHolds =
         [](const CZulCmdRep& read) {
           ExpectRecord<CZulServerSetDIDsCmdRep>(read);
           EXPECT_EQ(As<CZulServerSetDIDsCmdRep>(read).CurrentDID(), 101U);
           EXPECT_EQ(As<CZulServerSetDIDsCmdRep>(read).MaxDID(), 200U);
         }},
});

}  // namespace
}  // namespace zul::test
