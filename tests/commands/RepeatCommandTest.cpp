#include <cstdio>
#include <functional>
#include <string>
#include <utility>

#include <zul/calendar/CZulEvent.h>
#include <zul/calendar/CZulEventRepeatPattern.h>
#include <zul/calendar/CZulEventRepeatSpec.h>
#include <zul/calendar/CZulIntervalEventRepeatSpec.h>
#include <zul/directory/CZulACL.h>
#include <zul/servers/CZulServer.h>
#include <zul/types/Keywords.h>

#include "calendar/EventRepeatSpecRep.h"
#include "calendar/RepeatLogEntries.h"
#include "commands/repeat/RepeatCommands.h"
#include "commands/repeat/RepeatSetterCommands.h"
#include "support/Dates.h"
#include "support/ServerTest.h"
#include "types/Types.h"

namespace zul::test {
namespace {

using RepeatCommands = ServerTest;

LID Here() { return CZulServer::GetLocalLID(); }

CZulEventRepeatPattern Pattern(CZulEventRepeatPattern::SCOPE scope, std::initializer_list<int32_t> values) {
  CZulList<int32_t> occurrences;
  for (const int32_t value : values) occurrences.push_back(value);
  return CZulEventRepeatPattern(scope, occurrences);
}

CZulEventRepeatSpecRep* Interval(int32_t count, const CZulDateTime& endDate) {
  auto* data = new CZulIntervalEventRepeatSpecRep;
  data->m_Period = CZulEventRepeatSpec::Week;
  data->m_Interval = 2;
  data->m_EventCount = count;
  data->m_EndDate = endDate;
  data->m_BaseEvent = CZulEvent(CZulOID::MakeOID(Here(), 800001, Scope::Event));
  data->m_Patterns.push_back(Pattern(CZulEventRepeatPattern::DayOfWeek, {2, 6}));
  data->m_Description = "Team";
  return data;
}

/// One specification of each kind, and the row that stores it (with 1 for an end date, 0 for none).
struct StoredKind {
  const char* kind;
  std::function<CZulEventRepeatSpecRep*()> data;
  const char* row;
};

const std::string kLongDescription(300, 'x');

const StoredKind kKinds[] = {
    {"interval by count", [] { return Interval(5, CZulDateTime::NoDate); },
     "1|2|800001|1|12600000000000000000000000000000|Team|2|0|5|NULL|0"},
    {"interval by date", [] { return Interval(0, AtGMT("2027-03-01 00:00:00")); },
     "1|2|800001|1|12600000000000000000000000000000|Team|2|1|0|NULL|0"},
    {"simple",
     [] {
       auto* data = new CZulSimpleEventRepeatSpecRep;
       data->m_Period = CZulEventRepeatSpec::Month;
       data->m_Interval = 1;
       data->m_EventCount = 3;
       data->m_SimpleType = CZulSimpleEventRepeatSpec::ThisDayAndWeekMonthly;
       data->m_Patterns.push_back(Pattern(CZulEventRepeatPattern::DayOfWeek, {3}));
       data->m_Patterns.push_back(Pattern(CZulEventRepeatPattern::WeekOfMonth, {-1}));
       return data;
     },
     "2|3|0|2|13000000000000000000000000000000"
     "3/000000000000000000000000000000|NULL|1|0|3|NULL|10"},
    {"list of ten",
     [] {
       auto* data = new CZulListEventRepeatSpecRep;
       data->m_Period = CZulEventRepeatSpec::Day;
       for (int32_t step = 1; step <= 10; ++step) data->m_Occurrences.push_back(step);
       return data;
     },
     "3|1|0|0|NULL|NULL|0|0|0|123456789:|0"},
    {"of no kind",
     [] {
       auto* data = new CZulEventRepeatSpecRep(CZulEventRepeatSpec::NoType);
       data->m_Description = kLongDescription;
       return data;
     },
     ""},
};

DID Store(int kind) {
  const AsAdministrator administrator;
  const CZulEventRepeatSpec spec(CZulOID::MakeOID(Here(), 0, Scope::EventRepeat));
  CZulEventRepeatOIDRepWriteAccessor(spec, /*fetch=*/false).SetDataRep(kKinds[kind].data());
  return CZulEventRepeatInsertCmd(spec, CZulDateTime::NoDate, CZulEventRepeatInsertCmdRep::Logged(Here(), spec))
      .Send(Here())
      ->DataID();
}

/// A time as the test and its clients pass it: local time, to the second, in an order that compares as text.
std::string TimeText(const CZulDateTime& time) {
  char text[20];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", time.GetYear(), time.GetMonth(),
                time.GetDayOfMonth(), time.GetHour(), time.GetMinute(), time.GetSecond());
  return text;
}

std::string DateText(const CZulDateTime& date) {
  if (date == CZulDateTime::NoDate) return "-";
  return std::to_string(date.GetYear()) + "-" + std::to_string(date.GetMonth()) + "-" +
         std::to_string(date.GetDayOfMonth());
}

/// Every field of the data, as this process reads it from the server.
std::string Described(DID did) {
  const AsAdministrator administrator;
  const CZulEventRepeatSpec spec(Here(), did);
  const CZulEventRepeatOIDRepReadAccessor data(spec);
  std::string text = std::to_string(data->m_Kind) + " " + std::to_string(data->m_Period) + " base " +
                     (data->m_BaseEvent.IsNull() ? std::string("none") : std::to_string(data->m_BaseEvent.GetDataID()));
  for (const CZulEventRepeatPattern& pattern : data->m_Patterns) {
    text += " pattern " + std::to_string(pattern.GetScope());
    for (const int32_t value : pattern.GetOccurrences()) text += "," + std::to_string(value);
  }
  text += " '" + data->m_Description.ToUtf8() + "'";
  if (const auto* interval = dynamic_cast<const CZulIntervalEventRepeatSpecRep*>(&*data)) {
    text += " every " + std::to_string(interval->m_Interval) + " until " + DateText(interval->m_EndDate) + " or " +
            std::to_string(interval->m_EventCount);
  }
  if (const auto* simple = dynamic_cast<const CZulSimpleEventRepeatSpecRep*>(&*data)) {
    text += " preset " + std::to_string(simple->m_SimpleType);
  }
  if (const auto* list = dynamic_cast<const CZulListEventRepeatSpecRep*>(&*data)) {
    text += " steps";
    for (const int32_t step : list->m_Occurrences) text += " " + std::to_string(step);
  }
  return text;
}

std::string RowOf(DID did) {
  // The engines write dates differently; the date itself is read back after a restart.
  return "select RepeatType, Period, BaseEventDID, PatternCount, PatternConstraints, Description, Interval, "
         "case when EndDate is null then 0 else 1 end, EventCount, OccurrenceList, SimpleType from ZULEventRepeats "
         "where RepeatDID = " +
         std::to_string(did);
}

TEST_F(RepeatCommands, StoreEachKindInItsRowAndReadItBackAfterARestart) {
  std::vector<DID> dids;
  std::vector<std::string> described;
  for (int kind = 0; kind < std::ssize(kKinds); ++kind) {
    dids.push_back(InClient(Store, kind));
    described.push_back(InClient(Described, dids.back()));
  }
  // What the row cannot hold of the description is not kept in memory either.
  EXPECT_EQ(described.back(), "0 0 base none '" + std::string(254, 'x') + "'");
  StopServer();
  for (int kind = 0; kind < std::ssize(kKinds); ++kind) {
    SCOPED_TRACE(kKinds[kind].kind);
    const std::string row =
        *kKinds[kind].row != 0 ? kKinds[kind].row : "0|0|0|0|NULL|" + std::string(254, 'x') + "|0|0|0|NULL|0";
    EXPECT_EQ(Query(RowOf(dids[kind])), Rows{row});
  }
  StartServer();
  for (int kind = 0; kind < std::ssize(kKinds); ++kind) {
    SCOPED_TRACE(kKinds[kind].kind);
    EXPECT_EQ(InClient(Described, dids[kind]), described[kind]);
  }
}

/// The time stamp that a change from the specification's current version gives it.
std::string ChangeFromCurrent(DID did, int change) {
  const AsAdministrator administrator;
  const CZulIntervalEventRepeatSpec spec(CZulEventRepeatSpec(Here(), did));
  const CZulDateTime now = CZulDateTime::NoDate;
  switch (change) {
    case 0:
      return TimeText(CZulIntervalEventRepeatSetEndDateCmd(
                          spec, AtGMT("2027-05-01 00:00:00"), now,
                          CZulIntervalEventRepeatSetEndDateCmdRep::Logged(Here(), spec, AtGMT("2027-05-01 00:00:00")))
                          .Send(Here())
                          ->Timestamp());
    case 1:
      return TimeText(CZulIntervalEventRepeatSetEventCountCmd(
                          spec, 7, now, CZulIntervalEventRepeatSetEventCountCmdRep::Logged(Here(), spec, 7))
                          .Send(Here())
                          ->Timestamp());
    default:
      return TimeText(
          CZulEventRepeatSetDescriptionCmd(spec, kLongDescription, now,
                                           CZulEventRepeatSetDescriptionCmdRep::Logged(Here(), spec, kLongDescription))
              .Send(Here())
              ->Timestamp());
  }
}

/// The code that a description change based on `lastModified` meets; 0 when it is made.
int32_t DescribeFrom(DID did, std::string lastModified) {
  const AsAdministrator administrator;
  try {
    CZulEventRepeatSetDescriptionCmd(Here(), did, "Late", At(lastModified), CZulDateTime::NoDate).Send(Here());
    return 0;
  } catch (const CZulException& failure) {
    return static_cast<int32_t>(failure.GetType());
  }
}

std::string Stamp(DID did) {
  const AsAdministrator administrator;
  return TimeText(CZulEventRepeatSpec(Here(), did).GetLastModified(/*fetch=*/true));
}

TEST_F(RepeatCommands, AChangeMovesTheVersionAndOneFromAnOlderVersionIsRefused) {
  const DID did = InClient(Store, 0);
  const std::string first = InClient(Stamp, did);
  const std::string ended = InClient(ChangeFromCurrent, did, 0);
  EXPECT_EQ(InClient(Stamp, did), ended);
  EXPECT_THAT(InClient(Described, did), testing::EndsWith("every 2 until 2027-5-1 or 0"));
  InClient(ChangeFromCurrent, did, 1);
  EXPECT_THAT(InClient(Described, did), testing::EndsWith("every 2 until - or 7"));
  const std::string described = InClient(ChangeFromCurrent, did, 2);
  const std::string current = InClient(Described, did);

  EXPECT_EQ(InClient(DescribeFrom, did, first), static_cast<int32_t>(Error::Conflict));
  EXPECT_EQ(InClient(Described, did), current);
  RestartServer();
  EXPECT_EQ(InClient(Described, did), current);
  EXPECT_EQ(InClient(Stamp, did), described);
  EXPECT_EQ(InClient(DescribeFrom, did, described), 0);
}

/// A new specification, and whether it keeps its DID when it is deleted, or when this server's copy of it is dropped.
std::pair<DID, bool> DeleteKeepsDID(bool local) {
  const AsAdministrator administrator;
  const DID did = Store(1);
  const CZulEventRepeatSpec spec(Here(), did);
  if (local) {
    CZulEventRepeatDeleteLocalCmd(spec).Send(Here());
  } else {
    CZulEventRepeatDeleteCmd(spec, CZulEventRepeatDeleteCmdRep::Logged(Here(), spec)).Send(Here());
  }
  return {did, spec.GetDataID() == did};
}

bool Exists(DID did) {
  const AsAdministrator administrator;
  CZulEventRepeatVerifyCmd verify(Here(), did);
  verify.Send(Here());
  return verify->Exists();
}

int32_t FetchDeleted() {
  const AsAdministrator administrator;
  const CZulEventRepeatSpec spec(Here(), Store(1));
  CZulEventRepeatDeleteCmd(spec, CZulEventRepeatDeleteCmdRep::Logged(Here(), spec)).Send(Here());
  try {
    CZulEventRepeatFetchCmd(spec).Send(Here());
    return 0;
  } catch (const CZulException& failure) {
    return static_cast<int32_t>(failure.GetType());
  }
}

TEST_F(RepeatCommands, ADeleteTakesTheDIDAndDroppingACopyKeepsIt) {
  const DID kept = InClient(Store, 1);
  EXPECT_TRUE(InClient(Exists, kept));
  const auto [deleted, deleteKeeps] = InClient(DeleteKeepsDID, /*local=*/false);
  EXPECT_FALSE(deleteKeeps);
  const auto [dropped, dropKeeps] = InClient(DeleteKeepsDID, /*local=*/true);
  EXPECT_TRUE(dropKeeps);
  EXPECT_EQ(InClient(FetchDeleted), static_cast<int32_t>(Error::InvalidObject));
  RestartServer();
  EXPECT_FALSE(InClient(Exists, deleted));
  EXPECT_FALSE(InClient(Exists, dropped));
  StopServer();
  EXPECT_EQ(Query("select RepeatDID from ZULEventRepeats"), Rows{std::to_string(kept)});
}

CZulEvent NewEvent() {
  const AsAdministrator administrator;
  return CZulEvent(CZulEvent::Meeting, CZulServer::LocalServer, CZulACL::NoACL);
}

void Join(DID event, DID spec) {
  const AsAdministrator administrator;
  CZulEvent(CZulObject::FindObject(Here(), event, /*mustExist=*/true))
      .ReplaceKeyword(CZulOIDKeyword(Predefined::Repeat, CZulEventRepeatSpec(Here(), spec), CZulServer::LocalServer));
}

/// The DIDs of the events that the series lists here.
std::string Series(DID spec) {
  const AsAdministrator administrator;
  const CZulEventRepeatSpec repeat(Here(), spec);
  std::string text;
  for (const CZulEvent& event : CZulEventRepeatOIDRepReadAccessor(repeat)->m_Events.m_List) {
    text += std::to_string(event.GetDataID()) + " ";
  }
  return text;
}

DID NewEventDID() { return NewEvent().GetDataID(); }

void DeleteEvent(DID event) {
  const AsAdministrator administrator;
  CZulObject::FindObject(Here(), event, /*mustExist=*/true).Delete();
}

TEST_F(RepeatCommands, ASeriesListsTheEventsWhoseRepeatNamesIt) {
  const DID first = InClient(Store, 0);
  const DID other = InClient(Store, 0);
  const DID one = InClient(NewEventDID);
  const DID two = InClient(NewEventDID);
  const std::string listsOne = std::to_string(one) + " ";
  const std::string listsTwo = std::to_string(two) + " ";
  InClient(Join, one, first);
  InClient(Join, two, first);
  EXPECT_EQ(InClient(Series, first), listsOne + listsTwo);
  EXPECT_EQ(InClient(Series, other), "");

  InClient(Join, two, other);
  EXPECT_EQ(InClient(Series, first), listsOne);
  EXPECT_EQ(InClient(Series, other), listsTwo);
  RestartServer();
  EXPECT_EQ(InClient(Series, first), listsOne);
  EXPECT_EQ(InClient(Series, other), listsTwo);

  InClient(DeleteEvent, two);
  EXPECT_EQ(InClient(Series, other), "");
}

/// Replays a logged change of a new specification of `kind`, as the replay of a command log does, and describes the
/// specification afterwards.
std::string Replayed(int kind, int change) {
  const DID did = Store(kind);
  const AsAdministrator administrator;
  const CZulEventRepeatSpec spec(Here(), did);
  switch (change) {
    case 0: CZulEventRepeatSetDescriptionCmdRep::Logged(Here(), spec, "Replayed").Replay(); break;
    case 1:
      CZulIntervalEventRepeatSetEventCountCmdRep::Logged(Here(), CZulIntervalEventRepeatSpec(spec), 9).Replay();
      break;
    default: CZulListEventRepeatSetOccurrencesCmdRep::Logged(Here(), CZulListEventRepeatSpec(spec), {4, 2}).Replay();
  }
  return Described(did);
}

TEST_F(RepeatCommands, ALoggedChangeIsSentAgainWhenItIsReplayed) {
  EXPECT_EQ(InClient(Replayed, 1, 0), "1 2 base 800001 pattern 1,2,6 'Replayed' every 2 until 2027-3-1 or 0");
  EXPECT_EQ(InClient(Replayed, 1, 1), "1 2 base 800001 pattern 1,2,6 'Team' every 2 until - or 9");
  EXPECT_EQ(InClient(Replayed, 3, 2), "3 1 base none '' steps 4 2");
}

}  // namespace
}  // namespace zul::test
