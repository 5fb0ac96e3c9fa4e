#include <string>
#include <vector>

#include <zul/calendar/CZulEvent.h>
#include <zul/calendar/CZulEventRepeatPattern.h>
#include <zul/calendar/CZulEventRepeatSpec.h>
#include <zul/calendar/CZulIntervalEventRepeatSpec.h>
#include <zul/calendar/CZulListEventRepeatSpec.h>
#include <zul/calendar/CZulSimpleEventRepeatSpec.h>

#include "calendar/EventRepeatSpecRep.h"
#include "commands/WireBytes.h"
#include "commands/repeat/RepeatCommands.h"
#include "commands/repeat/RepeatSetterCommands.h"

// The commands of repeat specifications: those that store, read, check and drop one, and the changes of one.

namespace zul::test {
namespace {

constexpr DID kWeeklyDID = 0xC0DE03;
constexpr DID kBaseDID = 0xC0DE04;
constexpr DID kMonthlyDID = 0xC0DE05;

/// The base event by reference.
constexpr const char* kBase = "01000000 04DEC000 10000000 ";
/// 2026-12-01 00:00 and 2027-03-01 00:00 GMT, as kStamp.
constexpr const char* kBefore = "B7E22C48 EA07 0C 00000000 00 ";
constexpr const char* kEnd = "B7E22C48 EB07 03 00000000 00 ";
/// "Team".
constexpr const char* kTeam = "7947317F 04000000 5400 6500 6100 6D00 0000 ";
/// One pattern, weekdays 2 and 6: "CZulListRep_CZulEventRepeatPattern", the count, then "CZulEventRepeatPatternRep",
/// its scope and its occurrences, a "CZulListRep_int".
constexpr const char* kPatterns = "E4BB6D23 01000000 AF23C784 01000000 7349FF8D 02000000 02000000 06000000 ";

/// What every kind of data begins with: the period, the kind, the description, the patterns, the base event by
/// reference, and the events, a count and each one by reference, here the base event.
std::string Common(const char* period, const char* kind) {
  return std::string(period) + " " + kind + " " + kTeam + kPatterns + kBase + "01000000 " + kBase;
}

/// A specification in its full form: LID, DID, original DID and scope, "CZulEventRepeatOIDRep" and its time, then its
/// data.
std::string InFull(const char* did, const std::string& data) {
  return std::string("01000000 ") + did + " " + did + " 19000000 13C749FD " + kStamp + data;
}

/// Every other week until kEnd: "CZulIntervalEventRepeatSpecRep", the common fields, the interval, the end date and
/// no count.
std::string WeeklyInFull() {
  return InFull("03DEC000", "AA22AF74 " + Common("02000000", "01000000") + "02000000 " + kEnd + "00000000");
}
/// Monthly for three times: "CZulSimpleEventRepeatSpecRep", the common fields, the interval, no end date (a null
/// handle), the count, then the preset.
std::string MonthlyInFull() {
  return InFull("05DEC000", "900AEB6A " + Common("03000000", "02000000") + "01000000 00000000 03000000 08000000");
}

CZulEventRepeatPattern Weekdays() {
  CZulList<int32_t> occurrences;
  occurrences.push_back(2);
  occurrences.push_back(6);
  return {CZulEventRepeatPattern::DayOfWeek, occurrences};
}

CZulEvent Base() { return CZulEvent(CZulOID::MakeOID(kLocal, kBaseDID, Scope::Event)); }

void Fill(CZulEventRepeatSpecRep& data, CZulEventRepeatSpec::PERIOD period) {
  data.m_Period = period;
  data.m_Description = "Team";
  data.m_Patterns.push_back(Weekdays());
  data.m_BaseEvent = CZulOIDReferenceT<CZulEvent>(Base());
  data.m_Events.m_List.push_back(Base());
}

CZulEventRepeatSpec Spec(DID did) { return CZulEventRepeatSpec(CZulOID::MakeOID(kLocal, did, Scope::EventRepeat)); }
CZulIntervalEventRepeatSpec Weekly() { return CZulIntervalEventRepeatSpec(Spec(kWeeklyDID)); }
CZulSimpleEventRepeatSpec Monthly() { return CZulSimpleEventRepeatSpec(Spec(kMonthlyDID)); }

/// Both specifications in memory, as their server has them; neither is stored.
void KnowSpecs() {
  auto* weekly = new CZulIntervalEventRepeatSpecRep;
  Fill(*weekly, CZulEventRepeatSpec::Week);
  weekly->m_Interval = 2;
  weekly->m_EndDate = CZulDateTime(2027, 3, 1, 0, 0, 0, /*local=*/false);
  CZulEventRepeatOIDRepWriteAccessor(Spec(kWeeklyDID), /*fetch=*/false).SetDataRep(weekly);
  Spec(kWeeklyDID).SetLastModified(Stamp());

  auto* monthly = new CZulSimpleEventRepeatSpecRep;
  Fill(*monthly, CZulEventRepeatSpec::Month);
  monthly->m_Interval = 1;
  monthly->m_EventCount = 3;
  monthly->m_SimpleType = CZulSimpleEventRepeatSpec::Monthly;
  CZulEventRepeatOIDRepWriteAccessor(Spec(kMonthlyDID), /*fetch=*/false).SetDataRep(monthly);
  Spec(kMonthlyDID).SetLastModified(Stamp());
}

void ExpectCommon(const CZulEventRepeatSpec& spec, CZulEventRepeatSpec::PERIOD period) {
  EXPECT_EQ(spec.GetLastModified(/*fetch=*/false), Stamp());
  EXPECT_EQ(spec.GetPeriod(), period);
  EXPECT_EQ(spec.GetDescription(), "Team");
  const CZulList<CZulEventRepeatPattern> patterns = spec.GetPatternConstraints();
  ASSERT_EQ(patterns.size(), 1U);
  EXPECT_EQ(patterns[0].GetScope(), CZulEventRepeatPattern::DayOfWeek);
  EXPECT_EQ(std::vector<int32_t>(patterns[0].GetOccurrences().begin(), patterns[0].GetOccurrences().end()),
            (std::vector<int32_t>{2, 6}));
  EXPECT_EQ(spec.GetBaseEvent(), Base());
  const CZulEventList events = spec.GetEvents();
  ASSERT_EQ(events.size(), 1U);
  EXPECT_EQ(events[0], Base());
}

void ExpectWeekly(const CZulIntervalEventRepeatSpec& spec) {
  EXPECT_EQ(spec.GetRepeatType(), CZulEventRepeatSpec::Interval);
  ExpectCommon(spec, CZulEventRepeatSpec::Week);
  EXPECT_EQ(spec.GetInterval(), 2);
  EXPECT_EQ(spec.GetIntervalEndDate(), CZulDateTime(2027, 3, 1, 0, 0, 0, /*local=*/false));
  EXPECT_EQ(spec.GetIntervalEventCount(), 0);
}

void ExpectMonthly(const CZulSimpleEventRepeatSpec& spec) {
  EXPECT_EQ(spec.GetRepeatType(), CZulEventRepeatSpec::Simple);
  ExpectCommon(spec, CZulEventRepeatSpec::Month);
  EXPECT_EQ(spec.GetInterval(), 1);
  EXPECT_EQ(spec.GetIntervalEndDate(), CZulDateTime::NoDate);
  EXPECT_EQ(spec.GetIntervalEventCount(), 3);
  EXPECT_EQ(spec.GetSimpleRepeatType(), CZulSimpleEventRepeatSpec::Monthly);
}

template <class Command>
void ExpectWeeklyKey(const CZulCmdRep& read) {
  EXPECT_EQ(As<Command>(read).Key(), (OIDKey{kLocal, kWeeklyDID}));
}

const WireRows kRepeats({
    {.command = "CZulEventRepeatInsertCmdRep",
     .setUp = KnowSpecs,
     .made = [] { return CZulCmd(new CZulEventRepeatInsertCmdRep(Weekly(), Stamp())); },
     .request = WeeklyInFull() + " " +  // the specification
                kStamp,                 // the time stamp
     .requestHolds =
         [](const CZulCmdRep& read) {
           const auto& insert = As<CZulEventRepeatInsertCmdRep>(read);
           EXPECT_EQ(insert.Spec(), Spec(kWeeklyDID));
           ExpectWeekly(Weekly());
           EXPECT_EQ(insert.Timestamp(), Stamp());
         },
     .reply = std::string("03DEC000") +  // the DID of the specification
              kStamp,                    // the time stamp
     .replyHolds =
         [](const CZulCmdRep& read) {
           EXPECT_EQ(As<CZulEventRepeatInsertCmdRep>(read).DataID(), kWeeklyDID);
           EXPECT_EQ(As<CZulEventRepeatInsertCmdRep>(read).Timestamp(), Stamp());
         }},
    {.command = "CZulEventRepeatFetchCmdRep",
     .setUp = KnowSpecs,
     .made = [] { return CZulCmd(new CZulEventRepeatFetchCmdRep(Weekly())); },
     .request = "01000000 03DEC000 19000000",  // the specification, by reference
     .requestHolds =
         [](const CZulCmdRep& read) {
           const RecordedOID& reference = As<CZulEventRepeatFetchCmdRep>(read).Reference();
           EXPECT_EQ(reference.lid, kLocal);
           EXPECT_EQ(reference.did, kWeeklyDID);
           EXPECT_EQ(reference.scope, Scope::EventRepeat);
         },
     .reply = WeeklyInFull(),  // the specification
     .replyHolds =
         [](const CZulCmdRep& read) {
           EXPECT_EQ(As<CZulEventRepeatFetchCmdRep>(read).Spec(), Spec(kWeeklyDID));
           ExpectWeekly(Weekly());
         }},
    {.command = "CZulEventRepeatVerifyCmdRep",
     .made = [] { return CZulCmd(new CZulEventRepeatVerifyCmdRep(kLocal, kWeeklyDID)); },
     .request = "01000000 03DEC000",  // the LID and the DID
     .requestHolds = ExpectWeeklyKey<CZulEventRepeatVerifyCmdRep>,
     .reply = std::string("01") +  // it exists
              kStamp,              // its last change
     .replyHolds =
         [](const CZulCmdRep& read) {
           EXPECT_TRUE(As<CZulEventRepeatVerifyCmdRep>(read).Exists());
           EXPECT_EQ(As<CZulEventRepeatVerifyCmdRep>(read).LastModified(), Stamp());
         }},
    {.command = "CZulEventRepeatDeleteCmdRep",
     .made = [] { return CZulCmd(new CZulEventRepeatDeleteCmdRep(kLocal, kWeeklyDID, CZulLogEntry())); },
     .request = "01000000 03DEC000",  // the LID and the DID
     .requestHolds = ExpectWeeklyKey<CZulEventRepeatDeleteCmdRep>},
    {.command = "CZulEventRepeatDeleteLocalCmdRep",
     .made = [] { return CZulCmd(new CZulEventRepeatDeleteLocalCmdRep(kLocal, kWeeklyDID)); },
     .request = "01000000 03DEC000",  // the LID and the DID
     .requestHolds = ExpectWeeklyKey<CZulEventRepeatDeleteLocalCmdRep>},
    {.command = "CZulEventRepeatDeleteAllCmdRep",
     .made = [] { return CZulCmd(new CZulEventRepeatDeleteAllCmdRep(7)); },
     .request = "07000000",  // the LID of the server
     .requestHolds =
         [](const CZulCmdRep& read) { EXPECT_EQ(As<CZulEventRepeatDeleteAllCmdRep>(read).ServerLID(), 7U); }},
});

// The changes carry the specification's LID and DID, the value, the time stamp of the version that they change
// (kBefore) and the new one (kStamp), and answer with the new one.

template <class Command>
void ExpectChange(const CZulCmdRep& read) {
  ExpectWeeklyKey<Command>(read);
  EXPECT_EQ(As<Command>(read).LastModified(), CZulDateTime(2026, 12, 1, 0, 0, 0, /*local=*/false));
  EXPECT_EQ(As<Command>(read).Timestamp(), Stamp());
}

template <class Command>
void ExpectNewStamp(const CZulCmdRep& read) {
  EXPECT_EQ(As<Command>(read).Timestamp(), Stamp());
}

/// A change of the weekly specification to `value`, which travels as `bytes`.
template <class Command, class Value>
WireRow ChangeRow(const char* name, Value value, const std::string& bytes,
                  void (*holds)(const Value& read, const Value& sent)) {
  return {.command = name,
          .made =
              [value] {
                return CZulCmd(new Command(kLocal, kWeeklyDID, value,
                                           CZulDateTime(2026, 12, 1, 0, 0, 0, /*local=*/false), Stamp()));
              },
          .request = std::string("01000000 03DEC000 ") +  // the LID and the DID
                     bytes +                              // the value
                     kBefore +                            // the version that it changes
                     kStamp,                              // the time stamp
          .requestHolds =
              [value, holds](const CZulCmdRep& read) {
                ExpectChange<Command>(read);
                holds(As<Command>(read).GetValue(), value);
              },
          .reply = kStamp,  // the time stamp
          .replyHolds = ExpectNewStamp<Command>};
}

template <class Value>
void Same(const Value& read, const Value& sent) {
  EXPECT_EQ(read, sent);
}

CZulList<CZulEventRepeatPattern> Patterns() {
  CZulList<CZulEventRepeatPattern> patterns;
  patterns.push_back(Weekdays());
  return patterns;
}

CZulList<int32_t> Occurrences() {
  CZulList<int32_t> occurrences;
  for (const int32_t step : {1, 3, 5}) occurrences.push_back(step);
  return occurrences;
}

RecordedOID BaseReference() { return RecordedOID{kLocal, kBaseDID, Scope::Event}; }

const WireRows kRepeatChanges({
    ChangeRow<CZulEventRepeatSetBaseEventCmdRep>(
        "CZulEventRepeatSetBaseEventCmdRep", BaseReference(), kBase,  // the event, by reference
        +[](const RecordedOID& read, const RecordedOID& sent) {
          EXPECT_EQ(read.lid, sent.lid);
          EXPECT_EQ(read.did, sent.did);
          EXPECT_EQ(read.scope, sent.scope);
        }),
    ChangeRow<CZulEventRepeatSetPatternsCmdRep>(
        "CZulEventRepeatSetPatternsCmdRep", Patterns(), kPatterns,  // the patterns
        +[](const CZulList<CZulEventRepeatPattern>& read, const CZulList<CZulEventRepeatPattern>& /*sent*/) {
          ASSERT_EQ(read.size(), 1U);
          EXPECT_EQ(read[0].GetScope(), CZulEventRepeatPattern::DayOfWeek);
          EXPECT_EQ(read[0].GetOccurrences(), Weekdays().GetOccurrences());
        }),
    ChangeRow<CZulEventRepeatSetDescriptionCmdRep>("CZulEventRepeatSetDescriptionCmdRep", CZulString("Team"),
                                                   kTeam,  // the description
                                                   Same<CZulString>),
    ChangeRow<CZulEventRepeatSetPeriodCmdRep>("CZulEventRepeatSetPeriodCmdRep", int32_t{3},
                                              "03000000 ",  // the period, a month
                                              Same<int32_t>),
    ChangeRow<CZulIntervalEventRepeatSetEndDateCmdRep>("CZulIntervalEventRepeatSetEndDateCmdRep",
                                                       CZulDateTime(2027, 3, 1, 0, 0, 0, /*local=*/false),
                                                       kEnd,  // the end date
                                                       Same<CZulDateTime>),
    ChangeRow<CZulIntervalEventRepeatSetEventCountCmdRep>("CZulIntervalEventRepeatSetEventCountCmdRep", int32_t{5},
                                                          "05000000 ",  // the count
                                                          Same<int32_t>),
    ChangeRow<CZulIntervalEventRepeatSetIntervalCmdRep>("CZulIntervalEventRepeatSetIntervalCmdRep", int32_t{2},
                                                        "02000000 ",  // the interval
                                                        Same<int32_t>),
    ChangeRow<CZulListEventRepeatSetOccurrencesCmdRep>(
        "CZulListEventRepeatSetOccurrencesCmdRep", Occurrences(),
        "7349FF8D 03000000 01000000 03000000 05000000 ",  // the occurrences, a "CZulListRep_int"
        Same<CZulList<int32_t>>),
    {.command = "CZulSimpleEventRepeatUpdateCmdRep",
     .setUp = KnowSpecs,
     .made =
         [] {
           return CZulCmd(new CZulSimpleEventRepeatUpdateCmdRep(
               Monthly(), CZulDateTime(2026, 12, 1, 0, 0, 0, /*local=*/false), Stamp()));
         },
     .request = MonthlyInFull() + " " +  // the specification
                kBefore +                // the version that it changes
                kStamp,                  // the time stamp
     .requestHolds =
         [](const CZulCmdRep& read) {
           ExpectMonthly(Monthly());
           const auto& update = As<CZulSimpleEventRepeatUpdateCmdRep>(read);
           EXPECT_EQ(update.LastModified(), CZulDateTime(2026, 12, 1, 0, 0, 0, /*local=*/false));
           EXPECT_EQ(update.Timestamp(), Stamp());
         },
     .reply = kStamp,  // the time stamp
     .replyHolds = ExpectNewStamp<CZulSimpleEventRepeatUpdateCmdRep>},
});

}  // namespace
}  // namespace zul::test
