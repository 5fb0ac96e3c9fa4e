#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <zul/calendar/CZulEvent.h>
#include <zul/calendar/CZulEventList.h>
#include <zul/calendar/CZulEventRepeatSpec.h>
#include <zul/calendar/CZulInvitation.h>
#include <zul/calendar/CZulSimpleEventRepeatSpec.h>
#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulContact.h>
#include <zul/servers/CZulServer.h>
#include <zul/servers/CZulTCPIPServer.h>
#include <zul/types/Keywords.h>

#include "calendar/EventRepeatSpecRep.h"
#include "calendar/RepeatLogEntries.h"
#include "commands/repeat/RepeatCommands.h"
#include "commands/repeat/RepeatSetterCommands.h"
#include "servers/Journal.h"
#include "servers/SessionStore.h"
#include "support/Dates.h"
#include "support/PeerServers.h"
#include "support/Wait.h"

namespace zul::test {
namespace {

using RemoteRepeats = PeerServerTest;

/// A list specification of the server `lid`, with a description. Its record is made once it has its DID.
DID StoreOn(LID lid) {
  const CZulSystemUserScope systemUser;
  const CZulEventRepeatSpec spec(CZulOID::MakeOID(lid, 0, Scope::EventRepeat));
  auto* data = new CZulListEventRepeatSpecRep;
  data->m_Period = CZulEventRepeatSpec::Week;
  data->m_Occurrences.push_back(1);
  data->m_Description = "Planned";
  CZulEventRepeatOIDRepWriteAccessor(spec, /*fetch=*/false).SetDataRep(data);
  return CZulEventRepeatInsertCmd(spec, CZulDateTime::NoDate, CZulLogEntry()).Send(lid)->DataID();
}

DID StoreHere() { return StoreOn(CZulServer::GetLocalLID()); }

/// The description as this server has it, loading the specification from its server on first use.
std::string DescriptionOf(LID lid, DID did) {
  const CZulSystemUserScope systemUser;
  return CZulEventRepeatOIDRepReadAccessor(CZulEventRepeatSpec(lid, did))->m_Description.ToUtf8();
}

/// The code that changing the description from the version held here meets; 0 when it is made.
int32_t Describe(LID lid, DID did, std::string description) {
  const CZulSystemUserScope systemUser;
  const CZulEventRepeatSpec spec(lid, did);
  try {
    CZulEventRepeatSetDescriptionCmd(spec, description.c_str(), CZulDateTime::NoDate,
                                     CZulEventRepeatSetDescriptionCmdRep::Logged(lid, spec, description.c_str()))
        .Send(lid);
    return 0;
  } catch (const CZulException& failure) {
    return static_cast<int32_t>(failure.GetType());
  }
}

/// A time as the test and its clients pass it: local time, to the second, in an order that compares as text.
std::string TimeText(const CZulDateTime& time) {
  char text[20];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", time.GetYear(), time.GetMonth(),
                time.GetDayOfMonth(), time.GetHour(), time.GetMinute(), time.GetSecond());
  return text;
}

std::string Stamp(LID lid, DID did) {
  const CZulSystemUserScope systemUser;
  return TimeText(CZulEventRepeatSpec(lid, did).GetLastModified(/*fetch=*/true));
}

/// A simple specification of this server, with a description.
DID StoreSimpleHere() {
  const CZulSystemUserScope systemUser;
  const LID lid = CZulServer::GetLocalLID();
  const CZulEventRepeatSpec spec(CZulOID::MakeOID(lid, 0, Scope::EventRepeat));
  auto* data = new CZulSimpleEventRepeatSpecRep;
  data->m_Period = CZulEventRepeatSpec::Week;
  data->m_Interval = 1;
  data->m_EventCount = 4;
  data->m_Description = "Planned";
  CZulEventRepeatOIDRepWriteAccessor(spec, /*fetch=*/false).SetDataRep(data);
  return CZulEventRepeatInsertCmd(spec, CZulDateTime::NoDate, CZulLogEntry()).Send(lid)->DataID();
}

/// A new event of this server in the series `did`.
DID JoinHere(DID did) {
  const CZulSystemUserScope systemUser;
  const CZulEvent event(CZulEvent::Meeting, CZulServer::LocalServer, CZulACL::NoACL);
  event.ReplaceKeyword(
      CZulOIDKeyword(Predefined::Repeat, CZulEventRepeatSpec(CZulServer::GetLocalLID(), did), CZulServer::LocalServer));
  return event.GetDataID();
}

/// The DIDs of the events that the series lists on this server.
std::string SeriesOf(LID lid, DID did) {
  const CZulSystemUserScope systemUser;
  std::string text;
  for (const CZulEvent& event : CZulEventRepeatOIDRepReadAccessor(CZulEventRepeatSpec(lid, did))->m_Events.m_List) {
    text += std::to_string(event.GetDataID()) + " ";
  }
  return text;
}

/// Rewrites the whole specification from the copy held here, with a new description.
void UpdateFrom(LID lid, DID did) {
  const CZulSystemUserScope systemUser;
  const CZulSimpleEventRepeatSpec spec{CZulEventRepeatSpec(lid, did)};
  CZulEventRepeatOIDRepWriteAccessor(spec)->m_Description = "Moved";
  CZulSimpleEventRepeatUpdateCmd(spec, CZulDateTime::NoDate, CZulSimpleEventRepeatUpdateCmdRep::Logged(lid, spec))
      .Send(lid);
}

/// Sends the whole specification from the copy held here with data of another kind; the code that it meets.
int32_t UpdateAsListFrom(LID lid, DID did) {
  const CZulSystemUserScope systemUser;
  const CZulSimpleEventRepeatSpec spec{CZulEventRepeatSpec(lid, did)};
  auto* data = new CZulListEventRepeatSpecRep;
  data->m_Occurrences.push_back(3);
  data->m_Description = "Listed";
  CZulEventRepeatOIDRepWriteAccessor(spec, /*fetch=*/false).SetDataRep(data);
  try {
    CZulSimpleEventRepeatUpdateCmd(spec, CZulDateTime::NoDate, CZulLogEntry()).Send(lid);
    return 0;
  } catch (const CZulException& failure) {
    return static_cast<int32_t>(failure.GetType());
  }
}

TEST_F(RemoteRepeats, AWholeChangeFromAnotherServerKeepsTheEventsOfTheSeries) {
  const DID did = m_B.InClient(StoreSimpleHere);
  const LID lid = m_B.Lid();
  ASSERT_EQ(m_A.InClient(Introduce, m_B.Port()), lid);
  EXPECT_EQ(m_A.InClient(DescriptionOf, lid, did), "Planned");
  const std::string series = std::to_string(m_B.InClient(JoinHere, did)) + " ";
  EXPECT_EQ(m_B.InClient(SeriesOf, lid, did), series);

  m_A.InClient(UpdateFrom, lid, did);
  EXPECT_EQ(m_B.InClient(DescriptionOf, lid, did), "Moved");
  EXPECT_EQ(m_B.InClient(SeriesOf, lid, did), series);
}

TEST_F(RemoteRepeats, AWholeChangeOfAnotherKindIsRefusedAndChangesNothing) {
  const DID did = m_B.InClient(StoreSimpleHere);
  const LID lid = m_B.Lid();
  ASSERT_EQ(m_A.InClient(Introduce, m_B.Port()), lid);
  EXPECT_EQ(m_A.InClient(DescriptionOf, lid, did), "Planned");
  const std::string version = m_B.InClient(Stamp, lid, did);

  EXPECT_EQ(m_A.InClient(UpdateAsListFrom, lid, did), static_cast<int32_t>(Error::WrongDataType));
  EXPECT_EQ(m_B.InClient(DescriptionOf, lid, did), "Planned");
  EXPECT_EQ(m_B.InClient(Stamp, lid, did), version);
  m_B.Stop();
  m_B.Start();
  EXPECT_EQ(m_B.InClient(DescriptionOf, lid, did), "Planned");
}

TEST_F(RemoteRepeats, OfTwoServersThatChangeOneVersionTheSecondIsRefused) {
  const DID did = m_B.InClient(StoreHere);
  const LID lid = m_B.Lid();
  ASSERT_EQ(m_A.InClient(Introduce, m_B.Port()), lid);
  ASSERT_EQ(m_C.InClient(Introduce, m_B.Port()), lid);
  EXPECT_EQ(m_A.InClient(DescriptionOf, lid, did), "Planned");
  EXPECT_EQ(m_C.InClient(DescriptionOf, lid, did), "Planned");
  const std::string version = m_B.InClient(Stamp, lid, did);
  WaitUntil([&] { return version < TimeText(CZulDateTime()); });

  EXPECT_EQ(m_A.InClient(Describe, lid, did, std::string("From A")), 0);
  EXPECT_EQ(m_C.InClient(Describe, lid, did, std::string("From C")), static_cast<int32_t>(Error::Conflict));
  EXPECT_EQ(m_B.InClient(DescriptionOf, lid, did), "From A");
  EXPECT_EQ(m_A.InClient(DescriptionOf, lid, did), "From A");
  EXPECT_EQ(m_A.InClient(Stamp, lid, did), m_B.InClient(Stamp, lid, did));
}

TEST_F(RemoteRepeats, WhileTheOwnerIsDownChangesAreLoggedAndSurviveARestart) {
  const DID did = m_B.InClient(StoreHere);
  const LID lid = m_B.Lid();
  ASSERT_EQ(m_A.InClient(Introduce, m_B.Port()), lid);
  EXPECT_EQ(m_A.InClient(DescriptionOf, lid, did), "Planned");
  const std::string log = m_A.InClient([](LID server) { return Journal::PathFor(JournalKind::Log, server); }, lid);

  m_B.Stop();
  EXPECT_EQ(m_A.InClient(Describe, lid, did, std::string("While B is down")), 0);
  EXPECT_EQ(m_A.InClient(DescriptionOf, lid, did), "While B is down");
  const uintmax_t changed = std::filesystem::file_size(log);
  EXPECT_GT(changed, kEmptyLogBytes);
  const DID added = m_A.InClient(StoreOn, lid);
  EXPECT_NE(added, 0u);
  const uintmax_t logged = std::filesystem::file_size(log);
  EXPECT_GT(logged, changed);

  m_A.Kill();
  m_A.Start();
  EXPECT_EQ(m_A.InClient(DescriptionOf, lid, did), "While B is down");
  EXPECT_EQ(m_A.InClient(DescriptionOf, lid, added), "Planned");
  EXPECT_EQ(std::filesystem::file_size(log), logged);
}

/// A weekly series of this server's, from a meeting on a Tuesday.
DID StoreWeeklyHere() {
  const CZulSystemUserScope systemUser;
  const CZulEvent first(CZulEvent::Meeting, CZulServer::LocalServer, CZulACL::NoACL);
  first.SetDateTime(Between("2031-03-04 09:00", "2031-03-04 10:00"));
  const CZulSimpleEventRepeatSpec weekly(first, 3);
  weekly.RepeatWeekly();
  return weekly.GetDataID();
}

/// Applies the monthly preset, or the daily one, to the series as this server holds it.
void Preset(LID lid, DID did, bool monthly) {
  const CZulSystemUserScope systemUser;
  const CZulSimpleEventRepeatSpec spec{CZulEventRepeatSpec(lid, did)};
  if (monthly) {
    spec.RepeatMonthly();
  } else {
    spec.RepeatDaily();
  }
}

/// The description and the preset of the series as this server holds it.
std::string SettingOf(LID lid, DID did) {
  const CZulSystemUserScope systemUser;
  const CZulSimpleEventRepeatSpec spec{CZulEventRepeatSpec(lid, did)};
  return spec.GetDescription().ToUtf8() + " " + std::to_string(spec.GetSimpleRepeatType());
}

/// The description and the preset that the row of the series holds on A, once the queues have written all that the
/// servers had acknowledged; the row on B is the same, under the same stamp.
Rows StoredOnBoth(PeerServer& a, PeerServer& b, DID did) {
  a.AwaitWritten();
  b.AwaitWritten();
  const std::string where = " from ZULEventRepeats where RepeatDID = " + std::to_string(did);
  const std::string stamped = "select Description, SimpleType, xTimestamp" + where;
  EXPECT_EQ(a.Query(stamped), b.Query(stamped));
  return a.Query("select Description, SimpleType" + where);
}

/// Lets go of the series here and loads it again from its server.
std::string ReadAfresh(LID lid, DID did) {
  const CZulSystemUserScope systemUser;
  CZulEventRepeatSpec(lid, did).Collapse();
  return SettingOf(lid, did);
}

TEST_F(RemoteRepeats, APresetLoggedOnACopyReachesTheOwnerAndStaysOnTheCopyUnlessTheOwnerChangedTheSeriesMeanwhile) {
  const DID kept = m_B.InClient(StoreWeeklyHere);
  const DID contested = m_B.InClient(StoreWeeklyHere);
  const LID lid = m_B.Lid();
  ASSERT_EQ(m_A.InClient(IntroduceCopyingEverything, m_B.Port()), lid);
  ASSERT_EQ(m_A.InClient(SettingOf, lid, kept), "Weekly 5");
  ASSERT_EQ(m_A.InClient(SettingOf, lid, contested), "Weekly 5");

  m_A.InClient(MarkOffLine, lid, true);
  m_A.InClient(Preset, lid, kept, /*monthly=*/true);
  m_A.InClient(Preset, lid, contested, /*monthly=*/true);
  EXPECT_EQ(m_A.InClient(SettingOf, lid, kept), "Monthly 8");
  EXPECT_EQ(m_A.InClient(SettingOf, lid, contested), "Monthly 8");
  m_B.InClient(Preset, lid, contested, /*monthly=*/false);
  ASSERT_TRUE(m_A.InClient(GoOnLine, lid));

  EXPECT_EQ(m_B.InClient(SettingOf, lid, kept), "Monthly 8");
  EXPECT_EQ(m_A.InClient(SettingOf, lid, kept), "Monthly 8");
  EXPECT_EQ(m_B.InClient(SettingOf, lid, contested), "Daily 1") << "the change through the older copy is refused";
  EXPECT_EQ(m_A.InClient(SettingOf, lid, contested), "Daily 1");
  EXPECT_NE(m_A.Log().find("The object has already been changed by someone else."), std::string::npos);
  for (const DID did : {kept, contested}) EXPECT_EQ(m_A.InClient(Stamp, lid, did), m_B.InClient(Stamp, lid, did));
  EXPECT_EQ(StoredOnBoth(m_A, m_B, kept), Rows{"Monthly|8"});
  EXPECT_EQ(StoredOnBoth(m_A, m_B, contested), Rows{"Daily|1"});
}

TEST_F(RemoteRepeats, AReplayedPresetRefreshesTheCopyWithWhatItCarries) {
  const DID did = m_B.InClient(StoreWeeklyHere);
  const LID lid = m_B.Lid();
  ASSERT_EQ(m_A.InClient(IntroduceCopyingEverything, m_B.Port()), lid);
  m_A.InClient(MarkOffLine, lid, true);
  m_A.InClient(Preset, lid, did, /*monthly=*/true);
  // Back, with the log still to replay: reads go to B meanwhile.
  m_A.InClient(MarkOffLine, lid, false);
  EXPECT_EQ(m_A.InClient(ReadAfresh, lid, did), "Weekly 5");

  m_A.InClient([](LID server) { Server(server).Replay(); }, lid);
  EXPECT_EQ(m_B.InClient(SettingOf, lid, did), "Monthly 8");
  EXPECT_EQ(m_A.InClient(SettingOf, lid, did), "Monthly 8");
  EXPECT_EQ(m_A.InClient(Stamp, lid, did), m_B.InClient(Stamp, lid, did));
  EXPECT_EQ(StoredOnBoth(m_A, m_B, did), Rows{"Monthly|8"});
}

/// A weekly series of three events of this server; returns the specification's DID and the middle event's.
std::pair<DID, DID> ThreeTuesdaysHere() {
  const CZulSystemUserScope systemUser;
  std::vector<CZulEvent> events;
  for (const char* day : {"2031-03-04", "2031-03-11", "2031-03-18"}) {
    const CZulEvent event(CZulEvent::Meeting, CZulServer::LocalServer, CZulACL::NoACL);
    event.SetDateTime(Between(std::string(day) + " 09:00", std::string(day) + " 10:00"));
    events.push_back(event);
  }
  const CZulSimpleEventRepeatSpec spec(events[0], 3);
  spec.RepeatWeekly();
  CZulEventList members;
  for (const CZulEvent& event : events) members.push_back(event);
  spec.AddEvents(members);
  return {spec.GetDataID(), events[1].GetDataID()};
}

int EventCountOf(LID lid, DID did) {
  const CZulSystemUserScope systemUser;
  return CZulEventRepeatSpec(lid, did).GetEventCount();
}

/// Cleo, a user of this server, booked to every event of the series of the server `lid` when `booked`; the DID of
/// her contact.
DID MakeCleo(LID lid, DID did, bool booked) {
  const CZulSystemUserScope systemUser;
  const CZulUser administrator = CZulUser::Administrator(CZulServer::LocalServer);
  SessionStore::Open({{administrator, administrator}});
  const CZulContact cleo = CZulUser::MakeUser(CZulServer::LocalServer, "Cleo Park", /*orExisting=*/false).GetContact();
  if (!booked) return cleo.GetDataID();
  for (const CZulEvent& event : CZulEventRepeatSpec(lid, did).GetEvents()) {
    event.Book(cleo, /*required=*/true, CZulInvitation::Invite, /*repeat=*/true);
  }
  return cleo.GetDataID();
}

/// Deletes the event of the server `lid` as this server's Administrator, who is the one to send invitations.
void DeleteAsTheAdministrator(LID lid, DID did) {
  const CZulSystemUserScope systemUser;
  const CZulUser administrator = CZulUser::Administrator(CZulServer::LocalServer);
  SessionStore::Open({{administrator, administrator}});
  CZulEvent(CZulObject::FindObject(lid, did, /*mustExist=*/true)).Delete();
}

/// The types of the contact's invitations, in order.
std::string InvitationTypesOf(DID contact) {
  const CZulSystemUserScope systemUser;
  std::string types;
  const CZulContact invitee(CZulObject::FindObject(CZulServer::GetLocalLID(), contact, /*mustExist=*/true));
  for (const CZulObject& invitation : invitee.GetInvitations()) {
    types += std::to_string(static_cast<int>(CZulInvitation(invitation).GetType())) + " ";
  }
  return types;
}

/// How A comes to hold what it holds of a series of B's. Copies of B's events name the series in A's database, and A
/// holds copies of those that its user is booked to, or of all when it copies everything; B alone knows the series.
struct Holding {
  const char* name;
  /// Introduces B to the calling client's server and returns its LID.
  LID (*introduce)(uint16_t port);
  /// Whether Cleo of A is booked to every event.
  bool booked;
  /// Whether A starts again while B is away, and so reads the series from its own database.
  bool restarted;
  /// How many events A's view of the series has while B is away.
  int whileAway;
};

class RemoteSeries : public PeerServerTest, public testing::WithParamInterface<Holding> {};

TEST_P(RemoteSeries, HaveTheirEventsOnceTheirServerIsBackAndOneOfThreeGoesWithoutACancel) {
  const Holding& holding = GetParam();
  m_B.Start();
  const auto [spec, middle] = m_B.InClient(ThreeTuesdaysHere);
  const LID lid = m_B.Lid();
  ASSERT_EQ(m_A.InClient(holding.introduce, m_B.Port()), lid);
  // B keeps an invitee of A's only while it knows A.
  m_B.InClient([](uint16_t port) { Introduce(port); }, m_A.Port());
  ASSERT_EQ(m_A.InClient(EventCountOf, lid, spec), 3);
  const DID cleo = m_A.InClient(MakeCleo, lid, spec, holding.booked);
  const std::string invited = holding.booked ? "1 1 1 " : "";
  ASSERT_EQ(m_A.InClient(InvitationTypesOf, cleo), invited);
  m_B.Stop();
  if (holding.restarted) {
    m_A.Stop();
    m_A.Start();
  }
  m_A.InClient([](LID b) { MarkOffLine(b, /*offLine=*/true); }, lid);
  EXPECT_EQ(m_A.InClient(EventCountOf, lid, spec), holding.whileAway);
  m_B.Start();
  ASSERT_TRUE(m_A.InClient(GoOnLine, lid));
  EXPECT_EQ(m_A.InClient(EventCountOf, lid, spec), 3) << "as B has it";
  m_A.InClient(DeleteAsTheAdministrator, lid, middle);
  EXPECT_EQ(m_A.InClient(EventCountOf, lid, spec), 2);
  EXPECT_EQ(m_A.InClient(InvitationTypesOf, cleo), invited) << "the series goes on: its invitees are not told";
}

INSTANTIATE_TEST_SUITE_P(, RemoteSeries,
                         testing::Values(Holding{"CopyingEverything", IntroduceCopyingEverything, true, true, 3},
                                         Holding{"CopyingWhatItsUserIsBookedTo", Introduce, true, true, 3},
                                         Holding{"CopyingWhatItsUserIsBookedToWithoutARestart", Introduce, true, false,
                                                 3},
                                         Holding{"HoldingNoneOfItsEvents", Introduce, false, true, 0}),
                         [](const testing::TestParamInfo<Holding>& named) { return std::string(named.param.name); });

}  // namespace
}  // namespace zul::test
