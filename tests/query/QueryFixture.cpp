/*
 * Sets the time zone of the test program, fills a database with known objects and turns query
 * results into names that tests can compare. Store works in a fixed order: the users first, then
 * the types, then the contacts, events and resource that carry values of those types. Found and
 * the objects Store makes depend on whoever is logged in at that moment, so a test logs its user
 * in after Store and before it queries.
 */
#include "query/QueryFixture.h"

#include <cstdlib>

#include <zul/calendar/CZulEvent.h>
#include <zul/calendar/CZulResource.h>
#include <zul/directory/CZulACL.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulContact.h>
#include <zul/query/CZulQuery.h>
#include <zul/servers/CZulServer.h>
#include <zul/types/CZulAttribute.h>
#include <zul/types/Keywords.h>

#include "servers/SessionStore.h"
#include "support/Dates.h"
#include "types/Types.h"

namespace zul::test {
namespace {

// Set as the program first starts, before it starts any server or client, which all inherit it; a test that gives a
// child another zone keeps it there.
bool EastOfGreenwich() {
  // A mark of its own is needed because TZ may already be set where the tests are started; that
  // zone has to be replaced, while one given later to a child has to stay.
  constexpr const char* kMark = "ZUL_TEST_ZONE_SET";
  if (std::getenv(kMark) != nullptr) return true;
  return setenv("TZ", "Asia/Kolkata", /*replace=*/1) == 0 && setenv(kMark, "1", /*replace=*/1) == 0;
}
// Holds whether both variables could be set. No expectation can be reported this early, so Store
// checks it later.
const bool kEastOfGreenwich = EastOfGreenwich();

const CZulServer& local = CZulServer::LocalServer;

/// The administrator owns it; Ben may read it, or else it has the administrator's default list.
CZulACL Access(const QueryFixture& fixture, bool readableByBen) {
  if (!readableByBen) return CZulACL::NoACL;
  // Reads both users from the fixture, so they must be filled in before the first object is made.
  CZulACL acl;
  acl.SetOwner(fixture.administrator);
  acl.PermitRead(fixture.ben);
  return acl;
}

// Start and finish are local times of the test zone: "2027-01-05 00:30:00" is 19:00 of the 4th in
// GMT.
CZulEvent Event(const QueryFixture& fixture, const char* title, const char* start, const char* finish,
                bool readableByBen = true) {
  // The setters can be called on a const object, and the callers go on adding values to the
  // returned copy, which queries then find on the stored event.
  const CZulEvent event(CZulEvent::Meeting, local, Access(fixture, readableByBen));
  event.SetTitle(title);
  event.SetDateTime(Between(start, finish));
  return event;
}

// Attributes are made from types too; the type must have Scope::AttributeType, as urgent and
// archived do.
void Mark(const CZulObject& object, const CZulType& attribute) { object.AddAttribute(CZulAttribute(attribute)); }

CZulUser Administrator() {
  // LogInAsAdministrator calls this to learn whom to log in, so it cannot count on an open
  // session; the scope lasts until the return.
  const CZulSystemUserScope systemUser;
  return CZulUser::Administrator(local);
}

CZulUser Ben() {
  // Ben is created before Store logs anyone in, so the rights for it come from this guard, which
  // lasts until the return.
  const AsAdministrator administrator;
  return CZulUser(local, "Ben", CZulEntity::kAllRights, CZulContact(), CZulServer::NoServer, CZulACL::NoACL);
}

/// Logs the administrator in for what follows.
CZulType Made(const CZulUser& administrator, const char* name, Scope scope) {
  LogInAs(administrator);
  return CZulType(name, scope, local, CZulType::NoType, CZulACL::NoACL);
}

}  // namespace

QueryFixture QueryFixture::Store() {
  EXPECT_TRUE(kEastOfGreenwich);
  const CZulUser administrator = Administrator();
  // Members are initialised in the order written. Ben therefore exists before the types, and the
  // last call of Made leaves the administrator logged in for all the objects below.
  const QueryFixture f{.administrator = administrator,
                       .ben = Ben(),
                       .room = Made(administrator, "Room", Scope::StringType),
                       .seats = Made(administrator, "Seats", Scope::IntegerType),
                       .cost = Made(administrator, "Cost", Scope::CurrencyType),
                       .score = Made(administrator, "Score", Scope::FloatType),
                       .catered = Made(administrator, "Catered", Scope::BooleanType),
                       .due = Made(administrator, "Due", Scope::DateType),
                       .calls = Made(administrator, "Calls", Scope::TimeType),
                       .away = Made(administrator, "Away", Scope::DateTimeRangeType),
                       .organiser = Made(administrator, "Organiser", Scope::OIDType),
                       .urgent = Made(administrator, "Urgent", Scope::AttributeType),
                       .archived = Made(administrator, "Archived", Scope::AttributeType)};

  const CZulContact ann(local, Access(f, true));
  ann.SetFirstName("Ann");
  ann.SetLastName("Archer");
  // Only Ann has a company, which lets a query for contacts with that column tell the two apart.
  ann.SetCompany("Acme");
  ann.AddKeyword(CZulTimeKeyword(f.calls, At("09:00:00")));
  const CZulContact bob(local, Access(f, true));
  bob.SetFirstName("Bob");
  bob.SetLastName("Baker");
  bob.AddKeyword(CZulTimeKeyword(f.calls, At("16:30:00")));
  bob.AddKeyword(CZulDateTimeRangeKeyword(f.away, Between("2027-01-05 00:00:00", "2027-01-07 00:00:00")));

  // Each object with seats has another number of them, 12, 2, 8, 6, 3 and 20, so a comparison
  // picks out known objects and sorting by seats has no ties.
  const CZulEvent planning = Event(f, "Planning", "2027-01-04 10:00:00", "2027-01-04 11:00:00");
  planning.AddKeyword(CZulStringKeyword(f.room, "Hall"));
  planning.AddKeyword(CZulIntKeyword(f.seats, 12));
  planning.AddKeyword(CZulCurrencyKeyword(f.cost, CZulCurrency("250.00")));
  planning.AddKeyword(CZulFloatKeyword(f.score, 4.5));
  planning.AddKeyword(CZulBooleanKeyword(f.catered, true));
  Mark(planning, f.urgent);

  // Half past midnight on the 5th is still the 4th in GMT, so a date compared in the wrong zone
  // would lose this event or gain another.
  const CZulEvent handover = Event(f, "Night handover", "2027-01-05 00:30:00", "2027-01-05 01:00:00");
  handover.AddKeyword(CZulStringKeyword(f.room, "Desk"));
  handover.AddKeyword(CZulIntKeyword(f.seats, 2));
  handover.AddKeyword(CZulFloatKeyword(f.score, 1.25));

  const CZulEvent standup = Event(f, "Standup", "2027-01-05 09:00:00", "2027-01-05 09:15:00");
  standup.AddKeyword(CZulStringKeyword(f.room, "Hall"));
  standup.AddKeyword(CZulIntKeyword(f.seats, 8));
  // Zero and false are values, not gaps: this event must match _Cost = 0 and _Catered = 0, but not
  // _Cost is null.
  standup.AddKeyword(CZulCurrencyKeyword(f.cost, CZulCurrency("0.00")));
  standup.AddKeyword(CZulBooleanKeyword(f.catered, false));
  Mark(standup, f.urgent);

  const CZulEvent review = Event(f, "Budget review", "2027-01-06 14:00:00", "2027-01-06 16:00:00");
  review.AddKeyword(CZulStringKeyword(f.room, "Board room"));
  review.AddKeyword(CZulIntKeyword(f.seats, 6));
  review.AddKeyword(CZulCurrencyKeyword(f.cost, CZulCurrency("99.50")));
  review.AddKeyword(CZulFloatKeyword(f.score, 3));
  review.AddKeyword(CZulDateKeyword(f.due, At("2027-01-08")));
  // Refers to Ann, so her contact has to be stored first.
  review.AddKeyword(CZulOIDKeyword(f.organiser, ann));
  review.SetDescription("Numbers for the budget");
  Mark(review, f.urgent);
  // The one event with both attributes; Planning and Standup have only the first and "It's done"
  // only the second, so ANY and ALL give different results.
  Mark(review, f.archived);

  // Shares its room with Planning and Standup, so the same query for "Hall" finds three events for
  // the administrator and two for Ben.
  const CZulEvent secret = Event(f, "Secret", "2027-01-07 12:00:00", "2027-01-07 13:00:00", /*readableByBen=*/false);
  secret.AddKeyword(CZulStringKeyword(f.room, "Hall"));
  secret.AddKeyword(CZulIntKeyword(f.seats, 3));

  // Has no seats, and an apostrophe in both title and room, which queries must write doubled.
  const CZulEvent done = Event(f, "It's done", "2027-01-08 17:00:00", "2027-01-08 18:00:00");
  done.AddKeyword(CZulStringKeyword(f.room, "Bob's office"));
  Mark(done, f.archived);

  // Has seats as the events do, so a query that ignored the object class would return it among
  // them.
  const CZulResource room4(local, Access(f, true));
  room4.SetName("Room 4");
  room4.AddKeyword(CZulIntKeyword(f.seats, 20));
  return f;
}

// An object of another scope becomes "?", which then fails the comparison of names instead of
// ending the test.
std::string NameOf(const CZulObject& object) {
  switch (object.GetScope()) {
    case Scope::Event: return CZulEvent(object).GetTitle().ToUtf8();
    case Scope::Contact: {
      const CZulContact contact(object);
      return contact.GetFirstName().ToUtf8() + " " + contact.GetLastName().ToUtf8();
    }
    case Scope::Resource: return CZulResource(object).GetName().ToUtf8();
    default: return "?";
  }
}

std::vector<std::string> NamesOf(const CZulObjectListT<CZulObject>& objects) {
  std::vector<std::string> names;
  for (const CZulObject& object : objects) names.push_back(NameOf(object));
  return names;
}

void LogInAs(const CZulUser& user) { SessionStore::Open({{user, user}}); }
void LogInAsAdministrator() { LogInAs(Administrator()); }

// Parse is not called first, so a text that does not parse raises its exception from Execute.
std::vector<std::string> Found(const std::string& text) {
  CZulQuery query(text, local);
  return NamesOf(query.Execute());
}

}  // namespace zul::test
