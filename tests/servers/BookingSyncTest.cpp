// Bookings of another server's events that are made here while that server is away or its log is still being sent.

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include <zul/calendar/CZulEvent.h>
#include <zul/calendar/CZulEventRepeatSpec.h>
#include <zul/calendar/CZulInvitation.h>
#include <zul/calendar/CZulSimpleEventRepeatSpec.h>
#include <zul/directory/CZulACL.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulContact.h>
#include <zul/objects/CZulObject.h>
#include <zul/objects/CZulObjectListT.h>
#include <zul/servers/CZulServer.h>
#include <zul/values/CZulDateTimeRange.h>

#include "platform/File.h"
#include "support/Dates.h"
#include "support/PeerServers.h"
#include "support/Scratch.h"
#include "support/Wait.h"

namespace zul::test {
namespace {

/// The server program holds its first replay that has something to send while this file exists.
constexpr const char* kHoldVariable = "ZUL_HOLD_REPLAY";

/// On A: a contact of A's own.
DID OwnContact() {
  const CZulSystemUserScope systemUser;
  return CZulContact(CZulServer::LocalServer, CZulACL::NoACL).GetDataID();
}

/// On A while B is away: B's meeting, which A makes on its copy and logs, and then gives its time.
DID MeetingWhileAway(LID lid) {
  const CZulSystemUserScope systemUser;
  const CZulEvent meeting(CZulEvent::Meeting, Server(lid), CZulACL::NoACL);
  meeting.SetDateTime(Between("2031-03-04 09:00", "2031-03-04 10:00"));
  EXPECT_TRUE(Server(lid).OffLine());
  return meeting.GetDataID();
}

/// On B.
DID OwnMeeting() {
  const CZulSystemUserScope systemUser;
  const CZulEvent meeting(CZulEvent::Meeting, CZulServer::LocalServer, CZulACL::NoACL);
  meeting.SetDateTime(Between("2031-03-04 09:00", "2031-03-04 10:00"));
  return meeting.GetDataID();
}

/// On A while B is away: a weekly series of B's meeting, which A makes on its copy and logs, and then describes.
DID SeriesWhileAway(LID lid, DID meeting) {
  const CZulSystemUserScope systemUser;
  const CZulSimpleEventRepeatSpec weekly(CZulEvent(CZulObject::FindObject(lid, meeting, /*mustExist=*/true)), 3);
  weekly.RepeatWeekly();
  weekly.SetDescription("Weekly");
  EXPECT_TRUE(Server(lid).OffLine());
  return weekly.GetDataID();
}

std::string DescriptionOf(LID lid, DID series) {
  const CZulSystemUserScope systemUser;
  return CZulEventRepeatSpec::FindEventRepeatSpec(lid, series, /*mustExist=*/true).GetDescription().ToUtf8();
}

/// When the meeting begins, as the server that the client is on sees it; "none" when it has no time.
std::string StartOf(LID lid, DID meeting) {
  const CZulSystemUserScope systemUser;
  const CZulDateTimeRange range = CZulEvent(CZulObject::FindObject(lid, meeting, /*mustExist=*/true)).GetDateTime();
  return range.IsNull() ? "none" : range.GetStart().GetDateTimeString().ToUtf8();
}

void Book(LID lid, DID meeting, DID contact) {
  const CZulSystemUserScope systemUser;
  const CZulEvent event(CZulObject::FindObject(lid, meeting, /*mustExist=*/true));
  event.Book(CZulContact(CZulObject::FindObject(CZulServer::GetLocalLID(), contact, /*mustExist=*/true)),
             /*required=*/true, CZulInvitation::Invite, /*repeat=*/false);
}

/// The DIDs of the meeting's required invitees, as the client's server sees them.
std::string InviteesOf(LID lid, DID meeting) {
  const CZulSystemUserScope systemUser;
  std::string dids;
  const CZulEvent event(CZulObject::FindObject(lid, meeting, /*mustExist=*/true));
  for (const CZulBlockable& invitee : event.GetRequiredInvitees()) dids += std::to_string(invitee.GetDataID()) + " ";
  return dids;
}

/// On the owner: the DIDs of the meeting's required invitees, as its rows hold them, since it need not know their
/// server.
Rows InviteesInRows(PeerServer& owner, DID meeting) {
  owner.InClient([] { Server(CZulServer::GetLocalLID()).FlushCommandCache(/*replaySaved=*/false); });
  return owner.Query(
      "select IDValue_DID from ZULValues v join ZULTypes t on t.OID_LID = v.Column_LID and t.OID_DID = v.Column_DID "
      "where t.Name = '_Required_Invitee' and Record_DID = " +
      std::to_string(meeting));
}

/// A with B, whose everything it copies; B away from the start of each test.
class BookingSync : public PeerServerTest {
 protected:
  void SetUp() override {
    setenv(kHoldVariable, m_Hold.c_str(), /*replace=*/1);
    m_B.Start();
    m_LID = m_A.InClient(Introduce, m_B.Port());
    m_A.InClient(CopyEverything, m_LID);
  }

