#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <zul/calendar/CZulEvent.h>
#include <zul/calendar/CZulEventRepeatSpec.h>
#include <zul/calendar/CZulInvitation.h>
#include <zul/calendar/CZulSimpleEventRepeatSpec.h>
#include <zul/foundation/CZulMemoryBlock.h>
#include <zul/foundation/CZulRegistry.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulContact.h>
#include <zul/objects/CZulFileBlob.h>
#include <zul/objects/CZulMemoryBlob.h>
#include <zul/objects/CZulObjectListT.h>
#include <zul/query/CZulQuery.h>
#include <zul/servers/CZulConflictTable.h>
#include <zul/servers/CZulTCPIPServer.h>
#include <zul/types/CZulAttribute.h>
#include <zul/types/CZulAttributeList.h>
#include <zul/types/CZulKeywordList.h>
#include <zul/types/CZulType.h>
#include <zul/types/Keywords.h>
#include <zul/values/CZulDateTimeSpan.h>

#include "commands/blob/BlobDataCommands.h"
#include "commands/server/SettingCommands.h"
#include "foundation/Text.h"
#include "platform/File.h"
#include "platform/Instance.h"
#include "platform/TransferFiles.h"
#include "servers/Journal.h"
#include "support/Dates.h"
#include "support/PeerServers.h"
#include "support/RawPeer.h"
#include "support/Scratch.h"
#include "support/Wait.h"
#include "types/Types.h"

