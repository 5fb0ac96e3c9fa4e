#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <zul/foundation/CZulRegistry.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulContact.h>
#include <zul/objects/CZulMemoryBlob.h>
#include <zul/servers/CZulServer.h>
#include <zul/types/CZulType.h>
#include <zul/types/Keywords.h>

#include "servers/CZulSlotConnection.h"
#include "support/PeerServers.h"
#include "support/RawPeer.h"
#include "support/Sessions.h"
#include "support/Test.h"
#include "support/Wait.h"
#include "types/Types.h"
#include "values/CZulOIDRep.h"

namespace zul::test {
namespace {

using SyncEdges = PeerServerTest;

CZulType TypeNamed(LID lid, const char* name) {
  for (const CZulType& type : CZulType::GetTypes(Server(lid))) {
    if (type.GetName() == CZulString(name)) return type;
  }
  ADD_FAILURE() << name << " is not known here";
  return CZulType::NoType;
}

/// On B: a contact with the tag of B's type Tag, which the type makes when it is missing.
DID ContactTagged(std::string tag) {
  const CZulType type = LocalType("Tag", Scope::StringType);
  const AsAdministrator administrator;
  const CZulContact contact(CZulServer::LocalServer, CZulACL::NoACL);
  contact.ReplaceKeyword(CZulStringKeyword(type, tag.c_str()));
  return contact.GetDataID();
}

DID UntaggedContact() {
  const AsAdministrator administrator;
  return CZulContact(CZulServer::LocalServer, CZulACL::NoACL).GetDataID();
}

void MakeNote() {
  const AsAdministrator administrator;
  CZulMemoryBlob(CZulServer::LocalServer, CZulACL::NoACL).SetData("Note", 4);
}

void DeleteAsSystemUser(DID did) {
  const CZulSystemUserScope systemUser;
  CZulObject::FindObject(CZulServer::GetLocalLID(), did, /*mustExist=*/true).Delete();
}

void SyncEverything(LID lid) {
  const CZulSystemUserScope systemUser;
  Server(lid).SetSyncEverything(true, /*updateNow=*/false);
}

void CopyByTag(LID lid) {
  const CZulSystemUserScope systemUser;
  Server(lid).AddQueryType(TypeNamed(lid, "Tag"), /*updateNow=*/false);
}

void Synchronise(LID lid) { Server(lid).CacheRemoteObjects(); }

int SynchroniseFailure(LID lid) {
  const std::optional<Error> error = ErrorOf([&] { Synchronise(lid); });
  return error ? static_cast<int>(*error) : 0;
}

/// Until the rows of what the copy has taken are written.
void Flush(LID lid) { Server(lid).FlushCommandCache(/*replaySaved=*/false); }

bool IsCopied(LID lid, DID did) { return Server(lid).GetObjectDIDs(Scope::NoScope).contains(did); }

/// Every row of the database, and the size and time of each file of the instance but its log.
std::string Everything(const PeerServer& server) {
  std::string all;
  for (const char* table : {"ZULServers", "ZULObjects", "ZULValues", "ZULTypes", "ZULEntities", "ZULGrpXUser",
                            "ZULServerXType", "ZULBlobs", "ZULEventRepeats", "ZULConflicts", "ZulSessions"}) {
    for (const std::string& row : server.Query(std::string("select * from ") + table + " order by 1, 2")) {
      all += std::string(table) + ": " + row + "\n";
    }
  }
  const std::filesystem::path log = server.PathOf(CZulSlotConnection::kLogFile);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(server.PathOf(""))) {
    if (!entry.is_regular_file() || entry.path() == log) continue;
    all += entry.path().string() + " " + std::to_string(entry.file_size()) + " " +
           std::to_string(entry.last_write_time().time_since_epoch().count()) + "\n";
  }
  return all;
}

// The run that lists what the copy holds finds it current, and writes not even the mark of its last table load.
TEST_F(SyncEdges, AnIdleRunChangesNoRowAndNoFile) {
  m_B.InClient(ContactTagged, std::string("red"));
  m_B.InClient(MakeNote);
  const LID b = m_A.InClient(Introduce, m_B.Port());
  m_A.InClient(SyncEverything, b);
  // The second run takes again what changed in the second of the first.
  m_A.InClient(Synchronise, b);
  m_A.InClient(Synchronise, b);
  m_A.InClient(Flush, b);
  const std::string before = Everything(m_A);
  ASSERT_NE(before.find("ZULBlobs: "), std::string::npos) << before;
  NextSecond();
  m_A.InClient(Synchronise, b);
  m_A.InClient(Flush, b);
  EXPECT_EQ(Everything(m_A), before);
}

// A stamp ahead of the owner's clock, as rows written by hand or a clock set back leave, is the copy's too: were it
// sent a second earlier, as one of the answer's own second is, every later run would send the object again.
TEST_F(SyncEdges, ACopyOfAnObjectStampedAheadOfTheClockTakesItsOwnersStamp) {
  const DID contact = m_B.InClient(ContactTagged, std::string("red"));
  const std::string stamp = "2099-01-05 10:00:00";
  const std::string row =
      "select substr(cast(xTimestamp as text), 1, 19) from ZULObjects where OID_DID = " + std::to_string(contact);
  m_B.Stop();
  m_B.Query("update ZULObjects set xTimestamp = '" + stamp + "' where OID_DID = " + std::to_string(contact));
  m_B.Start();
  const LID b = m_A.InClient(Introduce, m_B.Port());
  m_A.InClient(SyncEverything, b);
  m_A.InClient(Synchronise, b);
  m_A.InClient(Flush, b);
  EXPECT_EQ(m_A.Query(row), Rows{stamp});
}

void HoldQueuedChanges() {
  const CZulSystemUserScope systemUser;
  CZulRegistry::Set(CZulRegistry::ReplayQueuedCommands, 0);
}

/// On A: a value of A's own type on the copy, which stays queued while the queue is held.
void MarkAsOurs(LID lid, DID did) {
  const CZulType mine = LocalType("Mine", Scope::StringType);
  HoldQueuedChanges();
  const AsAdministrator administrator;
  CZulObject::FindObject(lid, did, /*mustExist=*/true).AddKeyword(CZulStringKeyword(mine, "ours"));
}

/// What the cache holds of our value on the copy, without reading the database or asking the owner.
std::string CachedOurs(LID lid, DID did) {
  const CZulSystemUserScope systemUser;
  const CZulOID copy = Server(lid).FindOID(did, /*mustExist=*/false);
  if (copy.IsNull() || !copy.GetOIDRep().HasData()) return "not cached";
  const CZulKeyword mine = CZulStringKeyword(TypeNamed(CZulServer::GetLocalLID(), "Mine"), "");
  return CZulStringKeyword(CZulObject(copy).GetFirstKeyword(mine)).GetValue().ToUtf8();
}

// Killed with the change still queued, A writes it before it caches the copies, and shows it while B is away.
TEST_F(SyncEdges, AChangeQueuedWhenTheServerDiedIsInTheCacheFilledAtStart) {
  const DID contact = m_B.InClient(ContactTagged, std::string("red"));
  const LID b = m_A.InClient(Introduce, m_B.Port());
  m_A.InClient(SyncEverything, b);
  m_A.InClient(Synchronise, b);
  m_A.InClient(Flush, b);
  m_A.InClient(MarkAsOurs, b, contact);
  const std::string ours = "select count(*) from ZULValues where Record_DID = " + std::to_string(contact) +
                           " and Column_LID = " + std::to_string(m_A.Lid());
  ASSERT_EQ(m_A.Query(ours), Rows{"0"});
  m_A.Kill();
  m_B.Stop();
  EXPECT_EQ(m_A.InClient(CachedOurs, b, contact), "ours");
  EXPECT_EQ(m_A.Query(ours), Rows{"1"});
}

/// The DIDs as a list travels: its count, then each.
std::string ListOf(const std::vector<DID>& dids) {
  std::string bytes = Little(static_cast<uint32_t>(dids.size()));
  for (const DID did : dids) bytes += Little(did);
  return bytes;
}

// The owner answers a run after it deleted the copied contact; the relay changes the list of what went.
TEST_F(SyncEdges, AReplyThatNamesMoreThanTheRequestListedIsRefusedBeforeAnythingIsApplied) {
  const DID contact = m_B.InClient(ContactTagged, std::string("red"));
  ForgingRelay relay(m_B.Port());
  const LID b = m_A.InClient(Introduce, relay.Port());
  m_A.InClient(SyncEverything, b);
  m_A.InClient(Synchronise, b);
  m_B.InClient(DeleteAsSystemUser, contact);

  std::vector<DID> many(200, contact);
  const struct {
    const char* what;
    std::string gone;
  } forgeries[] = {
      {"more DIDs than the copy holds", ListOf(many)},
      {"a count that no reply could fill", Little(0x7FFFFFFF) + Little(contact)},
  };
  for (const auto& forgery : forgeries) {
    SCOPED_TRACE(forgery.what);
    relay.Forge("CZulRemoteQueryCmdRep", ListOf({contact}), forgery.gone);
    EXPECT_EQ(m_A.InClient(SynchroniseFailure, b), static_cast<int>(Error::StreamRead));
    EXPECT_TRUE(m_A.InClient(IsCopied, b, contact));
  }
  relay.StopForging();
  EXPECT_EQ(m_A.InClient(SynchroniseFailure, b), 0);
  EXPECT_FALSE(m_A.InClient(IsCopied, b, contact));
}

/// On A, while it knows B's contact `named` but holds no copy of it: a run, and whether the contact is still whole
/// and the copy of `copied` still here.
std::string RunKnowing(LID lid, DID named, DID copied) {
  const CZulOID known = Server(lid).MakeOID(named, Scope::Contact);
  const int failure = SynchroniseFailure(lid);
  const std::optional<Error> unread = ErrorOf([&] {
    const CZulSystemUserScope systemUser;
    CZulObject::FindObject(lid, named, /*mustExist=*/true).GetACL();
  });
  return std::to_string(failure) + (known.IsDeleted() || unread ? " deleted" : " whole") +
         (IsCopied(lid, copied) ? " copied" : " gone");
}

// The relay moves the deletion of the copied contact onto one that the copy does not hold, so the request never
// listed it.
TEST_F(SyncEdges, AReplyDropsNothingThatTheRequestDidNotList) {
  const DID tagged = m_B.InClient(ContactTagged, std::string("red"));
  const DID plain = m_B.InClient(UntaggedContact);
  ForgingRelay relay(m_B.Port());
  const LID b = m_A.InClient(Introduce, relay.Port());
  m_A.InClient(CopyByTag, b);
  m_A.InClient(Synchronise, b);
  ASSERT_TRUE(m_A.InClient(IsCopied, b, tagged));
  ASSERT_FALSE(m_A.InClient(IsCopied, b, plain));
  m_B.InClient(DeleteAsSystemUser, tagged);

  relay.Forge("CZulRemoteQueryCmdRep", ListOf({tagged}), ListOf({plain}));
  EXPECT_EQ(m_A.InClient(RunKnowing, b, plain, tagged), "0 whole copied");
  relay.StopForging();
  EXPECT_EQ(m_A.InClient(RunKnowing, b, plain, tagged), "0 whole gone");
}

/// On A: a contact of B's, made through A, so that A's copy holds it although nothing that A asks for names it.
DID ContactMadeThrough(LID lid) {
  const CZulSystemUserScope systemUser;
  Server(lid).LoadRemoteTables(/*force=*/true);
  const CZulContact contact(Server(lid), CZulACL::NoACL);
  contact.ReplaceKeyword(Company(lid, "Made"));
  return contact.GetDataID();
}

// A run lists A's copy of the contact, which nothing names, so B answers that the copy may go. Before the answer
// arrives, B is found off line and a change of the contact is made on A's copy and logged: the copy must stay until the
// log has reached B, or the acknowledged change could be neither read nor changed again meanwhile.
TEST_F(SyncEdges, AnAnswerThatArrivesAfterAChangeWasLoggedDropsNoCopy) {
  m_B.Start();
  ForgingRelay relay(m_B.Port());
  const LID b = m_A.InClient(Introduce, relay.Port());
  const DID contact = m_A.InClient(ContactMadeThrough, b);
  ASSERT_TRUE(m_A.InClient(IsCopied, b, contact));

  relay.HoldNext("CZulRemoteQueryCmdRep");
  auto run = m_A.SpawnClient(Synchronise, b);
  WaitUntil([&] { return relay.IsHolding(); });
  m_A.InClient(MarkOffLine, b, true);
  m_A.InClient(Rename, b, contact, std::string("Renamed"));
  relay.Release();
  run.Wait();
  EXPECT_EQ(m_A.InClient(CompanyOf, b, contact), "Renamed");

  // Once the log has reached B, the next run drops the copy as before.
  ASSERT_TRUE(m_A.InClient(GoOnLine, b));
  EXPECT_EQ(m_B.InClient(CompanyOf, b, contact), "Renamed");
  EXPECT_FALSE(m_A.InClient(IsCopied, b, contact));
}

/// On B, as the administrator: deletes B's type Shade, and brings it back once A has taken that in.
void DeleteShadeUntilTakenIn() {
  const AsAdministrator administrator;
  const CZulType shade = TypeNamed(CZulServer::GetLocalLID(), "Shade");
  shade.Delete();
  Reach("deleted");
  Await("taken in");
  shade.Undelete();
}

/// On B: the contact's shade, of B's type Shade, which this makes when it is missing.
void GiveShade(DID did, std::string shade) {
  const CZulType type = LocalType("Shade", Scope::StringType);
  const AsAdministrator administrator;
  CZulObject::FindObject(CZulServer::GetLocalLID(), did, /*mustExist=*/true)
      .ReplaceKeyword(CZulStringKeyword(type, shade.c_str()));
}

bool KnowsShade(LID lid) { return !CZulType::FindType("_Shade", Server(lid)).IsNull(); }

/// The copy's tag and shade, "-" for one that it lacks; "missing" when there is no copy.
std::string TagAndShade(LID lid, DID did) {
  const CZulSystemUserScope systemUser;
  const CZulObject copy = CZulObject::FindObject(lid, did, /*mustExist=*/false);
  if (copy.IsNull()) return "missing";
  std::string values;
  for (const char* name : {"Tag", "Shade"}) {
    std::string value = "-";
    for (const CZulStringKeyword keyword : copy.GetKeywords(Scope::StringType)) {
      if (keyword.GetType().GetName() == CZulString(name)) value = keyword.GetValue().ToUtf8();
    }
    values += (values.empty() ? "" : " ") + value;
  }
  return values;
}

// B deletes its type, a run takes it out of A's copy, and B brings it back under the stamp that it had, older than A's
// last table load; then a contact of B's takes a value of it.
TEST_F(SyncEdges, ATypeThatItsServerBringsBackReachesTheCopyWithItsValues) {
  const DID contact = m_B.InClient(ContactTagged, std::string("red"));
  m_B.InClient([] { LocalType("Shade", Scope::StringType); });
  const LID b = m_A.InClient(Introduce, m_B.Port());
  m_A.InClient(SyncEverything, b);
  m_A.InClient(Synchronise, b);
  ASSERT_TRUE(m_A.InClient(KnowsShade, b));
  NextSecond();
  auto owner = m_B.SpawnClient(DeleteShadeUntilTakenIn);
  Await("deleted");
  m_A.InClient(Synchronise, b);
  ASSERT_FALSE(m_A.InClient(KnowsShade, b));
  Reach("taken in");
  owner.Wait();

  m_A.InClient(Synchronise, b);
  EXPECT_TRUE(m_A.InClient(KnowsShade, b));
  m_B.InClient(GiveShade, contact, std::string("blue"));
  EXPECT_EQ(m_A.InClient(SynchroniseFailure, b), 0);
  EXPECT_EQ(m_A.InClient(TagAndShade, b, contact), "red blue");
  m_A.Stop();
  m_B.Stop();
  EXPECT_EQ(m_A.InClient(TagAndShade, b, contact), "red blue");
}

// B gives the copied contact a value of a type that it makes while the answer of A's table load is on its way, so the
// run's answer names a type that A does not know yet. The copy stays as it was, and the next run takes both.
TEST_F(SyncEdges, ACopyWhoseNewValueNamesATypeUnknownHereStaysWholeUntilTheTypeArrives) {
  const DID contact = m_B.InClient(ContactTagged, std::string("red"));
  ForgingRelay relay(m_B.Port());
  const LID b = m_A.InClient(Introduce, relay.Port());
  m_A.InClient(SyncEverything, b);
  m_A.InClient(Synchronise, b);
  relay.HoldNext("CZulServerLoadTablesCmdRep");
  auto run = m_A.SpawnClient(SynchroniseFailure, b);
  WaitUntil([&] { return relay.IsHolding(); });
  m_B.InClient(GiveShade, contact, std::string("blue"));
  relay.Release();
  EXPECT_EQ(run.Wait(), static_cast<int>(Error::InvalidType));
  m_A.InClient(Flush, b);
  EXPECT_EQ(m_A.Query("select count(*) from ZULObjects where OID_DID = " + std::to_string(contact)), Rows{"1"});
  EXPECT_EQ(m_A.InClient(TagAndShade, b, contact), "red -");

  EXPECT_EQ(m_A.InClient(SynchroniseFailure, b), 0);
  EXPECT_EQ(m_A.InClient(TagAndShade, b, contact), "red blue");
}

/// On B.
DID ManyContacts(int count) {
  DID last = 0;
  for (int made = 0; made < count; ++made) last = UntaggedContact();
  return last;
}

void FillTheCache(LID lid, int times) {
  const CZulSystemUserScope systemUser;
  for (int time = 0; time < times; ++time) Server(lid).CacheObjects();
}

/// On A: values of A's own type on the copy, each a change of its own.
void MarkMany(LID lid, DID did, int count) {
  const CZulType mine = LocalType("Mine", Scope::StringType);
  const AsAdministrator administrator;
  for (int mark = 0; mark < count; ++mark) {
    const std::string text = "mark " + std::to_string(mark);
    CZulObject::FindObject(lid, did, /*mustExist=*/true).AddKeyword(CZulStringKeyword(mine, text.c_str()));
  }
}

int CachedMarks(LID lid, DID did) {
  const CZulSystemUserScope systemUser;
  const CZulType mine = TypeNamed(CZulServer::GetLocalLID(), "Mine");
  int marks = 0;
  for (const CZulKeyword& keyword :
       CZulObject::FindObject(lid, did, /*mustExist=*/true).GetKeywords(/*excludePrivate=*/false)) {
    if (keyword.GetType() == mine) ++marks;
  }
  return marks;
}

// A change through a copy keeps the copy's stamp, so a fill cannot tell it from the row by time: the rows that it
// reads before the queue has written the change must not replace the copy, nor show it without its values meanwhile.
TEST_F(SyncEdges, FillingTheCacheWhileAClientChangesACopyLosesNoChange) {
  const DID last = m_B.InClient(ManyContacts, 2000);
  const LID b = m_A.InClient(Introduce, m_B.Port());
  m_A.InClient(SyncEverything, b);
  m_A.InClient(Synchronise, b);
  m_A.InClient(Flush, b);
  auto fills = m_A.SpawnClient(FillTheCache, b, 10);
  auto marks = m_A.SpawnClient(MarkMany, b, last, 200);
  fills.Wait();
  marks.Wait();
  m_A.InClient(Flush, b);
  EXPECT_EQ(m_A.InClient(CachedMarks, b, last), 200);
  const std::string rows = "select count(*) from ZULValues where Record_DID = " + std::to_string(last) +
                           " and Column_LID = " + std::to_string(m_A.Lid());
  EXPECT_EQ(m_A.Query(rows), Rows{"200"});
}

}  // namespace
}  // namespace zul::test
