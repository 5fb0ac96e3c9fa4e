#include <string>
#include <vector>

#include <zul/foundation/CZulIString.h>

#include "commands/WireBytes.h"
#include "commands/query/QueryCommand.h"
#include "commands/server/SyncCommand.h"
#include "objects/CZulObjectRep.h"
#include "support/ServerTest.h"
#include "support/Streams.h"

// The query of the local database, and the synchronisation of the copy of another server's things.

namespace zul::test {
namespace {

/// "select": "CZulStringRepBuffer", the length, the text with a 0.
constexpr const char* kSelect = "7947317F 06000000 7300 6500 6C00 6500 6300 7400 0000 ";
/// 2026-12-01 00:00 and 2027-03-01 00:00 GMT, as kStamp.
constexpr const char* kBefore = "B7E22C48 EA07 0C 00000000 00 ";
constexpr const char* kEnd = "B7E22C48 EB07 03 00000000 00 ";
/// The empty identifier in its full form.
constexpr const char* kNothing = "00000000 00000000 00000000 00000000 ";

constexpr DID kNoteDID = 0xC0DE06;

/// An object without values in its full form: LID, DID, original DID and scope, "CZulObjectOIDRep" and its time, then
/// "CZulObjectRep": no access list, no conflict time, no last modifier, no categories ("CZulListRep_CZulAttribute"),
/// no values ("CZulListRep_CZulKeyword"), no native value in any of the 21 places, and none of them.
std::string NoteInFull() {
  return std::string("01000000 06DEC000 06DEC000 01000000 CC7A06E9 ") + kStamp +
         "8FCFA4D5 00000000 00000000 00000000 00000000 00000000 6858364B 00000000 0984B3E2 00000000"
         " FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF 00000000 ";
}

CZulObject Note() { return CZulObject::FindObject(kLocal, kNoteDID, /*mustExist=*/true); }

/// The object in memory, as its server has it; it is not stored.
void KnowNote() {
  const CZulOID note = CZulOID::MakeOID(kLocal, kNoteDID, Scope::Object);
  CZulObjectOIDRepWriteAccessor(note, /*fetch=*/false).SetDataRep(new CZulObjectRep);
  note.SetLastModified(Stamp());
}

/// A "CZulListRep_unsigned long" and a "CZulListRep_CZulDateTime" of what follows.
std::string DIDs(const char* count, const std::string& dids) { return std::string("1878946D ") + count + " " + dids; }
std::string Times(const char* count, const std::string& times) {
  return std::string("D0DA6CDD ") + count + " " + times;
}
/// "CZulListRep_CZulObject", "CZulListRep_CZulEventRepeatSpec" and "CZulListRep_CZulBlob".
std::string Objects(const char* count, const std::string& objects) {
  return std::string("77349A5F ") + count + " " + objects;
}
std::string Specs(const char* count, const std::string& specs) {
  return std::string("E9BF6D59 ") + count + " " + specs;
}
std::string Blobs(const char* count, const std::string& blobs) {
  return std::string("BE72B7D4 ") + count + " " + blobs;
}

std::vector<uint32_t> Numbers(const CZulList<DID>& dids) { return {dids.begin(), dids.end()}; }
std::vector<CZulDateTime> Dates(const CZulList<CZulDateTime>& times) { return {times.begin(), times.end()}; }

const CZulDateTime& Before() {
  static const CZulDateTime before(2026, 12, 1, 0, 0, 0, /*local=*/false);
  return before;
}
const CZulDateTime& End() {
  static const CZulDateTime end(2027, 3, 1, 0, 0, 0, /*local=*/false);
  return end;
}

/// The times of the things of each kind; the DIDs, and the query types and the DIDs asked for or left out, follow
/// the one flag.
std::string SyncTimes() {
  return DIDs("01000000", "01DEC000") +                    // the objects of the copy
         Times("01000000", kStamp) +                       // their times
         DIDs("02000000", "03DEC000 05DEC000") +           // the repeat specifications of the copy
         Times("02000000", std::string(kBefore) + kEnd) +  // their times
         DIDs("00000000", "") +                            // the blobs of the copy
         Times("00000000", "");                            // their times
}

void ExpectSyncTimes(const CZulRemoteQueryCmdRep& sync) {
  EXPECT_EQ(Numbers(sync.ObjectDIDs()), std::vector<uint32_t>{kCardDID});
  EXPECT_EQ(Dates(sync.ObjectTimes()), std::vector<CZulDateTime>{Stamp()});
  EXPECT_EQ(Numbers(sync.RepeatDIDs()), (std::vector<uint32_t>{0xC0DE03, 0xC0DE05}));
  EXPECT_EQ(Dates(sync.RepeatTimes()), (std::vector<CZulDateTime>{Before(), End()}));
  EXPECT_TRUE(sync.BlobDIDs().empty());
  EXPECT_TRUE(sync.BlobTimes().empty());
}

const WireRows kQueries({
    {.command = "CZulQueryCmdRep",
     .setUp = KnowNote,
     .made = [] { return CZulCmd(new CZulQueryCmdRep(CZulIString("select"), 7)); },
     .request = std::string(kSelect) +  // the statement
                "07000000"              // the LID of the query's server
                "00",                   // not for that server's cache
     .requestHolds =
         [](const CZulCmdRep& read) {
           const auto& query = As<CZulQueryCmdRep>(read);
           EXPECT_EQ(query.SQLText(), "select");
           EXPECT_EQ(query.ServerLID(), 7U);
           EXPECT_FALSE(query.CacheForServer());
         },
     .reply = Objects("01000000", NoteInFull()),  // the objects found, each in full
     .replyHolds =
         [](const CZulCmdRep& read) {
           const auto& results = As<CZulQueryCmdRep>(read).Results();
           ASSERT_EQ(results.size(), 1U);
           EXPECT_EQ(results[0], Note());
           EXPECT_EQ(results[0].GetLastModified(/*fetch=*/false), Stamp());
         }},
    {.command = "CZulRemoteQueryCmdRep",
     .setUp = KnowNote,
     .request = std::string("00") +             // not everything: the query types and the DIDs asked for follow
                DIDs("01000000", "0D000000") +  // the query types
                DIDs("01000000", "06DEC000") +  // the DIDs asked for whatever their types
                DIDs("01000000", "07DEC000") +  // the DIDs left out
                SyncTimes(),                    // what the copy holds
     .requestHolds =
         [](const CZulCmdRep& read) {
           const auto& sync = As<CZulRemoteQueryCmdRep>(read);
           EXPECT_FALSE(sync.SyncEverything());
           EXPECT_EQ(Numbers(sync.QueryTypeDIDs()), std::vector<uint32_t>{0x0D});
           EXPECT_EQ(Numbers(sync.IncludedDIDs()), std::vector<uint32_t>{0xC0DE06});
           EXPECT_EQ(Numbers(sync.ExcludedDIDs()), std::vector<uint32_t>{0xC0DE07});
           ExpectSyncTimes(sync);
         },
     .reply = Objects("01000000", NoteInFull()) +     // the new objects, each in full
              Objects("00000000", "") +               // the changed objects
              DIDs("01000000", "07DEC000") +          // the DIDs of the objects that went
              Specs("00000000", "") +                 // the new repeat specifications
              Specs("01000000", kNothing) +           // the changed ones
              DIDs("01000000", "03DEC000") +          // the DIDs of those that went
              Blobs("01000000", kNothing) +           // the new blobs
              Blobs("00000000", "") +                 // the changed ones
              DIDs("02000000", "08DEC000 09DEC000"),  // the DIDs of those that went
     .replyHolds =
         [](const CZulCmdRep& read) {
           const auto& sync = As<CZulRemoteQueryCmdRep>(read);
           ASSERT_EQ(sync.NewObjects().size(), 1U);
           EXPECT_EQ(sync.NewObjects()[0].GetDataID(), kNoteDID);
           EXPECT_TRUE(sync.ModifiedObjects().empty());
           EXPECT_EQ(Numbers(sync.DeletedObjectDIDs()), std::vector<uint32_t>{0xC0DE07});
           EXPECT_TRUE(sync.NewRepeatSpecs().empty());
           EXPECT_EQ(sync.ModifiedRepeatSpecs().size(), 1U);
           EXPECT_EQ(Numbers(sync.DeletedRepeatDIDs()), std::vector<uint32_t>{0xC0DE03});
           EXPECT_EQ(sync.NewBlobs().size(), 1U);
           EXPECT_TRUE(sync.ModifiedBlobs().empty());
           EXPECT_EQ(Numbers(sync.DeletedBlobDIDs()), (std::vector<uint32_t>{0xC0DE08, 0xC0DE09}));
         }},
});

using WireBytesRemoteQuery = ServerTest;

TEST_F(WireBytesRemoteQuery, ARequestForEverythingNamesNoQueryTypesNorTheDIDsAskedFor) {
  InClient([] {
    // "CZulRemoteQueryCmdRep", the header, then everything.
    const std::string request = std::string("FEAC67F9 ") + kRequestHeader + " 01" +
                                DIDs("01000000", "07DEC000") +  // the DIDs left out
                                SyncTimes();
    CZulCmdRep* rep = Built("CZulRemoteQueryCmdRep");
    CZulCmd command(rep);
    Read(command, request, /*request=*/true);
    const auto& sync = As<CZulRemoteQueryCmdRep>(*rep);
    EXPECT_TRUE(sync.SyncEverything());
    EXPECT_TRUE(sync.QueryTypeDIDs().empty());
    EXPECT_TRUE(sync.IncludedDIDs().empty());
    EXPECT_EQ(Numbers(sync.ExcludedDIDs()), std::vector<uint32_t>{0xC0DE07});
    ExpectSyncTimes(sync);
    EXPECT_EQ(Written(command, /*request=*/true), Hex(Bytes(request)));
  });
}

}  // namespace
}  // namespace zul::test
