/*
 * Kills the server, once after a batch of writes and then repeatedly in the middle of them, and
 * checks from new clients what it kept. Work runs in client functions that share nothing but the
 * DID handed to them, so what a later client finds must come from the server. The first test
 * builds its input and its expectation from one function and compares them type by type. The
 * second has a writer that marks each step once its calls have returned; the test reads those
 * marks after every kill and holds the stored steps against them.
 */
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulContact.h>
#include <zul/servers/CZulServer.h>
#include <zul/types/CZulAttribute.h>
#include <zul/types/CZulKeywordList.h>
#include <zul/types/Keywords.h>

#include "platform/Process.h"
#include "servers/CZulSlotConnection.h"
#include "servers/SessionStore.h"
#include "support/ServerTest.h"

namespace zul::test {
namespace {

using Durability = ServerTest;

const CZulServer& local = CZulServer::LocalServer;

// The scope object comes first and lives to the closing brace, so both the lookup of the
// administrator and the opening of the session run under it, and the caller's later work does not.
void LogInAsAdministrator() {
  const CZulSystemUserScope systemUser;
  const CZulUser administrator = CZulUser::Administrator(local);
  SessionStore::Open({{administrator, administrator}});
}

CZulObject Found(DID did) { return CZulObject::FindObject(local.GetServerLID(), did, /*mustExist=*/true); }

// Writer and checker both make their types here from the same name and scope, which is what lets
// the expected values match the stored ones.
CZulType Field(const char* name, Scope kind) { return CZulType(name, kind, local, CZulType::NoType, CZulACL::NoACL); }

CZulAttribute Durable() { return CZulAttribute("Durable", local, CZulType::NoType, CZulACL::NoACL); }

/// `length` characters of `piece` over and over.
std::string Repeated(std::u16string_view piece, size_t length) {
  // The length counts UTF-16 units, not bytes: 249 units of "ñ·" end in "ñ" and take 498 bytes of
  // UTF-8. `piece` must not be empty, or the loop never ends.
  std::u16string text;
  while (text.size() < length) text += piece;
  return CZulString(text.substr(0, length)).ToUtf8();
}

/// A range in the afternoon of a day on which the clocks of the zone below change.
CZulDateTimeRange Afternoon() {
  return CZulDateTimeRange(CZulDateTime(2026, 4, 5, 14, 30, 0), CZulDateTime(2026, 4, 5, 16, 0, 0));
}

/// Every native field, with the company too long for its column, and a value of every other kind but attributes, blobs
/// and time blocks. `stored` gives the company as it comes back.
CZulKeywordList EveryKind(bool stored) {
  // The piece has 9 units, so 99 is exactly eleven of them and ends in a space, while 120 ends in
  // "Zoë". The stored text is therefore a plain prefix of the one sent, and losing its last space
  // would fail the test.
  const std::string company = Repeated(u"Zoë & Co ", stored ? 99 : 120);
  // Due_Date lies in the hour that Zurich's clocks run through twice, on the night when they go
  // back from 3:00 to 2:00.
  CZulKeywordList values{
      CZulStringKeyword(Predefined::Last_Name, "Ångström", local),
      CZulStringKeyword(Predefined::First_Name, "Zoë", local),
      CZulStringKeyword(Predefined::Middle_Name, "Мария", local),
      CZulDateTimeRangeKeyword(Predefined::Time_Range, Afternoon(), local),
      CZulDateTimeKeyword(Predefined::Due_Date, CZulDateTime(2026, 10, 25, 2, 30, 0), local),
      CZulStringKeyword(Predefined::Company, CZulString(company), local),
      CZulEMailKeyword(Predefined::Email, "zoe@example.org", local),
      CZulStringKeyword(Predefined::Title, "東京の会議", local),
      CZulPhoneKeyword(Predefined::Work_Phone, "+41 44 123 45 67", local),
      CZulPhoneKeyword(Predefined::Home_Phone, "+41 44 765 43 21", local),
      CZulStringKeyword(Predefined::Home_City, "Zürich", local),
      CZulStringKeyword(Predefined::Home_Country, "Schweiz", local),
      CZulStringKeyword(Predefined::Home_State, "ZH", local),
      CZulStringKeyword(Predefined::Home_Zip, "8001", local),
      CZulStringKeyword(Predefined::Work_City, "Genève", local),
      CZulStringKeyword(Predefined::Work_Country, "Suisse", local),
      CZulStringKeyword(Predefined::Work_State, "GE", local),
      CZulStringKeyword(Predefined::Work_Zip, "1201", local),
      CZulIntKeyword(Predefined::Completion, 40, local),
      CZulIntKeyword(Predefined::Priority, -3, local),
      CZulIntKeyword(Predefined::Event_Type, 4, local),
  };
  // Each length has a type of its own, such as "Text of 249", so a failure names the length that
  // went wrong.
  for (const size_t length : {249, 250, 1025}) {
    const std::string name = "Text of " + std::to_string(length);
    values.push_back(CZulStringKeyword(Field(name.c_str(), Scope::StringType), CZulString(Repeated(u"ñ·", length))));
  }
  values.push_back(CZulURLKeyword(Field("Link", Scope::URLType), "https://example.org/ü"));
  values.push_back(CZulPhoneKeyword(Field("Pager", Scope::PhoneType), "+1 555 0100"));
  values.push_back(CZulEMailKeyword(Field("Mail", Scope::EMailType), "ü@example.org"));
  values.push_back(CZulOIDKeyword(Field("Manager", Scope::OIDType), CZulUser::Administrator(local)));
  // Noon on the day when Zurich's clocks go forward.
  values.push_back(CZulDateTimeKeyword(Field("Met", Scope::DateTimeType), CZulDateTime(2026, 3, 29, 12, 0, 0)));
  // A day before 1970, for which a count of seconds since then would be negative.
  values.push_back(CZulDateKeyword(Field("Born", Scope::DateType), CZulDateTime(1815, 12, 10, 0, 0, 0)));
  values.push_back(CZulTimeKeyword(Field("Wakes", Scope::TimeType), CZulDateTime(2026, 1, 1, 6, 45, 0).GetTime()));
  values.push_back(CZulDateTimeRangeKeyword(Field("Away", Scope::DateTimeRangeType), Afternoon()));
  // The largest signed 32-bit integer.
  values.push_back(CZulIntKeyword(Field("Rooms", Scope::IntegerType), 2147483647));
  values.push_back(CZulBooleanKeyword(Field("Active", Scope::BooleanType), true));
  values.push_back(CZulFloatKeyword(Field("Height", Scope::FloatType), 1.6180339887498949));
  values.push_back(CZulCurrencyKeyword(Field("Salary", Scope::CurrencyType), CZulCurrency("1234567.125")));
  return values;
}

/// The texts of what an object holds, by type, so that a failure shows what differs.
std::map<std::string, std::vector<std::string>> Texts(const CZulKeywordList& values) {
  // Keyed by type name; several values of one type stay in the order of the list, so a changed
  // order counts as a difference.
  std::map<std::string, std::vector<std::string>> texts;
  for (const CZulKeyword& value : values) {
    std::string text = value.GetSortString().ToUtf8();
    if (value.GetType().GetScope() == Scope::FloatType) {
      char digits[32];
      // 17 significant digits tell any two different doubles apart, so a value rounded on its way
      // through the server shows here.
      std::snprintf(digits, sizeof digits, "%.17g", CZulFloatKeyword(value).GetValue());
      text = digits;
    } else if (value.GetType().GetScope() == Scope::CurrencyType) {
      text = CZulCurrencyKeyword(value).GetValue().GetDecimalText().value_or("?");
    }
    texts[value.GetType().GetName().ToUtf8()].push_back(text);
  }
  return texts;
}

/// Type by type, so that a failure names what differs.
void ExpectSameTexts(const CZulKeywordList& actual, const CZulKeywordList& expected) {
  const auto got = Texts(actual);
  const auto wanted = Texts(expected);
  // A type that is missing compares as an empty list instead of making at() throw, so the
  // remaining types are still checked.
  for (const auto& [type, texts] : wanted) {
    EXPECT_EQ(got.contains(type) ? got.at(type) : std::vector<std::string>{}, texts) << type;
  }
  // The loop above looks only at what was wanted; this one finds types that nobody asked for.
  for (const auto& [type, texts] : got) EXPECT_TRUE(wanted.contains(type)) << type << " is more";
}

TEST_F(Durability, EveryKindOfValueIsThereAfterAKillInAnotherZone) {
  setenv("TZ", "Europe/Zurich", /*overwrite=*/1);
  const DID made = InClient([] {
    LogInAsAdministrator();
    const CZulContact contact(local, CZulACL::NoACL);
    contact.SetKeywords(EveryKind(/*stored=*/false));
    contact.AddAttribute(Durable());
    return contact.GetDataID();
  });
  KillServer();
  InClient(
      [](DID did) {
        LogInAsAdministrator();
        const CZulContact object(Found(did));
        ExpectSameTexts(object.GetKeywords(/*excludePrivate=*/false), EveryKind(/*stored=*/true));
        // The texts explain a failure, but the lists' own comparison also has to hold.
        EXPECT_TRUE(object.GetKeywords(/*excludePrivate=*/false) == EveryKind(/*stored=*/true));
        // Checked by itself, because EveryKind has no attribute and the comparisons above expect
        // none among the keywords.
        EXPECT_FALSE(object.GetAttribute(Durable()).IsNull());
        EXPECT_EQ(object.GetCompany().len(), 99);
        for (const size_t length : {249, 250, 1025}) {
          const std::string name = "Text of " + std::to_string(length);
          const CZulString internal = CZulType::MakeInternalName(CZulString(name));
          EXPECT_EQ(object.GetStringKeywordValue(internal).ToUtf8(), Repeated(u"ñ·", length)) << name;
        }
      },
      made);
}

// All steps share one type, so AddKeyword gathers them on the object, and a lost or repeated step
// shows in their count.
CZulStringKeyword Step(int step) {
  return CZulStringKeyword(Field("Step", Scope::StringType), CZulString("step " + std::to_string(step)));
}

std::string Acknowledged(int step) { return "acknowledged " + std::to_string(step); }

/// Adds one step after another, each also as the object's priority, and marks each that has returned. It ends only
/// when it is killed.
void WriteSteps(DID did, int first) {
  try {
    LogInAsAdministrator();
    const CZulObject object = Found(did);
    for (int step = first;; ++step) {
      // The mark comes last: once it is there, both changes have returned. Set any earlier, it
      // could vouch for a change that the kill cut off.
      object.AddKeyword(Step(step));
      object.ReplaceKeyword(CZulIntKeyword(Predefined::Priority, step, local));
      Reach(Acknowledged(step));
    }
  } catch (const CZulException&) {
    // The server has gone; what this has marked is what counts.
  }
  WaitForever();
}

TEST_F(Durability, KillsAtAnyMomentLoseNoAcknowledgedChangeAndRepeatNone) {
  const DID made = InClient([] {
    LogInAsAdministrator();
    return CZulObject(local, CZulACL::NoACL).GetDataID();
  });
  // The same seed picks the same targets again, though how far the writer gets beyond them still
  // varies.
  std::minstd_rand random(testing::UnitTest::GetInstance()->random_seed());
  std::vector<int> acknowledged;
  int next = 1;
  constexpr int kRounds = 4;
  // If steps 1 to 15 are marked when the kill comes, they are recorded, 16 is skipped as the one
  // in flight, and the next round starts at 17.
  for (int round = 0; round < kRounds; ++round) {
    {
      auto writer = SpawnClient(WriteSteps, made, next);
      // Between 0 and 39 steps after the first of this round, so the kills fall at different
      // depths.
      const int target = next + static_cast<int>(random() % 40);
      WaitUntil([&] { return Reached(Acknowledged(target)); });
      KillServer();
    }
    while (Reached(Acknowledged(next))) acknowledged.push_back(next++);
    // The step in flight at the kill may or may not be there, so the next round does not write it again.
    ++next;
    // Once more while it starts, when it may be repeating what it had queued.
    const size_t logged = ServerLog().size();
    Process recovering = Process::Spawn({.program = ServerProgram(),
                                         .environment = m_Server.GetEnvironment(),
                                         .outputFile = m_Server.PathOf(CZulSlotConnection::kLogFile)});
    // New output in the log shows that the server is under way; the second condition ends the wait
    // if the process has stopped by itself.
    WaitUntil([&] { return ServerLog().size() > logged || !recovering.IsAlive(); });
    recovering.Kill();
    recovering.Join();
  }
  const std::vector<std::string> steps = InClient(
      [](DID did) {
        LogInAsAdministrator();
        std::vector<std::string> texts;
        // Steps start at 1, so "step 0" is never written; it only lends its type to the query.
        for (const CZulKeyword& step : Found(did).GetKeywords(Step(0))) {
          texts.push_back(CZulStringKeyword(step).GetValue().ToUtf8());
        }
        return texts;
      },
      made);
  std::map<std::string, int> counts;
  for (const std::string& step : steps) ++counts[step];
  // A lost step gets a count of 0 from operator[], so it fails here and again in the loop below,
  // which also covers the steps in flight.
  for (const int step : acknowledged) EXPECT_EQ(counts["step " + std::to_string(step)], 1) << step;
  for (const auto& [step, count] : counts) EXPECT_EQ(count, 1) << step;
  EXPECT_LE(steps.size(), acknowledged.size() + kRounds) << "at most the step in flight of each round";
  const Rows priority = Query("select _Priority from ZULObjects where OID_DID = " + std::to_string(made));
  ASSERT_EQ(priority.size(), 1u);
  // Not equality: the step in flight may have replaced the priority without being marked. The last
  // entry is the highest, since steps are recorded in ascending order.
  EXPECT_GE(std::stoi(priority.front()), acknowledged.back());
}

}  // namespace
}  // namespace zul::test