namespace zul::test {
namespace {

void SyncEverything(LID lid) {
  const CZulSystemUserScope systemUser;
  Server(lid).SetSyncEverything(true, /*updateNow=*/false);
}

void Synchronise(LID lid) { Server(lid).CacheRemoteObjects(); }

/// A keeps a copy of everything of B's.
class Sync : public PeerServerTest {
 protected:
  /// Introduces B, or the relay at `port`, to A, which copies everything of it from then on, and returns its LID.
  LID Copying(uint16_t port = 0) {
    const LID b = m_A.InClient(Introduce, port != 0 ? port : m_B.Port());
    m_A.InClient(SyncEverything, b);
    return b;
  }
  /// The same, after A's first run.
  LID Copied() {
    const LID b = Copying();
    Run(b);
    return b;
  }
  /// A's run for B.
  void Run(LID b) { m_A.InClient(Synchronise, b); }
  /// A thing of B's, a meeting or a contact tagged red, that A fetched as it first read it, in the second of its stamp.
  DID FetchedInItsSecond(LID b, bool meeting);
};

/// Until the rows of what the copy has taken are written.
void Flush(LID lid) { Server(lid).FlushCommandCache(/*replaySaved=*/false); }

CZulType TypeNamed(LID lid, const char* name) {
  for (const CZulType& type : CZulType::GetTypes(Server(lid))) {
    if (type.GetName() == CZulString(name)) return type;
  }
  ADD_FAILURE() << name << " is not known here";
  return CZulType::NoType;
}

CZulStringKeyword Text(LID lid, const char* type, const char* text) {
  return CZulStringKeyword(TypeNamed(lid, type), text);
}

/// On B: the types Tag and the private Diary.
void MakeTypes() {
  LocalType("Tag", Scope::StringType);
  const AsAdministrator administrator;
  const CZulType diary("Diary", Scope::StringType, CZulServer::LocalServer, CZulType::NoType, CZulACL::NoACL,
                       /*isInternal=*/false, /*isLocal=*/false, /*isPrivate=*/true);
}

DID ContactTagged(std::string tag) {
  const AsAdministrator administrator;
  const LID here = CZulServer::GetLocalLID();
  const CZulContact contact(CZulServer::LocalServer, CZulACL::NoACL);
  contact.ReplaceKeyword(Text(here, "Tag", tag.c_str()));
  return contact.GetDataID();
}

std::string TimeText(const CZulDateTime& time) {
  return Format("%04d-%02d-%02d %02d:%02d:%02d", time.GetYear(), time.GetMonth(), time.GetDayOfMonth(), time.GetHour(),
                time.GetMinute(), time.GetSecond());
}

/// What B starts with.
struct Harbour {
  DID ann = 0;
  DID ben = 0;
  DID cid = 0;
  DID spec = 0;
  DID plan = 0;
};

Harbour MakeHarbour() {
  MakeTypes();
  Harbour harbour{ContactTagged("red"), ContactTagged("blue"), ContactTagged("green")};
  const AsAdministrator administrator;
  const LID here = CZulServer::GetLocalLID();
  CZulObject::FindObject(here, harbour.ann, /*mustExist=*/true).AddKeyword(Text(here, "Diary", "secret"));
  const CZulEvent first(CZulEvent::Meeting, CZulServer::LocalServer, CZulACL::NoACL);
  first.SetDateTime(Between("2031-03-04 09:00", "2031-03-04 10:00"));
  const CZulSimpleEventRepeatSpec weekly(first, 3);
  weekly.RepeatWeekly();
  first.SetRepeat(weekly, /*async=*/false);
  harbour.spec = weekly.GetDataID();
  const CZulMemoryBlob plan(CZulServer::LocalServer, CZulACL::NoACL);
  plan.SetData("Harbour plan", 12);
  harbour.plan = plan.GetDataID();
  return harbour;
}

/// Returns in the next second of the clock, so that a change gets a time stamp of its own.
void NextSecond() {
  const std::string now = TimeText(CZulDateTime());
  WaitUntil([&] { return TimeText(CZulDateTime()) != now; });
}

/// On B: one contact changes, one goes, one comes; the series and the plan change.
void ChangeHarbour(Harbour harbour) {
  NextSecond();
  const AsAdministrator administrator;
  const LID here = CZulServer::GetLocalLID();
  CZulObject::FindObject(here, harbour.ben, /*mustExist=*/true).ReplaceKeyword(Text(here, "Tag", "amber"));
  CZulObject::FindObject(here, harbour.cid, /*mustExist=*/true).Delete();
  ContactTagged("white");
  CZulEventRepeatSpec(here, harbour.spec).SetDescription("Moved");
  CZulMemoryBlob(CZulOID::FindOID(here, harbour.plan, Scope::MemoryBlob, /*mustExist=*/true))
      .SetData("Harbour plan, revised", 21);
}

/// The values of the owner's shared types, in a fixed order.
std::string ValuesOf(const CZulObject& object) {
  std::vector<std::string> values;
  const auto add = [&](const CZulKeyword& value) {
    const CZulType type = value.GetType();
    if (type.GetLocationID() != object.GetLocationID() || type.IsPrivate()) return;
    values.push_back(type.GetInternalName().ToUtf8() + "=" + value.GetSortString().ToUtf8());
  };
  for (const CZulKeyword& keyword : object.GetKeywords(/*excludePrivate=*/false)) add(keyword);
  for (const CZulAttribute& attribute : object.GetAttributes(/*excludePrivate=*/false)) add(attribute);
  std::ranges::sort(values);
  std::string text;
  for (const std::string& value : values) text += " " + value;
  return text;
}

template <class Thing>
std::vector<Thing> ByDID(std::vector<Thing> things) {
  std::ranges::sort(things, {}, [](const Thing& thing) { return thing.GetDataID(); });
  return things;
}

/// What a server holds of the server `lid`'s objects, series and blobs, read as the system user.
std::string Snapshot(LID lid) {
  const CZulSystemUserScope systemUser;
  const CZulServer server = Server(lid);
  if (!server.ObjectsValid()) {
    server.CacheObjects();
    server.CacheBlobs();
  }
  std::string text;
  const CZulObjectListT<CZulObject> objects = server.GetObjects(Scope::NoScope, /*checkRead=*/false);
  for (const CZulObject& object : ByDID(std::vector<CZulObject>(objects.begin(), objects.end()))) {
    text += Format("object %u scope %d at %s:", object.GetDataID(), static_cast<int>(object.GetScope()),
                   TimeText(object.GetLastModified()).c_str()) +
            ValuesOf(object) + "\n";
  }
  const CZulOIDListT<CZulEventRepeatSpec> specs = server.GetEventRepeatSpecs();
  for (const CZulEventRepeatSpec& spec : ByDID(std::vector<CZulEventRepeatSpec>(specs.begin(), specs.end()))) {
    text += Format("series %u at %s \"%s\":", spec.GetDataID(), TimeText(spec.GetLastModified()).c_str(),
                   spec.GetDescription().ToUtf8().c_str());
    const CZulEventList events = spec.GetEvents();
    for (const CZulEvent& event : ByDID(std::vector<CZulEvent>(events.begin(), events.end()))) {
      text += Format(" %u %s", event.GetDataID(), TimeText(event.GetDateTime().GetStart()).c_str());
    }
    text += "\n";
  }
  const CZulOIDListT<CZulBlob> blobs = server.GetBlobs();
  for (const CZulBlob& blob : ByDID(std::vector<CZulBlob>(blobs.begin(), blobs.end()))) {
    text += Format("blob %u at %s: \"%s\"\n", blob.GetDataID(), TimeText(blob.GetLastModified()).c_str(),
                   std::string(CZulMemoryBlob(blob).GetData().View()).c_str());
  }
  return text;
}

std::string OwnSnapshot() { return Snapshot(CZulServer::GetLocalLID()); }

/// On A: a value of A's own type on B's contact.
void MarkAsOurs(LID lid, DID did) {
  const CZulType mine = LocalType("Mine", Scope::StringType);
  const AsAdministrator administrator;
  CZulObject::FindObject(lid, did, /*mustExist=*/true).AddKeyword(CZulStringKeyword(mine, "ours"));
}

std::string OursOn(LID lid, DID did) {
  const CZulSystemUserScope systemUser;
  const CZulKeyword mine = CZulStringKeyword(TypeNamed(CZulServer::GetLocalLID(), "Mine"), "");
  return CZulStringKeyword(CZulObject::FindObject(lid, did, /*mustExist=*/true).GetFirstKeyword(mine))
      .GetValue()
      .ToUtf8();
}

/// The DIDs of what a query on this server finds, in their order. The query's names are those of the server `lid`.
std::string Found(LID lid, std::string text) {
  const CZulSystemUserScope systemUser;
  std::vector<DID> dids;
  for (const CZulObject& object : CZulQuery(text.c_str(), Server(lid)).Execute()) dids.push_back(object.GetDataID());
  std::ranges::sort(dids);
  std::string found;
  for (const DID did : dids) found += std::to_string(did) + " ";
  return found;
}

/// What queries of the server `lid`'s objects find on the server that runs them.
std::string Queried(LID lid) {
  std::string found;
  for (const char* text : {"contacts [_Tag in ('red', 'blue', 'amber', 'white', 'green')]", "contacts [_Tag = 'blue']",
                           "events [start(_Time_Range) >= {d '2031-03-10'}]", "contacts [_Diary = 'secret']"}) {
    found += std::string(text) + ": " + Found(lid, text) + "\n";
  }
  return found;
}

std::string OwnQueried() { return Queried(CZulServer::GetLocalLID()); }

bool IsCopied(LID lid, DID did) { return Server(lid).GetObjectDIDs(Scope::NoScope).contains(did); }

bool CachedAtStart(LID lid, DID did) { return Server(lid).ObjectsValid() && IsCopied(lid, did); }

TEST_F(Sync, TheCopyFollowsItsOwnerKeepsItsOwnValuesAndOutlivesTheOwnersAbsence) {
  const Harbour harbour = m_B.InClient(MakeHarbour);
  const LID b = Copied();
  const std::string first = m_B.InClient(OwnSnapshot);
  ASSERT_NE(first.find("\"Harbour plan\""), std::string::npos);
  EXPECT_EQ(m_A.InClient(Snapshot, b), first);

  m_A.InClient(MarkAsOurs, b, harbour.ben);
  m_B.InClient(ChangeHarbour, harbour);
  Run(b);
  const std::string second = m_B.InClient(OwnSnapshot);
  ASSERT_NE(second, first);
  EXPECT_EQ(m_A.InClient(Snapshot, b), second);
  EXPECT_EQ(m_A.InClient(OursOn, b, harbour.ben), "ours");
  EXPECT_EQ(m_A.Query("select count(*) from ZULValues where StringValue = 'secret'"), Rows{"0"});
  const std::string owners = m_B.InClient(OwnQueried);
  ASSERT_NE(owners.find(Format("[_Diary = 'secret']: %u", harbour.ann)), std::string::npos) << owners;
  const std::string ours = m_A.InClient(Queried, b);
  EXPECT_EQ(ours, owners.substr(0, owners.find("contacts [_Diary")) + "contacts [_Diary = 'secret']: \n")
      << "private values never arrive";

  m_B.Stop();
  m_A.Stop();
  m_A.Start();
  EXPECT_TRUE(m_A.InClient(CachedAtStart, b, harbour.ann)) << "before any client asks";
  EXPECT_EQ(m_A.InClient(Snapshot, b), second);
  EXPECT_EQ(m_A.InClient(OursOn, b, harbour.ben), "ours");
  EXPECT_EQ(m_A.InClient(Queried, b), ours);
}

void RetagNow(DID did, std::string tag) {
  const AsAdministrator administrator;
  const LID here = CZulServer::GetLocalLID();
  CZulObject::FindObject(here, did, /*mustExist=*/true).ReplaceKeyword(Text(here, "Tag", tag.c_str()));
}

void Retag(DID did, std::string tag) {
  NextSecond();
  RetagNow(did, std::move(tag));
}

/// Made by the system user, so that nobody owns it.
DID ContactOfNobody() {
  const CZulSystemUserScope systemUser;
  return CZulContact(CZulServer::LocalServer, CZulACL::NoACL).GetDataID();
}

void DeleteAsSystemUser(DID did) {
  const CZulSystemUserScope systemUser;
  CZulObject::FindObject(CZulServer::GetLocalLID(), did, /*mustExist=*/true).Delete();
}

TEST_F(Sync, ACopyThatNobodyOwnsIsCachedAtStartAndGoesOnceItsOwnerDeletesIt) {
  const DID orphan = m_B.InClient(ContactOfNobody);
  const LID b = Copied();
  m_A.InClient(Flush, b);
  const std::string row = "select count(*) from ZULObjects where OID_DID = " + std::to_string(orphan);
  ASSERT_EQ(m_A.Query(row), Rows{"1"});

  m_A.Stop();
  m_A.Start();
  EXPECT_TRUE(m_A.InClient(CachedAtStart, b, orphan)) << "the next run lists it";
  m_B.InClient(DeleteAsSystemUser, orphan);
  Run(b);
  m_A.InClient(Flush, b);
  EXPECT_EQ(m_A.Query(row), Rows{"0"});
}

void SynchroniseKeeping(LID lid) { Server(lid).CacheRemoteObjects(/*keepMissing=*/true); }

TEST_F(Sync, WhetherACopyThatItsOwnerLacksStaysIsTheRequestersChoice) {
  m_B.InClient(MakeTypes);
  const DID contact = m_B.InClient(ContactTagged, std::string("red"));
  const LID b = Copied();
  m_B.InClient(DeleteAsSystemUser, contact);
  m_A.InClient(SynchroniseKeeping, b);
  EXPECT_TRUE(m_A.InClient(IsCopied, b, contact));
  Run(b);
  EXPECT_FALSE(m_A.InClient(IsCopied, b, contact));
}

/// On A: the data of the copies is dropped, as a refresh that failed halfway leaves it.
void CollapseCopies(LID lid, std::vector<DID> dids) {
  const CZulSystemUserScope systemUser;
  for (const DID did : dids) CZulOID::FindOID(lid, did, /*mustExist=*/true).Collapse();
}

std::string Tag(LID lid, DID did) {
  const CZulSystemUserScope systemUser;
  const CZulObject object = CZulObject::FindObject(lid, did, /*mustExist=*/true);
  return CZulStringKeyword(object.GetFirstKeyword(Text(lid, "Tag", ""))).GetValue().ToUtf8();
}

// Neither is verified with the owner, which has just deleted the one; the other has our values from our database.
TEST_F(Sync, ACopyWhoseDataIsNotLoadedGoesWithItsObjectOrKeepsOurValuesThroughItsChange) {
  m_B.InClient(MakeTypes);
  const DID gone = m_B.InClient(ContactTagged, std::string("red"));
  const DID changed = m_B.InClient(ContactTagged, std::string("blue"));
  const LID b = Copied();
  m_A.InClient(MarkAsOurs, b, changed);
  m_A.InClient(CollapseCopies, b, std::vector<DID>{gone, changed});
  m_B.InClient(DeleteAsSystemUser, gone);
  m_B.InClient(Retag, changed, std::string("amber"));
  Run(b);
  m_A.InClient(Flush, b);
  EXPECT_FALSE(m_A.InClient(IsCopied, b, gone));
  EXPECT_EQ(m_A.Query("select count(*) from ZULObjects where OID_DID = " + std::to_string(gone)), Rows{"0"});
  EXPECT_EQ(m_A.InClient(Tag, b, changed), "amber");
  EXPECT_EQ(m_A.InClient(OursOn, b, changed), "ours");
}

// Stamps count whole seconds, so a copy taken in the second of its stamp would never see a change made later in it.
TEST_F(Sync, AChangeInTheSecondInWhichTheCopyWasTakenReachesTheCopy) {
  m_B.InClient(MakeTypes);
  const LID b = Copying();
  m_B.InClient(NextSecond);
  const DID contact = m_B.InClient(ContactTagged, std::string("red"));
  Run(b);
  m_B.InClient(RetagNow, contact, std::string("blue"));
  Run(b);
  EXPECT_EQ(m_A.InClient(Tag, b, contact), "blue");
}

/// The same for a copy that was fetched from the owner when it was first read here, before any run.
TEST_F(Sync, AChangeInTheSecondInWhichTheCopyWasFetchedReachesTheCopy) {
  m_B.InClient(MakeTypes);
  const LID b = Copying();
  m_B.InClient(NextSecond);
  const DID contact = m_B.InClient(ContactTagged, std::string("red"));
  ASSERT_EQ(m_A.InClient(Tag, b, contact), "red");
  m_B.InClient(RetagNow, contact, std::string("blue"));
  Run(b);
  EXPECT_EQ(m_A.InClient(Tag, b, contact), "blue");
}

void NoteConflict(LID lid, DID did) {
  const CZulSystemUserScope systemUser;
  CZulConflictTable::NoteConflict(CZulObject::FindObject(lid, did, /*mustExist=*/true));
}

/// The tag of the copy here, and whether it is in conflict.
std::string TagAndConflict(LID lid, DID did) {
  const CZulSystemUserScope systemUser;
  const CZulObject object = CZulObject::FindObject(lid, did, /*mustExist=*/true);
  const CZulKeyword tag = object.GetFirstKeyword(Text(lid, "Tag", ""));
  return CZulStringKeyword(tag).GetValue().ToUtf8() + (CZulConflictTable::HasConflict(lid, did) ? " in conflict" : "");
}

TEST_F(Sync, AnObjectInConflictHereIsNeitherReplacedNorDropped) {
  const Harbour harbour = m_B.InClient(MakeHarbour);
  const LID b = Copied();
  m_A.InClient(NoteConflict, b, harbour.ann);
  m_B.InClient(Retag, harbour.ann, std::string("violet"));
  Run(b);
  EXPECT_EQ(m_A.InClient(TagAndConflict, b, harbour.ann), "red in conflict");
  EXPECT_EQ(m_A.InClient(TagAndConflict, b, harbour.ben), "blue");
}

void AskForARound(LID lid) {
  const CZulSystemUserScope systemUser;
  Server(lid).UpdateNow();
}

TEST_F(Sync, TheServerProgramMakesARunWhenAsked) {
  m_B.InClient(MakeHarbour);
  const LID b = Copying();
  const std::string owners = m_B.InClient(OwnSnapshot);
  m_A.InClient(AskForARound, b);
  WaitUntil([&] { return m_A.InClient(Snapshot, b) == owners; });
}

void ShowWhatIsSent() {
  const CZulSystemUserScope systemUser;
  CZulRegistry::Set(CZulRegistry::MessageDisplayLevel, 11);
}

/// What the owner said that it sent, and the rows of the copy.
struct Traffic {
  std::string sent;
  Rows copy;
};

Traffic RunAndWatch(const PeerServer& owner, PeerServer& copier) {
  const size_t before = owner.Log().size();
  copier.InClient(Synchronise, owner.Lid());
  copier.InClient(Flush, owner.Lid());
  Traffic traffic;
  const std::string log = owner.Log().substr(before);
  for (size_t start = 0, end = 0; start < log.size(); start = end + 1) {
    end = std::min(log.find('\n', start), log.size());
    const std::string line = log.substr(start, end - start);
    if (line.find("yncing") != std::string::npos) traffic.sent += line.substr(line.find(' ') + 1) + "\n";
  }
  traffic.copy = copier.Query("select OID_DID, xTimestamp from ZULObjects order by OID_DID");
  for (const std::string& row :
       copier.Query("select Record_DID, Column_DID, SequenceNumber from ZULValues order by 1, 2, 3")) {
    traffic.copy.push_back(row);
  }
  return traffic;
}

TEST_F(Sync, ARunWithNothingChangedSendsNothingAndWritesNothing) {
  const Harbour harbour = m_B.InClient(MakeHarbour);
  m_B.InClient(ShowWhatIsSent);
  const LID b = Copying();
  const Traffic first = RunAndWatch(m_B, m_A);
  EXPECT_NE(first.sent.find(Format("Syncing new object: Contact    %u %u.", b, harbour.ann)), std::string::npos)
      << first.sent;
  const Traffic idle = RunAndWatch(m_B, m_A);
  EXPECT_EQ(idle.copy, first.copy);
  EXPECT_EQ(idle.sent.find("Syncing new"), std::string::npos) << idle.sent;
  EXPECT_EQ(idle.sent.find("Syncing modified"), std::string::npos) << idle.sent;
  EXPECT_NE(idle.sent.find(Format("Not syncing object: Contact    %u %u.", b, harbour.ann)), std::string::npos)
      << idle.sent;
  EXPECT_NE(idle.sent.find(Format("Not syncing object: Event      %u", b)), std::string::npos) << idle.sent;
}

/// On A: B's tags decide what is copied. A has read two untagged contacts of B's, and marked one as its own.
void ChooseByTag(LID lid, DID plain, DID marked) {
  {
    const CZulSystemUserScope systemUser;
    Server(lid).AddQueryType(TypeNamed(lid, "Tag"), /*updateNow=*/false);
    CZulObject::FindObject(lid, plain, /*mustExist=*/true).GetACL();
  }
  MarkAsOurs(lid, marked);
}

DID UntaggedContact() {
  const AsAdministrator administrator;
  return CZulContact(CZulServer::LocalServer, CZulACL::NoACL).GetDataID();
}

TEST_F(Sync, WithoutEverythingOnlyWhatAQueryTypeOrAValueOfOursNamesIsCopied) {
  m_B.InClient(MakeTypes);
  const DID tagged = m_B.InClient(ContactTagged, std::string("red"));
  const DID plain = m_B.InClient(UntaggedContact);
  const DID marked = m_B.InClient(UntaggedContact);
  const LID b = m_A.InClient(Introduce, m_B.Port());
  m_A.InClient(ChooseByTag, b, plain, marked);
  ASSERT_TRUE(m_A.InClient(IsCopied, b, plain));
  Run(b);
  EXPECT_TRUE(m_A.InClient(IsCopied, b, tagged));
  EXPECT_TRUE(m_A.InClient(IsCopied, b, marked));
  EXPECT_FALSE(m_A.InClient(IsCopied, b, plain));
  m_A.InClient(Flush, b);
  EXPECT_EQ(m_A.Query("select count(*) from ZULObjects where OID_DID = " + std::to_string(plain)), Rows{"0"});
  EXPECT_EQ(m_A.InClient(OursOn, b, marked), "ours");
}

void ClearQueryTypes(LID lid) {
  const CZulSystemUserScope systemUser;
  Server(lid).ClearQueryTypes();
}

TEST_F(Sync, CopiesThatClearingTheQueryTypesDroppedComeBackWithTheNextRunOfEverything) {
  const Harbour harbour = m_B.InClient(MakeHarbour);
  const LID b = Copied();
  const std::string owners = m_B.InClient(OwnSnapshot);
  ASSERT_EQ(m_A.InClient(Snapshot, b), owners);
  m_A.InClient(ClearQueryTypes, b);
  m_A.InClient(Flush, b);
  EXPECT_EQ(m_A.Query("select count(*) from ZULObjects where OID_LID = " + std::to_string(b)), Rows{"0"});
  EXPECT_FALSE(m_A.InClient(IsCopied, b, harbour.ann));

  m_A.InClient(SyncEverything, b);
  Run(b);
  EXPECT_EQ(m_A.InClient(Snapshot, b), owners);
  m_A.InClient(Flush, b);
  EXPECT_EQ(m_A.Query("select count(*) from ZULObjects where OID_DID = " + std::to_string(harbour.ann)), Rows{"1"});
}

std::string Describe(LID lid, DID spec, std::string description) {
  const CZulSystemUserScope systemUser;
  CZulEventRepeatSpec(lid, spec).SetDescription(description.c_str());
  return Journal::PathFor(JournalKind::Log, lid);
}

bool GoOnLine(LID lid) { return Server(lid).AttemptToGoOnline(); }

TEST_F(Sync, AChangeToASeriesWhileItsOwnerIsDownArrivesOnce) {
  const Harbour harbour = m_B.InClient(MakeHarbour);
  const LID b = Copied();
  m_A.InClient(NextSecond);
  m_B.Stop();
  const std::string log = m_A.InClient(Describe, b, harbour.spec, std::string("Shifted"));
  EXPECT_GT(std::filesystem::file_size(log), kEmptyLogBytes);
  m_B.Start();
  EXPECT_TRUE(m_A.InClient(GoOnLine, b));
  EXPECT_EQ(std::filesystem::file_size(log), kEmptyLogBytes);
  const std::string owners = m_B.InClient(OwnSnapshot);
  EXPECT_NE(owners.find(Format("series %u at", harbour.spec)), std::string::npos);
  EXPECT_NE(owners.find("\"Shifted\""), std::string::npos) << owners;
  EXPECT_EQ(m_A.InClient(Snapshot, b), owners);
}

/// More than two blocks of a transfer, different for each `seed`.
std::string Pages(char seed) {
  std::string bytes(70000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i + seed) % 251);
  return bytes;
}

void FillReport(const CZulFileBlob& report, char seed) {
  const std::string source = ScratchPath(Format("pages %c", seed));
  ReplaceFile(source, Pages(seed));
  report.GetDataFromFile(CZulString(source), "Report");
}

/// On B.
DID MakeReport(char seed) {
  const AsAdministrator administrator;
  const CZulFileBlob report(CZulServer::LocalServer, CZulACL::NoACL);
  FillReport(report, seed);
  return report.GetDataID();
}

/// With a resource fork, which only its command writes.
void RewriteReport(DID did, char seed) {
  NextSecond();
  const AsAdministrator administrator;
  const CZulFileBlob report(CZulOID::FindOID(CZulServer::GetLocalLID(), did, Scope::FileBlob, /*mustExist=*/true));
  FillReport(report, seed);
  const std::string fork = MakeTempFileName();
  ReplaceFile(fork, Pages(seed).substr(0, 40000));
  FileSaveFields fields;
  fields.lid = report.GetLocationID();
  fields.did = did;
  fields.tempFileName = CZulString(fork);
  fields.fileName = "Report";
  CZulFileBlobResourceForkSaveCmd(fields, CZulLogEntry()).Send(report.GetLocationID());
}

std::string ReadFork(LID lid, DID did) {
  const CZulSystemUserScope systemUser;
  CZulFileBlobResourceForkFetchCmd fetch(CZulFileBlob(CZulOID::FindOID(lid, did, Scope::FileBlob, /*mustExist=*/true)));
  fetch.Send(lid);
  const std::string fork = fetch->GetTempFileName().ToUtf8();
  if (fork.empty()) return "none";
  const std::string bytes = ReadFile(fork).value_or("");
  RemoveFile(fork);
  return bytes;
}

/// The contents of the copy as a reader gets them, or the code of the failure.
std::string ReadReport(LID lid, DID did) {
  const CZulSystemUserScope systemUser;
  const CZulFileBlob report(CZulOID::FindOID(lid, did, Scope::FileBlob, /*mustExist=*/true));
  const std::string target = ScratchPath("read");
  const std::optional<Error> error = ErrorOf([&] { report.SaveDataToFile(CZulString(target)); });
  if (error) return Format("failed with %d", static_cast<int>(*error));
  return ReadFile(target).value_or("");
}

bool NoTransferFiles() {
  WaitUntil([] { return ListDirectory(Instance::TransferDirectory()).empty(); });
  return ListDirectory(Instance::TransferDirectory()).empty();
}

TEST_F(Sync, TheContentsOfAFileBlobAreCopiedAndReadWhileItsOwnerIsDown) {
  const DID report = m_B.InClient(MakeReport, 'a');
  const LID b = Copied();
  m_B.InClient(RewriteReport, report, 'b');
  Run(b);
  EXPECT_TRUE(m_A.InClient(NoTransferFiles));
  EXPECT_TRUE(m_B.InClient(NoTransferFiles));

  m_B.Stop();
  const std::string read = m_A.InClient(ReadReport, b, report);
  EXPECT_TRUE(read == Pages('b')) << read.substr(0, 20) << " of " << read.size() << " bytes";
  const std::string fork = m_A.InClient(ReadFork, b, report);
  EXPECT_TRUE(fork == Pages('b').substr(0, 40000)) << fork.substr(0, 20) << " of " << fork.size() << " bytes";
  EXPECT_TRUE(m_A.InClient(NoTransferFiles));
}

int SynchroniseFailure(LID lid) {
  const std::optional<Error> error = ErrorOf([&] { Synchronise(lid); });
  return error ? static_cast<int>(*error) : 0;
}

/// On B: a contact without values, and a note, so that a reply about them names no type.
DID MakePlainThings() {
  const DID contact = UntaggedContact();
  const AsAdministrator administrator;
  CZulMemoryBlob(CZulServer::LocalServer, CZulACL::NoACL).SetData("Note", 4);
  return contact;
}

TEST_F(Sync, AReplyThatNamesThingsOfAnotherServerIsRefusedWhole) {
  const DID contact = m_B.InClient(MakePlainThings);
  ForgingRelay relay(m_B.Port());
  const LID b = Copying(relay.Port());
  const auto rows = [&] {
    return m_A.Query("select OID_LID, OID_DID from ZULObjects union all select Blob_LID, Blob_DID from ZULBlobs");
  };
  const Rows before = rows();
  // B passes things off as ours.
  relay.Forge("CZulRemoteQueryCmdRep", b, m_A.Lid());
  EXPECT_EQ(m_A.InClient(SynchroniseFailure, b), static_cast<int>(Error::InvalidServer));
  m_A.InClient(Flush, b);
  EXPECT_EQ(rows(), before);
  EXPECT_FALSE(m_A.InClient(IsCopied, b, contact));

  relay.StopForging();
  EXPECT_EQ(m_A.InClient(SynchroniseFailure, b), 0);
  EXPECT_TRUE(m_A.InClient(IsCopied, b, contact));
}

/// On B.
DID MeetingTagged(std::string tag) {
  const AsAdministrator administrator;
  const LID here = CZulServer::GetLocalLID();
  const CZulEvent meeting(CZulEvent::Meeting, CZulServer::LocalServer, CZulACL::NoACL);
  meeting.SetDateTime(Between("2031-03-04 09:00", "2031-03-04 10:00"));
  meeting.ReplaceKeyword(Text(here, "Tag", tag.c_str()));
  return meeting.GetDataID();
}

std::string KindAndTag(LID lid, DID did) {
  const CZulSystemUserScope systemUser;
  const CZulOID copy = CZulOID::FindOID(lid, did, /*mustExist=*/true);
  return (copy.GetScope() == Scope::Contact ? "contact " : "other ") + Tag(lid, did);
}

TEST_F(Sync, AReplyThatBringsAnotherKindOfObjectUnderACopysDIDIsRefusedWhole) {
  m_B.InClient(MakeTypes);
  const DID contact = m_B.InClient(ContactTagged, std::string("red"));
  const DID meeting = m_B.InClient(MeetingTagged, std::string("blue"));
  ForgingRelay relay(m_B.Port());
  const LID b = Copying(relay.Port());
  Run(b);
  m_B.InClient(Retag, meeting, std::string("violet"));
  // B sends its changed meeting as the contact.
  const auto numbers = [b](DID did) { return Little(b) + Little(did) + Little(did); };
  relay.Forge("CZulRemoteQueryCmdRep", numbers(meeting), numbers(contact));
  EXPECT_EQ(m_A.InClient(SynchroniseFailure, b), static_cast<int>(Error::StreamRead));
  EXPECT_EQ(m_A.InClient(KindAndTag, b, contact), "contact red");

  relay.StopForging();
  EXPECT_EQ(m_A.InClient(SynchroniseFailure, b), 0);
  EXPECT_EQ(m_A.InClient(KindAndTag, b, meeting), "other violet");
}

/// On A: a contact of A's own.
DID OwnContact() {
  const AsAdministrator administrator;
  return CZulContact(CZulServer::LocalServer, CZulACL::NoACL).GetDataID();
}

/// On A: the copy of B's meeting books A's contact, while B is away.
int BookHere(LID lid, DID meeting, DID contact) {
  const AsAdministrator administrator;
  const std::optional<Error> error = ErrorOf([&] {
    const CZulEvent event(CZulObject::FindObject(lid, meeting, /*mustExist=*/true));
    event.Book(CZulContact(CZulObject::FindObject(CZulServer::GetLocalLID(), contact, /*mustExist=*/true)),
               /*required=*/true, CZulInvitation::Invite, /*repeat=*/false);
  });
  return error ? static_cast<int>(*error) : 0;
}

/// The DIDs of the events that block the contact's time.
std::string BlockedBy(DID contact) {
  const CZulSystemUserScope systemUser;
  const CZulContact own(CZulObject::FindObject(CZulServer::GetLocalLID(), contact, /*mustExist=*/true));
  std::string dids;
  for (const CZulEvent& event : own.GetTimeBlockEvents()) dids += std::to_string(event.GetDataID()) + " ";
  return dids;
}

/// On B: the DIDs of the meeting's required invitees, as its rows hold them: B need not know their server.
Rows InviteesOf(PeerServer& owner, DID meeting) {
  owner.InClient([] { Flush(CZulServer::GetLocalLID()); });
  return owner.Query(
      "select IDValue_DID from ZULValues v join ZULTypes t on t.OID_LID = v.Column_LID and t.OID_DID = v.Column_DID "
      "where t.Name = '_Required_Invitee' and Record_DID = " +
      std::to_string(meeting));
}

/// On a server whose copy of B's contact is changed while B is away.
void RetagCopy(LID lid, DID did, std::string tag) {
  const AsAdministrator administrator;
  CZulObject::FindObject(lid, did, /*mustExist=*/true).ReplaceKeyword(Text(lid, "Tag", tag.c_str()));
}

/// The second that begins `ahead` seconds from now, by which clients that start now are ready.
std::string SecondAhead(int ahead) { return TimeText(CZulDateTime() + CZulDateTimeSpan(0, 0, 0, 0, 0, 0, ahead)); }

/// In the second `second`, the copy of `did` has only `tag`. Returns the second in which that was done.
std::string RetagCopyIn(std::string second, LID lid, DID did, std::string tag) {
  const AsAdministrator administrator;
  const CZulObject copy = CZulObject::FindObject(lid, did, /*mustExist=*/true);
  WaitUntil([&] { return TimeText(CZulDateTime()) >= second; });
  copy.ReplaceKeyword(Text(lid, "Tag", tag.c_str()));
  return TimeText(CZulDateTime());
}

/// In the second `second`, the copy of `did` gets `tag` too.
std::string TagCopyTooIn(std::string second, LID lid, DID did, std::string tag) {
  const AsAdministrator administrator;
  const CZulObject copy = CZulObject::FindObject(lid, did, /*mustExist=*/true);
  WaitUntil([&] { return TimeText(CZulDateTime()) >= second; });
  copy.AddKeyword(Text(lid, "Tag", tag.c_str()));
  return TimeText(CZulDateTime());
}

std::string Tags(LID lid, DID did) {
  const CZulSystemUserScope systemUser;
  std::vector<std::string> tags;
  for (const CZulKeyword& tag :
       CZulObject::FindObject(lid, did, /*mustExist=*/true).GetKeywords(Text(lid, "Tag", ""))) {
    tags.push_back(CZulStringKeyword(tag).GetValue().ToUtf8());
  }
  std::ranges::sort(tags);
  std::string text;
  for (const std::string& tag : tags) text += tag + " ";
  return text;
}

std::string OwnTags(DID did) { return Tags(CZulServer::GetLocalLID(), did); }

// Each change reaches the owner with the time at which it was made; if the owner stamped it with that time, the two
// changes of one second would leave a copy taken between them with the final stamp.
TEST_F(Sync, ChangesLoggedOnTwoServersInOneSecondReachBothCopies) {
  m_B.InClient(MakeTypes);
  const DID contact = m_B.InClient(ContactTagged, std::string("red"));
  const LID b = Copied();
  ASSERT_EQ(m_C.InClient(Introduce, m_B.Port()), b);
  m_C.InClient(SyncEverything, b);
  m_C.InClient(Synchronise, b);
  m_B.Stop();
  // Both clients are ready before that second comes, however long they take to start.
  const std::string second = SecondAhead(3);
  auto amber = m_A.SpawnClient(RetagCopyIn, second, b, contact, std::string("amber"));
  auto green = m_C.SpawnClient(TagCopyTooIn, second, b, contact, std::string("green"));
  ASSERT_EQ(amber.Wait(), second) << "the machine was too slow to make the change within the second";
  ASSERT_EQ(green.Wait(), second) << "the machine was too slow to make the change within the second";
  m_B.Start();
  EXPECT_TRUE(m_A.InClient(GoOnLine, b));
  EXPECT_TRUE(m_C.InClient(GoOnLine, b));
  const std::string owners = m_B.InClient(OwnTags, contact);
  ASSERT_EQ(owners, "amber green ");
  Run(b);
  EXPECT_EQ(m_A.InClient(Tags, b, contact), owners);
  EXPECT_EQ(m_C.InClient(Tags, b, contact), owners);
}

/// On A: a meeting of A's own blocks the time of B's contact.
void BlockWithOwnMeeting(LID lid, DID contact) {
  const AsAdministrator administrator;
  const CZulEvent meeting(CZulEvent::Meeting, CZulServer::LocalServer, CZulACL::NoACL);
  meeting.SetDateTime(Between("2031-03-05 09:00", "2031-03-05 10:00"));
  CZulBlockable(CZulObject::FindObject(lid, contact, /*mustExist=*/true)).BlockTime(meeting);
}

// The copy takes the block as its owner answers it, but not the owner's stamp, which would hide what it missed.
TEST_F(Sync, ACopyThatMissedAChangeAndThenBlocksTimeTakesTheChangeWithTheNextRun) {
  m_B.InClient(MakeTypes);
  const DID contact = m_B.InClient(ContactTagged, std::string("red"));
  const LID b = Copied();
  m_B.InClient(Retag, contact, std::string("amber"));
  m_A.InClient(NextSecond);
  m_A.InClient(BlockWithOwnMeeting, b, contact);
  Run(b);
  EXPECT_EQ(m_A.InClient(Tag, b, contact), "amber");
}

// The booking changes the event on its owner and the invitee here. What the owner refuses at once blocks nothing; what
// it takes later, from the log, was blocked here already.
TEST_F(Sync, ABookingOnAnOlderCopyOfTheEventBlocksTheInviteesTimeOnlyIfTheOwnerTakesIt) {
  m_B.InClient(MakeTypes);
  const DID meeting = m_B.InClient(MeetingTagged, std::string("blue"));
  const LID b = Copied();
  const DID contact = m_A.InClient(OwnContact);
  m_B.InClient(Retag, meeting, std::string("violet"));
  EXPECT_EQ(m_A.InClient(BookHere, b, meeting, contact), static_cast<int>(Error::Conflict));
  EXPECT_EQ(m_A.InClient(BlockedBy, contact), "");
  EXPECT_EQ(InviteesOf(m_B, meeting), Rows{});

  m_B.InClient(Retag, meeting, std::string("amber"));
  // Else the copy here is older than the owner's event whenever the two tags fall in different seconds, and the logged
  // booking becomes a conflict.
  Run(b);
  m_B.Stop();
  ASSERT_EQ(m_A.InClient(BookHere, b, meeting, contact), 0);
  m_B.Start();
  EXPECT_TRUE(m_A.InClient(GoOnLine, b));
  EXPECT_EQ(InviteesOf(m_B, meeting), Rows{std::to_string(contact)});
  EXPECT_EQ(m_A.InClient(BlockedBy, contact), std::to_string(meeting) + " ");
}

/// The stamp of the object as this server holds it, `earlier` seconds before.
std::string StampHere(LID lid, DID did, int earlier) {
  const CZulSystemUserScope systemUser;
  const CZulObject object = CZulObject::FindObject(lid, did, /*mustExist=*/true);
  return TimeText(object.GetLastModified(/*fetch=*/false) - CZulDateTimeSpan(0, 0, 0, 0, 0, 0, earlier));
}

std::string OwnStamp(DID did, int earlier) { return StampHere(CZulServer::GetLocalLID(), did, earlier); }

/// Whether the copy here is in conflict.
bool InConflict(LID lid, DID did) {
  const CZulSystemUserScope systemUser;
  return CZulConflictTable::HasConflict(lid, did);
}

/// On B, as a second begins: a meeting or a contact tagged red, whose DID then stands in the file `handOver`.
DID MadeAndHandedOver(bool meeting, std::string handOver) {
  NextSecond();
  const DID did = meeting ? MeetingTagged("red") : ContactTagged("red");
  ReplaceFile(handOver, std::to_string(did));
  return did;
}

/// On A: the tag of the thing of B's that the file `handOver` names, read as soon as the file is there.
std::string TagOnceHandedOver(LID b, std::string handOver) {
  std::optional<std::string> did;
  WaitUntil([&] { return (did = ReadFile(handOver)).has_value(); });
  return Tag(b, static_cast<DID>(std::stoul(*did)));
}

// A's client is ready before B makes the thing, so that A reads it as soon as it is there, however long a client
// takes to start.
DID Sync::FetchedInItsSecond(LID b, bool meeting) {
  for (int attempt = 1;; ++attempt) {
    static int handedOver = 0;
    const std::string handOver = ScratchPath("made " + std::to_string(++handedOver));
    auto tagging = m_A.SpawnClient(TagOnceHandedOver, b, handOver);
    const DID did = m_B.InClient(MadeAndHandedOver, meeting, handOver);
    EXPECT_EQ(tagging.Wait(), "red");
    const std::string copy = m_A.InClient(StampHere, b, did, 0);
    if (copy == m_B.InClient(OwnStamp, did, 1)) return did;
    // A copy with the owner's own stamp was fetched once that second had passed.
    if (copy != m_B.InClient(OwnStamp, did, 0) || attempt == 3) {
      ADD_FAILURE() << "the copy of " << did << " is stamped " << copy;
      return did;
    }
  }
}

/// On A: B is on line again and A's log for it is replayed, without the runs around the replay that going on line
/// makes, so that what B does next meets the copy as the replay left it.
void ReplayAlone(LID lid) {
  const CZulSystemUserScope systemUser;
  const CZulServer server = Server(lid);
  server.Ping();
  CZulServerSetOffLineCmd(server, /*offLine=*/false).Send(lid);
  server.TimeOutOldConnections(0);
  server.Replay();
}

// A's copy is stamped a second before B's object, so B finds A's change stale, takes it all the same, and A fetches its
// copy again, most likely in the second in which B stamped the change. Only the conflict time decides about a conflict.
TEST_F(Sync, AChangeThroughACopyFetchedInTheSecondOfItsStampIsNoConflictAndTheOwnersNextChangeFollows) {
  m_B.InClient(MakeTypes);
  const LID b = Copying();
  enum class Way { Straight, LoggedUntilOnLine, LoggedAndReplayedAlone };
  struct Change {
    const char* what;
    bool booking;
    Way way;
  };
  const Change changes[] = {
      {"a tag, sent straight", false, Way::Straight},
      {"a tag, logged while the owner is down", false, Way::LoggedUntilOnLine},
      {"a tag, logged and replayed without a run", false, Way::LoggedAndReplayedAlone},
      {"a booking, sent straight", true, Way::Straight},
      {"a booking, logged while the owner is down", true, Way::LoggedUntilOnLine},
      {"a booking, logged and replayed without a run", true, Way::LoggedAndReplayedAlone},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    const DID did = FetchedInItsSecond(b, change.booking);
    const DID contact = m_A.InClient(OwnContact);
    if (change.way != Way::Straight) m_B.Stop();
    if (change.booking) {
      EXPECT_EQ(m_A.InClient(BookHere, b, did, contact), 0);
    } else {
      m_A.InClient(RetagCopy, b, did, std::string("amber"));
    }
    if (change.way != Way::Straight) m_B.Start();
    if (change.way == Way::LoggedUntilOnLine) {
      EXPECT_TRUE(m_A.InClient(GoOnLine, b));
    }
    if (change.way == Way::LoggedAndReplayedAlone) m_A.InClient(ReplayAlone, b);
    if (change.booking) {
      EXPECT_EQ(InviteesOf(m_B, did), Rows{std::to_string(contact)});
      EXPECT_EQ(m_A.InClient(BlockedBy, contact), std::to_string(did) + " ");
    } else {
      EXPECT_EQ(m_B.InClient(OwnTags, did), "amber ");
    }
    EXPECT_FALSE(m_A.InClient(InConflict, b, did));
    m_B.InClient(RetagNow, did, std::string("violet"));
    Run(b);
    EXPECT_EQ(m_A.InClient(TagAndConflict, b, did), "violet");
  }
}

/// On B: retags the contact over and over until `stop` exists, and then once more.
void RetagUntil(DID did, std::string stop) {
  for (int count = 0; !std::filesystem::exists(stop); ++count) RetagNow(did, "busy " + std::to_string(count));
  RetagNow(did, "last");
}

// Contacts that change all the time are still sent in the second of their stamps by the run's last answer.
TEST_F(Sync, AChangeInTheSecondOfTheRunsLastAnswerReachesTheCopy) {
  m_B.InClient(MakeTypes);
  const DID contacts[] = {m_B.InClient(ContactTagged, std::string("red")),
                          m_B.InClient(ContactTagged, std::string("blue")),
                          m_B.InClient(ContactTagged, std::string("green"))};
  const LID b = Copied();
  const std::string stop = ScratchPath("stop");
  auto first = m_B.SpawnClient(RetagUntil, contacts[0], stop);
  auto second = m_B.SpawnClient(RetagUntil, contacts[1], stop);
  auto third = m_B.SpawnClient(RetagUntil, contacts[2], stop);
  Run(b);
  ReplaceFile(stop, "");
  first.Wait();
  second.Wait();
  third.Wait();
  Run(b);
  for (const DID contact : contacts) EXPECT_EQ(m_A.InClient(Tag, b, contact), "last") << contact;
}

std::string DIDList(std::initializer_list<uint32_t> dids) {
  std::string bytes = Token("CZulListRep_unsigned long") + Little(static_cast<uint32_t>(dids.size()));
  for (const uint32_t did : dids) bytes += Little(did);
  return bytes;
}

std::string NoTimes() { return Token("CZulListRep_CZulDateTime") + Little(0); }

TEST_F(Sync, AnOwnerRefusesTimeListsShorterThanTheirDIDListsAndAskersWhoNameNobody) {
  constexpr uint32_t kStreamRead = 87;
  constexpr uint32_t kInvalidUser = 50;
  const Harbour harbour = m_B.InClient(MakeHarbour);
  const std::string held = DIDList({harbour.ann});
  const std::string none = DIDList({});
  const std::string whole = none + NoTimes() + none + NoTimes() + none + NoTimes();
  struct Short {
    const char* what;
    std::string lists;
    bool systemUser;
    uint32_t failure;
  };
  const Short cases[] = {
      {"none, which is whole", whole, true, 0},
      {"objects", held + NoTimes() + none + NoTimes() + none + NoTimes(), true, kStreamRead},
      {"series", none + NoTimes() + DIDList({harbour.spec}) + NoTimes() + none + NoTimes(), true, kStreamRead},
      {"blobs", none + NoTimes() + none + NoTimes() + DIDList({harbour.plan}) + NoTimes(), true, kStreamRead},
      {"whole, from nobody", whole, false, kInvalidUser},
  };
  constexpr std::string_view kClass = "CZulRemoteQueryCmdRep";
  for (const Short& request : cases) {
    SCOPED_TRACE(request.what);
    const RawPeer peer(m_B.Port());
    // Everything, and nothing excluded.
    const std::string fields = std::string(1, '\1') + none + request.lists;
    peer.Send(Request(kClass, RequestBlock(kClass, fields, request.systemUser)));
    const std::optional<RawReply> reply = peer.Answer();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->failure, request.failure);
  }
}

}  // namespace
}  // namespace zul::test
