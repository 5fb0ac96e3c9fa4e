/*
 * Follows one booked meeting from the invitee's side, through his answers and a server crash. Ann
 * books Ben, and each later step logs in afresh, acts, and returns a Seen that sums up Ben's view
 * for a single comparison. The review's DID is what ties the steps together. At the end the server
 * is stopped and the database is queried directly for leftover or doubled values.
 */
#include <ostream>
#include <string>

#include <zul/calendar/CZulEvent.h>
#include <zul/calendar/CZulInvitation.h>
#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulContact.h>
#include <zul/servers/CZulServer.h>
#include <zul/types/CZulKeyword.h>

#include "servers/SessionStore.h"
#include "support/Dates.h"
#include "support/ServerTest.h"

namespace zul::test {
namespace {

using Meetings = ServerTest;

const CZulServer& local = CZulServer::LocalServer;

const CZulDateTimeRange kReview = Between("2031-03-03 09:00", "2031-03-03 10:00");

void LogIn(const CZulString& name) {
  // Lets the lookup run before anyone is logged in. The scope ends with the function, so whatever
  // follows runs with the rights of the named user.
  const CZulSystemUserScope systemUser;
  const CZulUser user = CZulUser::FindUser(name, local);
  SessionStore::Open({{user, user}});
}

void MakeUsers() {
  LogIn("Administrator");
  for (const char* name : {"Ann Lee", "Ben Gray", "Cleo Park"}) CZulUser::MakeUser(local, name, /*orExisting=*/false);
}

CZulContact Ben() { return CZulUser::FindUser("Ben Gray", local).GetContact(); }

CZulEvent Review(DID did) { return CZulEvent(CZulObject::FindObject(local.GetServerLID(), did, /*mustExist=*/true)); }

/// Ann's review, to which she has booked Ben.
DID AnnBooksBen() {
  LogIn("Ann Lee");
  const CZulEvent review(CZulEvent::Meeting, local, CZulACL::NoACL);
  review.SetDateTime(kReview);
  review.SetTitle("Review");
  review.Book(Ben(), /*required=*/true, CZulInvitation::Invite, /*repeat=*/false);
  return review.GetDataID();
}

// Returns a null invitation when there is none, so a wrong count is reported by the EXPECT without
// indexing an empty list.
CZulInvitation OnlyInvitation() {
  const CZulObjectListT<CZulObject> invitations = Ben().GetInvitations();
  EXPECT_EQ(invitations.size(), 1);
  return invitations.empty() ? CZulInvitation() : CZulInvitation(invitations[0]);
}

/// What Ben sees: his answer, whether his time is taken, and how many invitations he has.
struct Seen {
  CZulYesNo answer;
  bool busy;
  int invitations;

  bool operator==(const Seen&) const = default;
};

// GoogleTest finds this by its name and prints a Seen in words when a comparison fails.
void PrintTo(const Seen& seen, std::ostream* out) {
  *out << "answer " << static_cast<int>(seen.answer) << (seen.busy ? ", busy, " : ", free, ") << seen.invitations
       << " invitation(s)";
}

Seen WhatBenSees(DID did) {
  LogIn("Ben Gray");
  const CZulEvent review = Review(did);
  // Asks about exactly the review's hour, so "busy" means that this meeting takes Ben's time.
  return {review.GetAttending(Ben()), !Ben().IsFreeTime(kReview), Ben().GetInvitations().size()};
}

Seen BenAnswers(DID did, bool yes, bool remove) {
  LogIn("Ben Gray");
  OnlyInvitation().RSVP(yes, remove);
  return WhatBenSees(did);
}

/// How many values of that type the object has in the database.
std::string CountOf(DID did, Predefined id) {
  return "select count(*) from ZULValues where Record_DID = " + std::to_string(static_cast<int32_t>(did)) +
         " and Column_DID = " + std::to_string(CZulKeyword::GetKeywordDIDFromID(id));
}

TEST_F(Meetings, AnInviteeAnswersAndTheAnswerSurvivesACrash) {
  InClient(MakeUsers);
  const DID review = InClient(AnnBooksBen);
  EXPECT_EQ(InClient(WhatBenSees, review), (Seen{CZulYesNo::Maybe, true, 1}));

  const auto cleoAnswers = [] {
    LogIn("Cleo Park");
    return ErrorOf([] { OnlyInvitation().RSVP(/*yes=*/true, /*remove=*/true); });
  };
  EXPECT_EQ(InClient(cleoAnswers), Error::NoModifyAccess);
  // Cleo's refused answer asked for removal too; neither the answer nor the invitation may have
  // changed.
  EXPECT_EQ(InClient(WhatBenSees, review), (Seen{CZulYesNo::Maybe, true, 1}));

  // No frees the time, but without "remove" the invitation stays and can be answered again.
  EXPECT_EQ(InClient(BenAnswers, review, false, false), (Seen{CZulYesNo::No, false, 1}));
  const auto benIsUnsure = [](DID did) {
    LogIn("Ben Gray");
    OnlyInvitation().RSVP(CZulYesNo::Maybe, /*remove=*/false);
    return WhatBenSees(did);
  };
  EXPECT_EQ(InClient(benIsUnsure, review), (Seen{CZulYesNo::Maybe, true, 1})) << "Maybe takes the time too";
  EXPECT_EQ(InClient(BenAnswers, review, true, true), (Seen{CZulYesNo::Yes, true, 0}));

  // Fetched before the crash because the queries at the end need Ben's DID when no server is
  // running.
  const DID ben = InClient([] {
    LogIn("Ben Gray");
    return Ben().GetDataID();
  });
  // Ends the server without an orderly stop, so the answer has to come back from what was already
  // logged.
  KillServer();
  EXPECT_EQ(InClient(WhatBenSees, review), (Seen{CZulYesNo::Yes, true, 0}));
  StopServer();
  EXPECT_THAT(Query(CountOf(ben, Predefined::Time_Block)), testing::ElementsAre("1")) << "the replay adds none";
  EXPECT_THAT(Query(CountOf(ben, Predefined::Invitation_Object)), testing::ElementsAre("0"));
}

}  // namespace
}  // namespace zul::test
