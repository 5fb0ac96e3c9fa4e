/*
 * Checks that a new object with many kinds of values is saved by the time the call returns, and
 * that writing its insert again changes nothing. EveryKind builds the values, StoreEveryKind
 * stores them with a category, and ExpectEveryKind compares what a later client reads with
 * AsStored. Between storing and reading the tests kill or restart the server, so what is read
 * comes from what was saved. Queries count the rows themselves, and further tests cover the right
 * to create, amounts of money and the notification.
 */
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <zul/objects/CZulObject.h>
#include <zul/objects/CZulTempObjectTemplate.h>
#include <zul/types/CZulAttribute.h>
#include <zul/types/CZulAttributeList.h>
#include <zul/types/CZulKeywordList.h>
#include <zul/types/Keywords.h>

#include "commands/object/InsertCommands.h"
#include "database/CZulODBCConnection.h"
#include "servers/SessionStore.h"
#include "support/Listener.h"
#include "support/ServerTest.h"
#include "types/Types.h"

namespace zul::test {
namespace {

using ObjectInsert = ServerTest;
using Predefined = CZulKeyword::Predefined;

/// In local time, as times are read back: the same instant in GMT is another value.
CZulDateTime Start() { return CZulDateTime(2026, 12, 28, 9, 30, 15, /*local=*/false).GetLocalTime(); }
// A function and not a constant, so that the conversion to local time happens after a test has set
// the zone; a constant would be converted before any test runs.
CZulDateTime End() { return CZulDateTime(2026, 12, 28, 11, 0, 0, /*local=*/false).GetLocalTime(); }

// Takes a piece of text because a std::string can be filled with single bytes only, and "ø" is two
// bytes in UTF-8: a count of 250 gives 250 characters in 500 bytes.
std::string Repeated(std::string_view piece, size_t count) {
  std::string text;
  while (count--) text += piece;
  return text;
}

/// Each native keyword, and a value of every other kind that is no blob or time block, all of the local server. The
/// company is 120 characters long.
CZulKeywordList EveryKind() {
  const CZulServer& here = CZulServer::LocalServer;
  CZulKeywordList keywords;
  for (const Predefined id : {Predefined::Last_Name, Predefined::First_Name, Predefined::Middle_Name, Predefined::Title,
                              Predefined::Home_City, Predefined::Home_Country, Predefined::Home_State,
                              Predefined::Work_City, Predefined::Work_Country, Predefined::Work_State}) {
    // The number of the keyword is part of its text, so no two of these columns hold the same
    // value and a mix-up between them would show.
    keywords.push_back(CZulStringKeyword(id, "Ålesund 日本 " + std::to_string(static_cast<int>(id)), here));
  }
  keywords.push_back(CZulStringKeyword(Predefined::Company, std::string(120, 'c'), here));
  keywords.push_back(CZulStringKeyword(Predefined::Home_Zip, "1234567890", here));
  keywords.push_back(CZulStringKeyword(Predefined::Work_Zip, "N-5003", here));
  keywords.push_back(CZulEMailKeyword(Predefined::Email, "zoë@example.org", here));
  keywords.push_back(CZulPhoneKeyword(Predefined::Work_Phone, "+47 55 00 00 01", here));
  keywords.push_back(CZulPhoneKeyword(Predefined::Home_Phone, "+47 55 00 00 02", here));
  keywords.push_back(CZulDateTimeRangeKeyword(Predefined::Time_Range, CZulDateTimeRange(Start(), End()), here));
  keywords.push_back(CZulDateTimeKeyword(Predefined::Due_Date, End(), here));
  keywords.push_back(CZulIntKeyword(Predefined::Completion, 40, here));
  keywords.push_back(CZulIntKeyword(Predefined::Priority, 2, here));
  keywords.push_back(CZulIntKeyword(Predefined::Event_Type, 3, here));

  const auto type = [](const char* name, Scope kind) { return LocalType(name, kind); };
  // Three values of one type, so their order counts as well. In UTF-8 they take 498, 500 and 2050
  // bytes.
  for (const size_t length : {249U, 250U, 1025U}) {
    keywords.push_back(CZulStringKeyword(type("Note", Scope::StringType), Repeated("ø", length)));
  }
  keywords.push_back(CZulURLKeyword(type("Home page", Scope::URLType), "https://example.org/ø"));
  // The identifier names the server itself, which exists. One that names nothing would be left out
  // when the object is loaded, and the comparison would fail.
  keywords.push_back(CZulOIDKeyword(type("Colleague", Scope::OIDType), CZulServer::LocalServer));
  keywords.push_back(CZulDateTimeKeyword(type("Met", Scope::DateTimeType), Start()));
  keywords.push_back(CZulDateKeyword(type("Born", Scope::DateType), Start().GetDate()));
  keywords.push_back(CZulTimeKeyword(type("Calls at", Scope::TimeType), Start().GetTime()));
  keywords.push_back(
      CZulDateTimeRangeKeyword(type("Away", Scope::DateTimeRangeType), CZulDateTimeRange(Start(), End())));
  keywords.push_back(CZulIntKeyword(type("Children", Scope::IntegerType), -3));
  keywords.push_back(CZulBooleanKeyword(type("Vegetarian", Scope::BooleanType), true));
  // 1.875 is 1 + 7/8, which binary floating point holds exactly, so the value can be compared for
  // equality after its way through the database.
  keywords.push_back(CZulFloatKeyword(type("Height", Scope::FloatType), 1.875));
  keywords.push_back(CZulCurrencyKeyword(type("Owes", Scope::CurrencyType), CZulCurrency("-12.5")));
  return keywords;
}

/// A new object of the local server with every kind of value and a category.
std::pair<LID, DID> StoreEveryKind() {
  const AsAdministrator administrator;
  CZulTempObjectTemplate<CZulObject> draft(Scope::Object, CZulServer::LocalServer, CZulACL::NoACL);
  draft.AddKeywordsP(EveryKind());
  CZulAttributeList attributes;
  // The category is set apart from the keywords, but it is stored as a row of ZULValues like the
  // values of types made here.
  attributes.push_back(CZulAttribute(LocalType("Friends", Scope::AttributeType)));
  draft.SetAttributes(attributes);
  const CZulObject stored(draft, /*saveAsNew=*/true, /*onLocalServer=*/false, /*copyTimeBlocking=*/false);
  return {stored.GetLocationID(), stored.GetDataID()};
}

CZulStringKeyword Company(const CZulString& text) {
  return CZulStringKeyword(Predefined::Company, text, CZulServer::LocalServer);
}

/// What the object should read as: the company cut to its column.
CZulKeywordList AsStored() {
  CZulKeywordList keywords;
  for (const CZulKeyword& keyword : EveryKind()) {
    // Compares types, not texts, so the company of 120 characters is swapped for one of 99 and the
    // other values stay as EveryKind made them.
    keywords.push_back(keyword.GetType() == Company("").GetType() ? Company(std::string(99, 'c')) : keyword);
  }
  return keywords;
}

void ExpectEveryKind(LID lid, DID did) {
  const AsAdministrator administrator;
  const CZulObject object = CZulObject::FindObject(lid, did, /*mustExist=*/true);
  // Compares the whole list, so a value that is lost, added or altered fails here. The length of
  // the company is then checked without the help of AsStored.
  EXPECT_TRUE(object.GetKeywords(/*excludePrivate=*/false) == AsStored());
  EXPECT_EQ(CZulStringKeyword(object.GetFirstKeyword(Company(""))).GetValue().len(), 99);
  EXPECT_FALSE(object.GetAttribute(CZulAttribute(LocalType("Friends", Scope::AttributeType))).IsNull());
}

TEST_F(ObjectInsert, EveryKindOfValueIsThereAfterAKillRightAfterTheCall) {
  // Stored times are GMT whatever the zone of the instance, which the server and its clients share.
  setenv("TZ", "Pacific/Chatham", /*overwrite=*/1);
  // In December this zone is 13 hours 45 minutes ahead of GMT. The start, 9:30:15 GMT, is 23:15:15
  // there, and the end, 11:00 GMT, is 0:45 on the next day, so a lost or doubled conversion
  // changes dates as well as times.
  const auto [lid, did] = InClient(StoreEveryKind);
  ASSERT_NE(did, 0U);
  // A kill leaves the server no time to finish pending work, so the insert must have been saved
  // before the call returned.
  KillServer();
  StartServer();
  InClient(ExpectEveryKind, lid, did);
  EXPECT_EQ(Query("select count(*) from ZULObjects where OID_DID = " + std::to_string(did)), Rows{"1"});
  // Three notes, ten values of other types made here and one category make 14. The native keywords
  // are columns of the row in ZULObjects and add nothing to this count.
  EXPECT_EQ(Query("select count(*) from ZULValues where Record_DID = " + std::to_string(did) +
                  " and Local = 1 and Column_LID <> 0"),
            Rows{"14"});
}

// Two rounds, so that the second start meets the rows as the first one left them. An insert that
// added its rows once more would give 28.
TEST_F(ObjectInsert, AnInsertWrittenAgainAfterARestartChangesNothing) {
  const auto [lid, did] = InClient(StoreEveryKind);
  // Whatever the file still holds is written again at each start.
  for (int time = 0; time < 2; ++time) {
    KillServer();
    StartServer();
    InClient(ExpectEveryKind, lid, did);
  }
  EXPECT_EQ(Query("select count(*) from ZULValues where Record_DID = " + std::to_string(did)), Rows{"14"});
  // The count alone is not enough: an insert that failed on rows already there would leave 14 as
  // well.
  EXPECT_EQ(ServerLog().find("ReplayLog failure"), std::string::npos);
}

// The user is made by a client acting as administrator and logs in from another one, where no
// administrator scope is open.
TEST_F(ObjectInsert, NeedsTheRightToCreateObjects) {
  InClient([] {
    const AsAdministrator administrator;
    CZulUser::MakeUser(CZulServer::LocalServer, "Reader", /*orExisting=*/false).DenyCreateObject();
  });
  InClient([] {
    const CZulUser reader = CZulUser::FindUser("Reader", CZulServer::LocalServer);
    SessionStore::Open({{reader, reader}});
    // Built outside ErrorOf, so the error has to come from the constructor that stores the draft.
    CZulTempObjectTemplate<CZulObject> draft(Scope::Object, CZulServer::LocalServer, CZulACL::NoACL);
    EXPECT_EQ(ErrorOf([&] { CZulObject(draft, /*saveAsNew=*/true, false, false); }), Error::NoCreateAccess);
  });
  EXPECT_EQ(Query("select count(*) from ZULObjects where OID_Type = 1"), Rows{"0"});
}

// Runs the insert command straight on a database connection. The first run meets the rows that
// StoreEveryKind left, the second those of the first run, and 14 rows must remain, not 28 or 42.
TEST_F(ObjectInsert, AnInsertThatIsWrittenAgainIsHarmless) {
  const auto [lid, did] = InClient(StoreEveryKind);
  RestartServer();
  InClient(
      [](LID objectLID, DID objectDID) {
        const AsAdministrator administrator;
        const CZulObject object = CZulObject::FindObject(objectLID, objectDID, /*mustExist=*/true);
        // Taken from the loaded object, so the command repeats what was stored, with the company
        // already cut to 99 characters.
        const CZulKeywordList keywords = object.GetKeywords(/*excludePrivate=*/false);
        const CZulAttributeList attributes = object.GetAttributes(/*excludePrivate=*/false);
        // As recovery writes an entry whose rows were committed just before a crash.
        CZulODBCConnection database;
        for (int time = 0; time < 2; ++time) {
          CZulObjectInsertCmd(object, CZulKeywordList(), keywords, CZulAttributeList(), attributes, Locality::Local,
                              object.GetLastModified(/*fetch=*/false), object.GetConflictTime(), /*lastModifier=*/0)
              .RunOn(database);
        }
      },
      lid, did);
  EXPECT_EQ(Query("select count(*) from ZULValues where Record_DID = " + std::to_string(did)), Rows{"14"});
}

TEST_F(ObjectInsert, AnAmountReadsBackAsTheTextThatWasStoredAndTheDatabaseHasItsNumber) {
  // An amount too large for its column is kept as text alone; a long text is kept whole, as texts are.
  const std::string huge = "1" + std::string(30, '0');
  // Each pair is the text stored and the text to be read. They are equal throughout: separators,
  // signs, currencies and trailing zeros must come back as written.
  const std::vector<std::pair<std::string, std::string>> amounts = {
      {"1234567.125000", "1234567.125000"},
      {"$1,234.50", "$1,234.50"},
      {"-0.25 EUR", "-0.25 EUR"},
      {"free", "free"},
      {huge, huge},
      {"12.50 " + std::string(300, 'x'), "12.50 " + std::string(300, 'x')}};
  const auto [lid, did] = InClient(
      [](const std::vector<std::pair<std::string, std::string>>& table) {
        const AsAdministrator administrator;
        const CZulType owes = LocalType("Owes", Scope::CurrencyType);
        CZulTempObjectTemplate<CZulObject> draft(Scope::Object, CZulServer::LocalServer, CZulACL::NoACL);
        // All six are of one type, so their sequence follows the table. The loop over the keywords
        // and the query at the end both rely on that order.
        for (const auto& [stored, read] : table) draft.AddKeywordP(CZulCurrencyKeyword(owes, CZulCurrency(stored)));
        const CZulObject object(draft, /*saveAsNew=*/true, /*onLocalServer=*/false, /*copyTimeBlocking=*/false);
        return std::pair{object.GetLocationID(), object.GetDataID()};
      },
      amounts);
  RestartServer();
  InClient(
      [](LID objectLID, DID objectDID, const std::vector<std::pair<std::string, std::string>>& table) {
        const AsAdministrator administrator;
        const CZulObject object = CZulObject::FindObject(objectLID, objectDID, /*mustExist=*/true);
        const CZulKeywordList keywords = object.GetKeywords(/*excludePrivate=*/false);
        // Stops the test if the counts differ, as the loop below indexes the keywords by the size
        // of the table.
        ASSERT_EQ(keywords.size(), static_cast<int>(table.size()));
        for (size_t index = 0; index < table.size(); ++index) {
          EXPECT_EQ(CZulCurrencyKeyword(keywords[static_cast<int>(index)]).GetValue().ToUtf8(), table[index].second);
        }
      },
      lid, did, amounts);
  // Multiplied by 1000 and cast to a whole number, amounts of up to three decimals compare
  // exactly: 1234567.125 gives 1234567125, "$1,234.50" gives 1234500 and "-0.25 EUR" gives -250.
  // "free" has no number and the 1 with thirty zeros does not fit, so both are NULL. The last text
  // is long, but its 12.50 is still found and gives 12500.
  EXPECT_EQ(Query("select coalesce(cast(cast(MoneyValue * 1000 as bigint) as varchar), 'NULL') from ZULValues "
                  "where Column_Type = 36 order by SequenceNumber"),
            Rows({"1234567125", "1234500", "-250", "NULL", "NULL", "12500"}));
}

TEST_F(ObjectInsert, IsHeardInAnotherProcess) {
  // The client signals once its listener exists, and the test waits for that before it stores the
  // object. In the other order the insert could be over before anyone listened.
  auto listening = SpawnClient([] {
    Listener listener(Notification::ObjectInserted, /*polled=*/false);
    Reach("listening");
    return listener.AwaitCallbacks();
  });
  Await("listening");
  const auto [lid, did] = InClient(StoreEveryKind);
  // One event for the whole object, however many values it has.
  EXPECT_EQ(listening.Wait(), Heard{"ObjectInserted " + std::to_string(did)});
}

}  // namespace
}  // namespace zul::test
