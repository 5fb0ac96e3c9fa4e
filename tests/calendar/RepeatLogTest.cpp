/*
 * Checks what queued changes to a repeat specification do to its database row, and as which bytes
 * two delete entries are streamed. In the table of changes, each setter is built on a version that
 * the row does not hold and on the one that it does, then written through the entry that Queued
 * returns, and the row is fetched again to compare. Insert and delete entries are instead written
 * twice over. The database tests share the key of kHere and kSpec, so the table clears and refills
 * the row before each case. The last test uses no database.
 */
#include <cstdio>
#include <functional>
#include <string>

#include <zul/calendar/CZulEventRepeatPattern.h>
#include <zul/calendar/CZulIntervalEventRepeatSpec.h>
#include <zul/foundation/CZulConflictFreeZone.h>

#include "calendar/EventRepeatSpecRep.h"
#include "calendar/RepeatLogEntries.h"
#include "commands/repeat/RepeatCommands.h"
#include "commands/repeat/RepeatSetterCommands.h"
#include "database/DatabaseTest.h"
#include "database/statements/EventRepeatStatements.h"
#include "support/Dates.h"
#include "support/Streams.h"

namespace zul::test {
namespace {

constexpr LID kHere = 1;
constexpr DID kSpec = 40;

/// The version that the row holds, and a later one.
const CZulDateTime kSeen = AtGMT("2027-01-04 09:00:00");
const CZulDateTime kChanged = AtGMT("2027-01-04 09:00:01");

// The eleven characters hold a date with a four-digit year and the closing null. The time of day
// is left out, so two times on one day look alike here.
std::string DateText(const CZulDateTime& date) {
  if (date == CZulDateTime::NoDate) return "-";
  char text[11];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.GetYear(), date.GetMonth(), date.GetDayOfMonth());
  return text;
}

/// "period interval base patterns(count) description end count occurrences" of the stored row.
std::string Described(const CZulODBCRepeatRecord& row) {
  // Row(false) reads "2 1 0 (0) 'Team' - 5 ": Week is 2, there is no base event, pattern or end
  // date, and the closing space remains because the occurrence text after it is empty. The
  // timestamp is not included and has to be compared separately.
  return std::to_string(row.period) + " " + std::to_string(row.interval) + " " + std::to_string(row.baseEvent.did) +
         " " + row.patterns + "(" + std::to_string(row.patternCount) + ") '" + row.description.ToUtf8() + "' " +
         DateText(row.endDate) + " " + std::to_string(row.eventCount) + " " + row.occurrences;
}

// The series ends either by a count of 5 or by an end date, and the other one is empty (0 or
// NoDate). A case picks the form in which the effect of its change can be seen.
CZulODBCRepeatRecord Row(bool byDate) {
  CZulODBCRepeatRecord row;
  row.key = {kHere, kSpec};
  row.repeatType = CZulEventRepeatSpec::Interval;
  row.period = CZulEventRepeatSpec::Week;
  row.interval = 1;
  row.description = "Team";
  row.eventCount = byDate ? 0 : 5;
  row.endDate = byDate ? AtGMT("2027-02-01 00:00:00") : CZulDateTime::NoDate;
  row.timestamp = kSeen;
  return row;
}

CZulEventRepeatPattern Weekdays(std::initializer_list<int32_t> days) {
  CZulList<int32_t> occurrences;
  for (const int32_t day : days) occurrences.push_back(day);
  return CZulEventRepeatPattern(CZulEventRepeatPattern::DayOfWeek, occurrences);
}

using RepeatRecords = DatabaseTest;

TEST_F(RepeatRecords, AQueuedChangeMovesTheRowOnlyFromTheVersionItWasMadeOn) {
  using Change = std::function<CZulLogEntry(const CZulDateTime& lastModified)>;
  struct Case {
    const char* change;
    bool byDate;
    // Builds the entry for a given last-modified version. It is a function and not a finished
    // entry because a case needs two that differ in that version alone.
    Change entry;
    // What Described gives after the accepted write. Fields that the change does not touch show
    // the values from Row.
    const char* stored;
  };
  const std::string zeros(29, '0');
  const Case cases[] = {
      {"description", false,
       [](auto& seen) {
         return CZulEventRepeatSetDescriptionCmd(kHere, kSpec, "Review", seen, kChanged)->Queued(kHere);
       },
       "2 1 0 (0) 'Review' - 5 "},
      {"period", false,
       [](auto& seen) {
         return CZulEventRepeatSetPeriodCmd(kHere, kSpec, CZulEventRepeatSpec::Month, seen, kChanged)->Queued(kHere);
       },
       "3 1 0 (0) 'Team' - 5 "},
      {"base event", false,
       [](auto& seen) {
         return CZulEventRepeatSetBaseEventCmd(
                    kHere, kSpec, RecordedOID::Of(CZulOID::MakeOID(kHere, 800001, Scope::Event)), seen, kChanged)
             ->Queued(kHere);
       },
       "2 1 800001 (0) 'Team' - 5 "},
      {"patterns", false,
       [](auto& seen) {
         // The stored text is scope 1, the weekdays 2 and 6, then zeros up to 32 characters. The
         // number in brackets is the pattern count, which the row keeps beside the text.
         return CZulEventRepeatSetPatternsCmd(kHere, kSpec, CZulList<CZulEventRepeatPattern>{Weekdays({2, 6})}, seen,
                                              kChanged)
             ->Queued(kHere);
       },
       "2 1 0 12600000000000000000000000000000(1) 'Team' - 5 "},
      {"interval", false,
       [](auto& seen) { return CZulIntervalEventRepeatSetIntervalCmd(kHere, kSpec, 3, seen, kChanged)->Queued(kHere); },
       "2 3 0 (0) 'Team' - 5 "},
      {"end date, which ends the count", false,
       [](auto& seen) {
         // The row starts with a count of 5, which has to come out as 0.
         return CZulIntervalEventRepeatSetEndDateCmd(kHere, kSpec, AtGMT("2027-03-01 00:00:00"), seen, kChanged)
             ->Queued(kHere);
       },
       "2 1 0 (0) 'Team' 2027-03-01 0 "},
      {"count, which ends the end date", true,
       [](auto& seen) {
         // This case starts from the row with an end date, as otherwise its clearing would not
         // show.
         return CZulIntervalEventRepeatSetEventCountCmd(kHere, kSpec, 3, seen, kChanged)->Queued(kHere);
       },
       "2 1 0 (0) 'Team' - 3 "},
      {"occurrences", false,
       [](auto& seen) {
         // An occurrence is stored as the character that lies that far after '0', so 10 becomes a
         // colon.
         return CZulListEventRepeatSetOccurrencesCmd(kHere, kSpec, CZulList<int32_t>{1, 2, 10}, seen, kChanged)
             ->Queued(kHere);
       },
       "2 1 0 (0) 'Team' - 5 12:"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.change);
    // After the case before, the row holds kChanged, so it is deleted and made again at kSeen.
    m_Database.Borrow<CZulODBCEventRepeatDeleteAllStatement>().Execute(kHere);
    m_Database.Borrow<CZulODBCEventRepeatInsertStatement>().Execute(Row(test.byDate));
    // Reads the row anew at each call, so that the comparisons see what the last write left.
    const auto stored = [&] {
      return m_Database.Borrow<CZulODBCEventRepeatFetchStatement>().Fetch(StoredKey{kHere, kSpec}).value();
    };
    const std::string before = Described(stored());

    // The refused write has to come first. The row holds kSeen, so an entry made on kChanged
    // conflicts; after the accepted write below the row holds kChanged, and this entry would match
    // it.
    try {
      test.entry(kChanged).Write(m_Database);
      ADD_FAILURE() << "a change made on a version that the row does not hold was written";
    } catch (const CZulException& failure) {
      EXPECT_EQ(failure.GetType(), Error::Conflict);
    }
    EXPECT_EQ(Described(stored()), before);

    test.entry(kSeen).Write(m_Database);
    EXPECT_EQ(Described(stored()), test.stored);
    EXPECT_EQ(stored().timestamp, kChanged);
  }
}

TEST_F(RepeatRecords, AnInsertOrADeleteThatIsWrittenAgainEndsAsOnce) {
  const CZulIntervalEventRepeatSpec spec(CZulEventRepeatSpec(CZulOID::MakeOID(kHere, kSpec, Scope::EventRepeat)));
  {
    // The block ends the accessor before Queued reads the specification. With fetch=false the data
    // comes from here and is not loaded.
    CZulEventRepeatOIDRepWriteAccessor data(spec, /*fetch=*/false);
    auto* interval = static_cast<CZulIntervalEventRepeatSpecRep*>(data.SetDataRep(new CZulIntervalEventRepeatSpecRep));
    interval->m_Period = CZulEventRepeatSpec::Day;
    interval->m_Interval = 2;
    interval->m_EventCount = 4;
    interval->m_Description = "Stand-up";
  }
  const CZulLogEntry insert = CZulEventRepeatInsertCmdRep::Queued(kHere, spec, kSeen);
  insert.Write(m_Database);
  insert.Write(m_Database);
  // A single element shows that the second write neither added a row nor failed on the key stored
  // by the first.
  EXPECT_EQ(Column("select Description from ZULEventRepeats"), std::vector<std::string>{"Stand-up"});

  const CZulLogEntry remove = CZulEventRepeatDeleteCmdRep::Queued(kHere, kHere, kSpec);
  remove.Write(m_Database);
  // The row is already gone by now, and deleting it again must not throw.
  remove.Write(m_Database);
  EXPECT_EQ(Value("select count(*) from ZULEventRepeats"), "0");
}

TEST(RepeatLogEntry, NamesItsOperationFormAndSpecificationAfterTheHead) {
  // The numbers 5, 7 and 40 differ so that each can be found in the bytes: 5 in the head, 7 as the
  // LID, and 40 as hex 28 for the DID, with the lowest byte first.
  const CZulConflictFreeZone zone;
  const std::string nobody = " 00 00 00 00 00 00 00 00 00 00 00 00";
  const std::string head = std::string(kStreamHeader) + " 05 00 00 00" + nobody + nobody + " 00 00 01 00";
  // The class's token, the size, the head, then the operation, the form, 0, the LID and the DID.
  EXPECT_EQ(Streamed(CZulEventRepeatDeleteCmdRep::Queued(5, 7, 40)),
            "A9 9C 94 B0 41 00 00 00 " + head + " 04 00 00 00 01 00 00 00 00 00 00 00 07 00 00 00 28 00 00 00");
  // Differs from the entry above in the operation alone, 5 instead of 4.
  EXPECT_EQ(Streamed(CZulEventRepeatDeleteLocalCmdRep::Queued(5, 7, 40)),
            "A9 9C 94 B0 41 00 00 00 " + head + " 05 00 00 00 01 00 00 00 00 00 00 00 07 00 00 00 28 00 00 00");
}

}  // namespace
}  // namespace zul::test