  void TearDown() override { unsetenv(kHoldVariable); }

  /// B is back when A tries to reach it, and gone by the time that the replay sends the first entry of A's log.
  void PutOffTheReplay() {
    m_B.Start();
    File holder(m_Hold, File::Mode::Update, Access::Default);
    holder.Lock(File::LockKind::Exclusive);
    auto comingBack = m_A.SpawnClient(GoOnLine, m_LID);
    WaitUntil([&] { return PathExists(m_Hold + ".held"); });
    m_B.Kill();
    holder.Unlock();
    comingBack.Join();
  }

  const std::string m_Hold = ScratchPath("hold");
  LID m_LID = 0;
};

// Reading the log to send it must not put what an insert recorded back into the copy here: the copy has the changes
// that followed the insert, and a replay that is put off leaves it as the clients see it until the next one.
TEST_F(BookingSync, AnEventMadeHereWhileItsServerWasAwayKeepsItsTimeForABookingWhenTheReplayIsPutOff) {
  const LID b = m_LID;
  const DID contact = m_A.InClient(OwnContact);
  m_B.Stop();
  const DID meeting = m_A.InClient(MeetingWhileAway, b);
  const std::string start = "{ts'2031-03-04 09:00:00.000'}";
  ASSERT_EQ(m_A.InClient(StartOf, b, meeting), start);

  PutOffTheReplay();
  EXPECT_EQ(m_A.InClient(StartOf, b, meeting), start);
  // A booking needs the event's time: without it the event would take the invitee nowhere.
  m_A.InClient(Book, b, meeting, contact);
  EXPECT_EQ(m_A.InClient(InviteesOf, b, meeting), std::to_string(contact) + " ");

  m_B.Start();
  EXPECT_TRUE(m_A.InClient(GoOnLine, b));
  EXPECT_EQ(m_B.InClient(StartOf, b, meeting), start);
  EXPECT_EQ(InviteesInRows(m_B, meeting), Rows{std::to_string(contact)}) << "the owner took the booking";
}

TEST_F(BookingSync, ASeriesMadeHereWhileItsServerWasAwayKeepsItsLaterChangesWhenTheReplayIsPutOff) {
  const LID b = m_LID;
  const DID meeting = m_B.InClient(OwnMeeting);
  m_A.InClient(CopyEverything, b);
  m_B.Stop();
  const DID series = m_A.InClient(SeriesWhileAway, b, meeting);
  ASSERT_EQ(m_A.InClient(DescriptionOf, b, series), "Weekly");

  PutOffTheReplay();
  EXPECT_EQ(m_A.InClient(DescriptionOf, b, series), "Weekly");

  // The changes after the insert were stamped up to two seconds ahead; B takes the insert in a later second, so each
  // logged change must be checked against the stamp that our copy passes on, not against the clock's.
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  m_B.Start();
  EXPECT_TRUE(m_A.InClient(GoOnLine, b));
  EXPECT_EQ(m_B.InClient(DescriptionOf, b, series), "Weekly");
  EXPECT_EQ(m_A.InClient(DescriptionOf, b, series), "Weekly");
}

}  // namespace
}  // namespace zul::test
