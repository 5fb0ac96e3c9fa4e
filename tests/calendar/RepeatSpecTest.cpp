#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <zul/calendar/CZulEvent.h>
#include <zul/calendar/CZulEventList.h>
#include <zul/calendar/CZulEventRepeatPattern.h>
#include <zul/calendar/CZulEventRepeatSpec.h>
#include <zul/calendar/CZulIntervalEventRepeatSpec.h>
#include <zul/calendar/CZulListEventRepeatSpec.h>
#include <zul/calendar/CZulSimpleEventRepeatSpec.h>
#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulString.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/servers/CZulServer.h>

#include "calendar/EventRepeatSpecRep.h"
#include "commands/repeat/RepeatSetterCommands.h"
#include "servers/SessionStore.h"
#include "support/Dates.h"
#include "support/ServerTest.h"
#include "support/Streams.h"
#include "support/StringDump.h"

namespace zul::test {
namespace {

using RepeatSpecs = ServerTest;
using Pattern = CZulEventRepeatPattern;

const CZulServer& local = CZulServer::LocalServer;

void LogInAsAdministrator() {
  const CZulSystemUserScope systemUser;
  const CZulUser administrator = CZulUser::Administrator(local);
  SessionStore::Open({{administrator, administrator}});
}

CZulEvent EventAt(const std::string& start, const std::string& end) {
  LogInAsAdministrator();
  const CZulEvent event(CZulEvent::Meeting, local, CZulACL::NoACL);
  event.SetDateTime(Between(start, end));
  return event;
}

CZulEvent Tuesday() { return EventAt("2024-01-02 09:00", "2024-01-02 10:00"); }

template <class T>
std::vector<T> Plain(const CZulList<T>& list) {
  return {list.begin(), list.end()};
}

std::vector<std::pair<int, std::vector<int32_t>>> Plain(const CZulList<Pattern>& patterns) {
  std::vector<std::pair<int, std::vector<int32_t>>> plain;
  for (const Pattern& pattern : patterns) plain.emplace_back(pattern.GetScope(), Plain(pattern.GetOccurrences()));
  return plain;
}

CZulList<int32_t> Repeated(int times, int32_t value) {
  CZulList<int32_t> values;
  for (int i = 0; i < times; ++i) values.push_back(value);
  return values;
}

TEST_F(RepeatSpecs, AnIntervalSpecificationIsStoredAtOnceAndReadBackAfterARestart) {
  const auto [storedLID, storedDID] = InClient([] {
    const CZulEvent base = Tuesday();
    const CZulIntervalEventRepeatSpec spec(base, 5);
    EXPECT_NE(spec.GetDataID(), 0U);
    EXPECT_EQ(spec.GetLocationID(), base.GetLocationID());
    spec.SetPeriod(CZulEventRepeatSpec::Week);
    spec.SetInterval(2);
    spec.SetDescription("Every other week");
    spec.AddPatternConstraint(Pattern(Pattern::DayOfWeek, {3, 5}));
    spec.SetBaseEvent(EventAt("2024-01-03 08:00", "2024-01-03 09:00"));
    return std::pair{spec.GetLocationID(), spec.GetDataID()};
  });
  RestartServer();
  InClient(
      [](LID lid, DID did) {
        LogInAsAdministrator();
        const CZulIntervalEventRepeatSpec spec(CZulEventRepeatSpec::FindEventRepeatSpec(lid, did, /*mustExist=*/true));
        EXPECT_EQ(spec.GetRepeatType(), CZulEventRepeatSpec::Interval);
        EXPECT_EQ(spec.GetPeriod(), CZulEventRepeatSpec::Week);
        EXPECT_EQ(spec.GetInterval(), 2);
        EXPECT_EQ(spec.GetIntervalEventCount(), 5);
        EXPECT_EQ(spec.GetIntervalEndDate(), CZulDateTime::NoDate);
        EXPECT_EQ(spec.GetDescription(), "Every other week");
        EXPECT_THAT(Plain(spec.GetPatternConstraints()),
                    testing::ElementsAre(std::pair{1, std::vector<int32_t>{3, 5}}));
        EXPECT_EQ(spec.GetBaseEvent().GetDateTime(), Between("2024-01-03 08:00", "2024-01-03 09:00"));
      },
      storedLID, storedDID);
}

TEST_F(RepeatSpecs, AnEndDateClearsTheCountAndACountTheEndDateInMemoryAndInTheRow) {
  const auto [storedLID, storedDID] = InClient([] {
    const CZulIntervalEventRepeatSpec spec(Tuesday(), 5);
    spec.SetIntervalEndDate(At("2024-03-01 00:00"));
    EXPECT_EQ(spec.GetIntervalEventCount(), 0) << "the end date governs now";
    EXPECT_EQ(spec.GetIntervalEndDate(), At("2024-03-01 00:00"));
    return std::pair{spec.GetLocationID(), spec.GetDataID()};
  });
  RestartServer();
  InClient(
      [](LID lid, DID did) {
        LogInAsAdministrator();
        const CZulIntervalEventRepeatSpec spec(CZulEventRepeatSpec::FindEventRepeatSpec(lid, did, /*mustExist=*/true));
        EXPECT_EQ(spec.GetIntervalEventCount(), 0);
        EXPECT_EQ(spec.GetIntervalEndDate(), At("2024-03-01 00:00"));
        spec.SetIntervalEventCount(3);
        EXPECT_EQ(spec.GetIntervalEndDate(), CZulDateTime::NoDate);
        EXPECT_EQ(spec.GetIntervalEventCount(), 3);
      },
      storedLID, storedDID);
}

TEST_F(RepeatSpecs, RefuseWhatTheRowCannotHoldBeforeAnythingIsSent) {
  InClient([] {
    const CZulEvent base = Tuesday();
    const CZulListEventRepeatSpec list(base);
    list.SetOccurrenceList({1, 2});
    const CZulEventRepeatSpec& spec = list;
    spec.AddPatternConstraint(Pattern(Pattern::WeekOfMonth, {1}));
    spec.AddPatternConstraint(Pattern(Pattern::MonthOfYear, {3}));
    spec.AddPatternConstraint(Pattern(Pattern::DayOfWeek, {2}));
    const CZulDateTime version = spec.GetLastModified();
    const struct {
      const char* what;
      std::function<void()> change;
    } kCases[] = {
        {"a value above 79", [&] { list.AddOccurrence(80); }},
        {"a value below -47",
         [&] {
           list.SetOccurrenceList({1, -48});
         }},
        {"a value 0, which the row reads back as nothing",
         [&] {
           list.SetOccurrenceList({0, 1});
         }},
        {"a pattern value 0", [&] { spec.AddPatternConstraint(Pattern(Pattern::DayOfMonth, {0})); }},
        {"129 occurrences", [&] { list.SetOccurrenceList(Repeated(129, 1)); }},
        {"a pattern value above 79", [&] { spec.AddPatternConstraint(Pattern(Pattern::DayOfWeek, {80})); }},
        {"32 values in a pattern", [&] { spec.AddPatternConstraint(Pattern(Pattern::DayOfMonth, Repeated(32, 2))); }},
        {"a fourth pattern", [&] { spec.AddPatternConstraint(Pattern(Pattern::None, {1})); }},
    };
    for (const auto& [what, change] : kCases) {
      EXPECT_EQ(ErrorOf(change), Error::WrongDataType) << what;
    }
    EXPECT_EQ(spec.GetLastModified(), version) << "nothing was sent";
    EXPECT_THAT(Plain(list.GetOccurrenceList()), testing::ElementsAre(1, 2));
    EXPECT_EQ(spec.GetPatternConstraints().size(), 3);
  });
}

TEST_F(RepeatSpecs, AnEndDateOutsideTheYearsOneToFiveThousandIsRefusedByTheHandleAndByTheServer) {
  const auto [storedLID, storedDID] = InClient([] {
    const CZulIntervalEventRepeatSpec spec(Tuesday(), At("2024-03-01 00:00"));
    const CZulDateTime version = spec.GetLastModified();
    const CZulDateTime late(5001, 1, 1, 0, 0, 0, /*local=*/false);
    const CZulDateTime early(0, 12, 31, 0, 0, 0, /*local=*/false);
    EXPECT_EQ(ErrorOf([&] { spec.SetIntervalEndDate(late); }), Error::InvalidDateTime);
    EXPECT_EQ(ErrorOf([&] { CZulIntervalEventRepeatSpec(Tuesday(), early); }), Error::InvalidDateTime);
    // A command that no handle looked at.
    EXPECT_EQ(ErrorOf([&] { CZulIntervalEventRepeatSetEndDateCmdRep::Send(spec.GetLocationID(), spec, early); }),
              Error::InvalidDateTime);
    EXPECT_EQ(spec.GetIntervalEndDate(), At("2024-03-01 00:00"));
    EXPECT_EQ(spec.GetLastModified(), version);
    spec.SetIntervalEndDate(CZulDateTime(5000, 12, 31, 0, 0, 0, /*local=*/false));
    return std::pair{spec.GetLocationID(), spec.GetDataID()};
  });
  RestartServer();
  InClient(
      [](LID lid, DID did) {
        LogInAsAdministrator();
        const CZulIntervalEventRepeatSpec spec(CZulEventRepeatSpec::FindEventRepeatSpec(lid, did, /*mustExist=*/true));
        EXPECT_EQ(spec.GetIntervalEndDate().GetGMT().GetDateTimeSortString(), "50001231000000");
      },
      storedLID, storedDID);
}

TEST_F(RepeatSpecs, AHandleOfOneKindRefusesASpecificationOfAnother) {
  InClient([] {
    const CZulEvent base = Tuesday();
    const CZulEventRepeatSpec plain(base);
    const CZulIntervalEventRepeatSpec interval(base, 3);
    const CZulListEventRepeatSpec list(base);
    const CZulSimpleEventRepeatSpec simple(base, 3);
    EXPECT_EQ(plain.GetRepeatType(), CZulEventRepeatSpec::NoType);
    EXPECT_EQ(ErrorOf([&] { CZulIntervalEventRepeatSpec(plain).GetInterval(); }), Error::WrongDataType);
    EXPECT_EQ(ErrorOf([&] { CZulIntervalEventRepeatSpec(list).SetInterval(2); }), Error::WrongDataType);
    EXPECT_EQ(ErrorOf([&] { CZulListEventRepeatSpec(interval).GetOccurrenceList(); }), Error::WrongDataType);
    EXPECT_EQ(ErrorOf([&] { CZulListEventRepeatSpec(simple).AddOccurrence(1); }), Error::WrongDataType);
    EXPECT_EQ(ErrorOf([&] { CZulSimpleEventRepeatSpec(interval).RepeatDaily(); }), Error::WrongDataType);
    EXPECT_EQ(ErrorOf([&] { CZulSimpleEventRepeatSpec(interval).GetSimpleRepeatType(); }), Error::WrongDataType);
    const CZulIntervalEventRepeatSpec simpleAsInterval(simple);
    simpleAsInterval.SetInterval(2);
    EXPECT_EQ(simpleAsInterval.GetInterval(), 2) << "a simple specification is an interval one";
    EXPECT_EQ(simple.GetRepeatType(), CZulEventRepeatSpec::Simple);
  });
}

TEST_F(RepeatSpecs, ADefaultConstructedOneStoresNothingUntilItGetsABaseEvent) {
  InClient([] {
    const CZulListEventRepeatSpec spec;
    EXPECT_EQ(spec.GetRepeatType(), CZulEventRepeatSpec::List);
    EXPECT_TRUE(spec.GetOccurrenceList().empty());
    EXPECT_TRUE(spec.GetBaseEvent().IsNull());
    spec.SetPeriod(CZulEventRepeatSpec::Day);
    spec.AddOccurrence(2);
    spec.AddOccurrence(2);
    EXPECT_EQ(spec.GetDataID(), 0U);
    EXPECT_THAT(Plain(spec.GenerateEventDates(Tuesday(), 0)),
                testing::ElementsAre(At("2024-01-04 09:00"), At("2024-01-04 09:00")));
    EXPECT_EQ(ErrorOf([&] { spec.Delete(); }), Error::InvalidObject);
  });
  EXPECT_THAT(Query("select count(*) from ZULEventRepeats"), testing::ElementsAre("0"));
  const auto [storedLID, storedDID] = InClient([] {
    const CZulListEventRepeatSpec spec;
    spec.SetPeriod(CZulEventRepeatSpec::Week);
    spec.SetOccurrenceList({1, 3});
    spec.SetBaseEvent(Tuesday());
    EXPECT_NE(spec.GetDataID(), 0U);
    return std::pair{spec.GetLocationID(), spec.GetDataID()};
  });
  RestartServer();
  InClient(
      [](LID lid, DID did) {
        LogInAsAdministrator();
        const CZulListEventRepeatSpec spec(CZulEventRepeatSpec::FindEventRepeatSpec(lid, did, /*mustExist=*/true));
        EXPECT_EQ(spec.GetPeriod(), CZulEventRepeatSpec::Week);
        EXPECT_THAT(Plain(spec.GetOccurrenceList()), testing::ElementsAre(1, 3));
        EXPECT_EQ(spec.GetBaseEvent().GetDateTime().GetStart(), At("2024-01-02 09:00"));
      },
      storedLID, storedDID);
}

TEST_F(RepeatSpecs, AWeekdayAndADayOfTheMonthExcludeEachOtherAndAScopeHoldsOnePattern) {
  InClient([] {
    const CZulIntervalEventRepeatSpec spec(Tuesday(), 4);
    spec.AddPatternConstraint(Pattern(Pattern::DayOfWeek, {2, 4}));
    spec.AddPatternConstraint(Pattern(Pattern::WeekOfMonth, {1}));
    spec.AddPatternConstraint(Pattern(Pattern::DayOfMonth, {15}));
    EXPECT_THAT(Plain(spec.GetPatternConstraints()),
                testing::ElementsAre(std::pair{3, std::vector<int32_t>{1}}, std::pair{2, std::vector<int32_t>{15}}));
    spec.AddPatternConstraint(Pattern(Pattern::WeekOfMonth, {-1}));
    spec.AddPatternConstraint(Pattern(Pattern::DayOfWeek, {3}));
    EXPECT_THAT(Plain(spec.GetPatternConstraints()),
                testing::ElementsAre(std::pair{3, std::vector<int32_t>{-1}}, std::pair{1, std::vector<int32_t>{3}}));
  });
}

TEST_F(RepeatSpecs, MonthlyAndYearlyPresetsDropOtherPatternsWhileWeeklyOnesKeepThem) {
  const auto [storedLID, storedDID] = InClient([] {
    const CZulSimpleEventRepeatSpec spec(EventAt("2024-01-31 09:00", "2024-01-31 10:00"), 5);
    spec.RepeatWeekdays();
    EXPECT_EQ(spec.GetSimpleRepeatType(), CZulSimpleEventRepeatSpec::Weekdays);
    EXPECT_EQ(spec.GetDescription(), "Weekdays");
    spec.RepeatWeekly();
    EXPECT_EQ(spec.GetSimpleRepeatType(), CZulSimpleEventRepeatSpec::Weekly);
    EXPECT_EQ(spec.GetDescription(), "Weekly");
    EXPECT_THAT(Plain(spec.GetPatternConstraints()),
                testing::ElementsAre(std::pair{1, std::vector<int32_t>{2, 3, 4, 5, 6}}))
        << "a weekly preset keeps the weekdays";
    spec.RepeatMonthly();
    EXPECT_EQ(spec.GetPeriod(), CZulEventRepeatSpec::Month);
    EXPECT_EQ(spec.GetInterval(), 1);
    EXPECT_EQ(spec.GetIntervalEventCount(), 5) << "a preset leaves the count";
    return std::pair{spec.GetLocationID(), spec.GetDataID()};
  });
  RestartServer();
  InClient(
      [](LID lid, DID did) {
        LogInAsAdministrator();
        const CZulSimpleEventRepeatSpec spec(CZulEventRepeatSpec::FindEventRepeatSpec(lid, did, /*mustExist=*/true));
        EXPECT_EQ(spec.GetSimpleRepeatType(), CZulSimpleEventRepeatSpec::Monthly);
        EXPECT_EQ(spec.GetDescription(), "Monthly");
        EXPECT_THAT(Plain(spec.GetPatternConstraints()), testing::ElementsAre(std::pair{2, std::vector<int32_t>{31}}));
        EXPECT_THAT(Plain(spec.GenerateEventDates(spec.GetBaseEvent(), 0)),
                    testing::ElementsAre(At("2024-02-29 09:00"), At("2024-03-31 09:00"), At("2024-04-30 09:00"),
                                         At("2024-05-31 09:00")));
      },
      storedLID, storedDID);
}

TEST_F(RepeatSpecs, APresetOnASpecificationWithoutABaseEventIsRefused) {
  InClient([] {
    const CZulSimpleEventRepeatSpec spec;
    EXPECT_EQ(ErrorOf([&] { spec.RepeatDaily(); }), Error::InvalidDateTimeRange);
    EXPECT_EQ(spec.GetSimpleRepeatType(), CZulSimpleEventRepeatSpec::NoSimpleType);
  });
}

TEST_F(RepeatSpecs, AListAddsDuplicatesAndRemovesEveryEqualOccurrence) {
  InClient([] {
    const CZulListEventRepeatSpec spec(Tuesday());
    spec.SetPeriod(CZulEventRepeatSpec::Day);
    spec.AddOccurrence(3);
    spec.AddOccurrence(1);
    spec.AddOccurrence(3);
    EXPECT_THAT(Plain(spec.GetOccurrenceList()), testing::ElementsAre(3, 1, 3));
    EXPECT_THAT(Plain(spec.GenerateEventDates(spec.GetBaseEvent(), 0)),
                testing::ElementsAre(At("2024-01-05 09:00"), At("2024-01-03 09:00"), At("2024-01-05 09:00")));
    spec.RemoveOccurrence(3);
    EXPECT_THAT(Plain(spec.GetOccurrenceList()), testing::ElementsAre(1));
  });
}

void AddOccurrences(LID lid, DID did, int32_t occurrence) {
  LogInAsAdministrator();
  const CZulListEventRepeatSpec spec(CZulEventRepeatSpec::FindEventRepeatSpec(lid, did, /*mustExist=*/true));
  for (int i = 0; i < 15; ++i) spec.AddOccurrence(occurrence);
}

TEST_F(RepeatSpecs, TwoProcessesAddingOccurrencesLoseNeitherAddition) {
  const auto [storedLID, storedDID] = InClient([] {
    const CZulListEventRepeatSpec spec(Tuesday());
    return std::pair{spec.GetLocationID(), spec.GetDataID()};
  });
  auto ones = SpawnClient(AddOccurrences, storedLID, storedDID, 1);
  auto twos = SpawnClient(AddOccurrences, storedLID, storedDID, 2);
  ones.Wait();
  twos.Wait();
  RestartServer();
  InClient(
      [](LID lid, DID did) {
        LogInAsAdministrator();
        const CZulListEventRepeatSpec spec(CZulEventRepeatSpec::FindEventRepeatSpec(lid, did, /*mustExist=*/true));
        const std::vector<int32_t> occurrences = Plain(spec.GetOccurrenceList());
        EXPECT_EQ(std::ranges::count(occurrences, 1), 15);
        EXPECT_EQ(std::ranges::count(occurrences, 2), 15);
      },
      storedLID, storedDID);
}

TEST_F(RepeatSpecs, TheSeriesIsReadByTheStartsOfItsEvents) {
  InClient([] {
    const CZulEvent base = Tuesday();
    const CZulIntervalEventRepeatSpec spec(base, 4);
    EXPECT_TRUE(spec.GetEvents().empty());
    EXPECT_EQ(spec.GetFirstEvent(), base) << "without events the base event stands for the series";
    EXPECT_EQ(spec.GetLastEvent(), base);
    const CZulEvent later = EventAt("2024-01-09 09:00", "2024-01-09 10:00");
    const CZulEvent latest = EventAt("2024-01-16 09:00", "2024-01-16 10:00");
    const CZulEvent untimed(CZulEvent::Meeting, local, CZulACL::NoACL);
    spec.AddEvents({later, base, latest, untimed});
    EXPECT_EQ(spec.GetEventCount(), 4);
    EXPECT_EQ(spec.GetFirstEvent(), base);
    EXPECT_EQ(spec.GetLastEvent(), latest) << "an event without a time has no place";
    EXPECT_EQ(spec.GetStartDate(), At("2024-01-02 09:00"));
    EXPECT_EQ(spec.GetEndDate(), At("2024-01-16 09:00"));
    EXPECT_TRUE(spec.GetEventsAfter(At("2024-01-09 09:00")) == CZulEventList{latest});
    EXPECT_TRUE(spec.GetEventsBefore(At("2024-01-09 09:00")) == CZulEventList{base});
    spec.RemoveEvent(untimed);
    spec.SetEvents({base, later});
    EXPECT_TRUE(spec.GetEvents() == CZulEventList({base, later}));
  });
}

TEST_F(RepeatSpecs, ACopyOnAServerKeepsTheRulesButNeitherTheBaseEventNorTheEvents) {
  InClient([] {
    const CZulEvent base = Tuesday();
    const CZulSimpleEventRepeatSpec spec(base, 6);
    spec.RepeatTTh();
    spec.AddEvent(base);
    const CZulSimpleEventRepeatSpec copy(spec.CopyToServer(local));
    EXPECT_NE(copy.GetDataID(), spec.GetDataID());
    EXPECT_NE(copy.GetDataID(), 0U);
    EXPECT_TRUE(copy.GetBaseEvent().IsNull());
    EXPECT_TRUE(copy.GetEvents().empty());
    EXPECT_EQ(copy.GetPeriod(), CZulEventRepeatSpec::Week);
    EXPECT_EQ(copy.GetDescription(), "TTh");
    EXPECT_EQ(copy.GetSimpleRepeatType(), CZulSimpleEventRepeatSpec::TTh);
    EXPECT_EQ(copy.GetIntervalEventCount(), 6);
    EXPECT_EQ(copy.GetPatternConstraints().size(), 1);
    EXPECT_THAT(Dumped(copy.GetEventRepeatOIDRep()), testing::HasSubstr("Base event: (none)\n"));
  });
}

TEST_F(RepeatSpecs, ADeletedSpecificationIsGoneUntilItIsUndeleted) {
  InClient([] {
    const CZulIntervalEventRepeatSpec spec(Tuesday(), 2);
    const LID lid = spec.GetLocationID();
    const DID did = spec.GetDataID();
    EXPECT_EQ(ErrorOf([&] { spec.Undelete(); }), Error::InvalidObject);
    spec.Delete();
    EXPECT_TRUE(spec.IsDeleted());
    EXPECT_FALSE(CZulEventRepeatSpec::Verify(lid, did));
    EXPECT_EQ(CZulEventRepeatSpec::FindEventRepeatSpec(lid, did, /*mustExist=*/false),
              CZulEventRepeatSpec::NonRepeating);
    EXPECT_EQ(ErrorOf([&] { CZulEventRepeatSpec::FindEventRepeatSpec(lid, did, /*mustExist=*/true); }),
              Error::InvalidObject);
    EXPECT_EQ(ErrorOf([&] { spec.Delete(); }), Error::InvalidObject);
    spec.Undelete();
    EXPECT_TRUE(CZulEventRepeatSpec::Verify(lid, did));
    EXPECT_EQ(spec.GetIntervalEventCount(), 2);
  });
}

TEST_F(RepeatSpecs, TheDataOfEachKindTravelsWithItsEventsAndArrivesAsItsKind) {
  InClient([] {
    const CZulEvent base = Tuesday();
    const CZulEvent later = EventAt("2024-01-09 09:00", "2024-01-09 10:00");
    auto* list = new CZulListEventRepeatSpecRep(base);
    const CZulRepHandle sent(list);
    list->m_Period = CZulEventRepeatSpec::Month;
    list->m_Description = "Quarterly";
    list->m_Patterns.push_back(Pattern(Pattern::DayOfMonth, {-1}));
    list->m_Events.m_List = CZulEventList{base, later};
    list->m_Occurrences = {3, 6, 3};
    list->m_Kind = CZulEventRepeatSpec::Interval;  // which would have readers take its fields for an interval's
    const std::string bytes = Streamed(sent);
    const auto arrived = Received<CZulRepHandle>(bytes);
    const auto& copy = dynamic_cast<const CZulListEventRepeatSpecRep&>(*arrived.GetRep());
    EXPECT_EQ(copy.m_Kind, CZulEventRepeatSpec::List) << "the class says which kind arrives";
    EXPECT_EQ(copy.m_Period, CZulEventRepeatSpec::Month);
    EXPECT_EQ(copy.m_Description, "Quarterly");
    EXPECT_THAT(Plain(copy.m_Patterns), testing::ElementsAre(std::pair{2, std::vector<int32_t>{-1}}));
    EXPECT_EQ(CZulEvent(copy.m_BaseEvent), base);
    EXPECT_THAT(Plain(copy.m_Events.m_List), testing::ElementsAre(base, later));
    EXPECT_THAT(Plain(copy.m_Occurrences), testing::ElementsAre(3, 6, 3));

    auto* simple = new CZulSimpleEventRepeatSpecRep(base, At("2024-06-01 00:00"));
    const CZulRepHandle sentSimple(simple);
    simple->m_Interval = 2;
    simple->m_SimpleType = CZulSimpleEventRepeatSpec::Biweekly;
    const auto arrivedSimple = Received<CZulRepHandle>(Streamed(sentSimple));
    const auto& simpleCopy = dynamic_cast<const CZulSimpleEventRepeatSpecRep&>(*arrivedSimple.GetRep());
    EXPECT_EQ(simpleCopy.m_Kind, CZulEventRepeatSpec::Simple);
    EXPECT_EQ(simpleCopy.m_Interval, 2);
    EXPECT_EQ(simpleCopy.m_EndDate, At("2024-06-01 00:00"));
    EXPECT_EQ(simpleCopy.m_EventCount, 0);
    EXPECT_EQ(simpleCopy.m_SimpleType, CZulSimpleEventRepeatSpec::Biweekly);
    EXPECT_TRUE(simpleCopy.m_Events.m_List.empty());
  });
}

TEST_F(RepeatSpecs, AReferenceNamesASpecificationByItsNumbersAndNothingElse) {
  InClient([] {
    const auto spec = Received<CZulOIDReferenceT<CZulEventRepeatSpec>>("07 00 00 00 2A 00 00 00 19 00 00 00");
    EXPECT_EQ(spec.GetLocationID(), 7U);
    EXPECT_EQ(spec.GetDataID(), 42U);
    EXPECT_EQ(spec.GetScope(), Scope::EventRepeat);
    EXPECT_EQ(Streamed(spec), "07 00 00 00 2A 00 00 00 19 00 00 00");
    EXPECT_EQ(ErrorOf([] { Received<CZulOIDReferenceT<CZulEventRepeatSpec>>("07 00 00 00 2A 00 00 00 10 00 00 00"); }),
              Error::StreamRead)
        << "an event is no specification";
  });
}

TEST_F(RepeatSpecs, ADumpShowsTheRulesOfTheKind) {
  InClient([] {
    const CZulSimpleEventRepeatSpec spec(Tuesday(), 3);
    spec.RepeatLastDayOfMonth();
    const std::string text = Dumped(spec.GetEventRepeatOIDRep());
    EXPECT_THAT(text, testing::HasSubstr("Description: Last Day of Month\n"));
    EXPECT_THAT(text, testing::HasSubstr("Type: Simple\n"));
    EXPECT_THAT(text, testing::HasSubstr("Period: Month\n"));
    EXPECT_THAT(text, testing::HasSubstr("Event count: 0\n"));
    EXPECT_THAT(text, testing::HasSubstr("Simple type: \n")) << "the later presets have no text";
    EXPECT_THAT(text, testing::HasSubstr("\t\tOccurrences:\n\t\t\t-1\n\tBase event: ")) << "a line of its own";
    EXPECT_THAT(Dumped(CZulIntervalEventRepeatSpec().GetEventRepeatOIDRep()), testing::HasSubstr("(non-repeating)"));
    const CZulListEventRepeatSpec list(Tuesday());
    list.SetOccurrenceList({1, 2});
    EXPECT_THAT(Dumped(list.GetEventRepeatOIDRep()), testing::EndsWith("Occurrence periods: \n\t\t1\n\t\t2\n"));
  });
}

}  // namespace
}  // namespace zul::test
