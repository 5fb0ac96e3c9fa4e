/*
 * Checks the lists of choices that a type offers, from a client's call down to the rows in the
 * database. Clients set, add or remove choices on types of their own, and later clients read them
 * back, in several tests after the server was restarted or killed, so that the answer cannot come
 * from the first client's memory. Some tests also count or read rows by SQL, past the server.
 * Changes are made in an administrator's session, except where a test is about missing rights or
 * merely creates a type.
 */
#include <string>

#include <zul/directory/CZulACL.h>
#include <zul/objects/CZulContact.h>
#include <zul/types/CZulValue.h>
#include <zul/types/Keywords.h>

#include "commands/value/TypeValueCommands.h"
#include "servers/CZulLogEntry.h"
#include "support/ServerTest.h"
#include "types/CZulKeywordRep.h"
#include "types/Types.h"

namespace zul::test {
namespace {

using ChoiceLists = ServerTest;

// 300 characters, with digits at the end, so that a text cut off anywhere differs from the whole.
const std::string kLong = std::string(290, 'x') + "0123456789";

// Keeps the order of the list, which the tests compare as well. It reads each choice as a string,
// so it suits string types.
std::vector<std::string> TextsOf(const CZulType& type) {
  std::vector<std::string> texts;
  for (const CZulValue& choice : type.GetValueList()) {
    texts.push_back(CZulStringKeyword(choice.GetKeyword()).GetValue().ToUtf8());
  }
  return texts;
}

CZulValue Choice(const CZulType& type, const std::string& text) { return CZulValue(CZulStringKeyword(type, text)); }

TEST_F(ChoiceLists, AreReplacedWholeAndSurviveARestart) {
  InClient([] {
    const AsAdministrator administrator;
    const CZulType colour = LocalType("Colour", Scope::StringType);
    colour.SetValueList({Choice(colour, "a"), Choice(colour, "b")});
    // "b" is in both lists and "a" just in the first, so a merge would show as a leftover "a", and
    // an unchanged order as "b" in second place.
    colour.SetValueList({Choice(colour, "b"), Choice(colour, kLong)});
    EXPECT_THAT(TextsOf(colour), testing::ElementsAre("b", kLong));
    // The choices were made without a DID; those read back must have one.
    for (const CZulValue& choice : colour.GetValueList()) EXPECT_NE(choice.GetDID(), 0U);
  });
  InClient([] { EXPECT_THAT(TextsOf(LocalType("Colour", Scope::StringType)), testing::ElementsAre("b", kLong)); });
  RestartServer();
  InClient([] { EXPECT_THAT(TextsOf(LocalType("Colour", Scope::StringType)), testing::ElementsAre("b", kLong)); });
  // Four choices were set in two calls. Two rows mean that those of the first list are gone from
  // the table, not merely hidden from clients.
  EXPECT_EQ(Query("select count(*) from ZULValues where Column_LID = 0 and Column_Type = 3"), Rows({"2"}));
}

// Setting a list keeps duplicates, whereas AddValue, tested further down, leaves out a value that
// the list already has.
TEST_F(ChoiceLists, AValueSetTwiceIsReadTwice) {
  InClient([] {
    const AsAdministrator administrator;
    const CZulType tag = LocalType("Tag", Scope::StringType);
    tag.SetValueList({Choice(tag, "x"), Choice(tag, "x")});
  });
  RestartServer();
  InClient([] { EXPECT_THAT(TextsOf(LocalType("Tag", Scope::StringType)), testing::ElementsAre("x", "x")); });
}

TEST_F(ChoiceLists, AmountsAreStoredAsNumbers) {
  InClient([] {
    const AsAdministrator administrator;
    const CZulType price = LocalType("Price", Scope::CurrencyType);
    // The rows expected below are these amounts times 100: 1234.50 gives 123450 and -0.25 gives
    // -25. "free" holds no number, so its column is null. Ordering by DID gives the order of this
    // list.
    price.SetValueList({CZulValue(CZulCurrencyKeyword(price, CZulCurrency("$1,234.50"))),
                        CZulValue(CZulCurrencyKeyword(price, CZulCurrency("-0.25 EUR"))),
                        CZulValue(CZulCurrencyKeyword(price, CZulCurrency("free")))});
  });
  // In cents, since the engines print decimals with different numbers of places.
  EXPECT_EQ(Query("select coalesce(cast(cast(MoneyValue * 100 as integer) as varchar), 'NULL') from ZULValues "
                  "where Column_Type = 36 order by Column_DID"),
            Rows({"123450", "-25", "NULL"}));
}

TEST_F(ChoiceLists, AddOnceRemoveByDIDAndStampTheType) {
  InClient([] { LocalType("Size", Scope::IntegerType); });
  // The stamp is changed while no server runs, so the next one has to read it from the database.
  // Stopping comes after the client, as the update needs the row of the type.
  StopServer();
  Query("update ZULTypes set xTimestamp = '2000-01-01 00:00:00.000' where Name = 'Size'");
  StartServer();
  InClient([] {
    const AsAdministrator administrator;
    const CZulType size = LocalType("Size", Scope::IntegerType);
    // Makes sure that the old stamp has arrived; otherwise the comparison after AddValue would
    // prove nothing.
    EXPECT_EQ(size.GetLastModified().GetYear(), 2000);
    size.AddValue(CZulValue(CZulIntKeyword(size, 1)));
    EXPECT_GT(size.GetLastModified().GetYear(), 2000);
    size.AddValue(CZulValue(CZulIntKeyword(size, 2)));
    // 1 is on the list already, so the size stays at 2.
    size.AddValue(CZulValue(CZulIntKeyword(size, 1)));
    ASSERT_EQ(size.GetValueList().size(), 2);

    // Another value under the DID of the first choice removes that choice.
    const DID first = size.GetValueList()[0].GetDID();
    // The value 99 is not on the list, so just the DID can match. The choice 1 goes and 2 stays.
    size.RemoveValue(CZulValue(CZulIntKeyword(size, 99), first));
    ASSERT_EQ(size.GetValueList().size(), 1);
    EXPECT_EQ(CZulIntKeyword(size.GetValueList()[0].GetKeyword()).GetValue(), 2);
    // The reverse case: the value 2 is on the list but the DID is not, so nothing is removed and
    // no error is raised.
    size.RemoveValue(CZulValue(CZulIntKeyword(size, 2), 424242));
    EXPECT_EQ(size.GetValueList().size(), 1);
    // One choice is left, yet the count is 0: choices do not count as values of the type.
    EXPECT_EQ(CZulTypeCountValuesCmd(size).Send(size.GetLocationID())->Count(), 0);
    EXPECT_EQ(
        ErrorOf([&] { size.AddValue(CZulValue(CZulStringKeyword(CZulKeyword::Title, "x", CZulServer::LocalServer))); }),
        Error::WrongDataType);
    // A keyword without a type is refused with a different error from one of the wrong type.
    // Neither attempt may change the list.
    EXPECT_EQ(ErrorOf([&] { size.AddValue(CZulValue(CZulIntKeyword())); }), Error::InvalidType);
    EXPECT_EQ(size.GetValueList().size(), 1);
  });
  RestartServer();
  InClient([] {
    const CZulType size = LocalType("Size", Scope::IntegerType);
    ASSERT_EQ(size.GetValueList().size(), 1);
    EXPECT_EQ(CZulIntKeyword(size.GetValueList()[0].GetKeyword()).GetValue(), 2);
    EXPECT_GT(size.GetLastModified().GetYear(), 2000);
  });
  // The stamp must have reached the table too. The bound lies after the 2000 set above, so the old
  // stamp would give 0.
  EXPECT_EQ(Query("select count(*) from ZULTypes where Name = 'Size' and xTimestamp > '2001-01-01'"), Rows({"1"}));
}

TEST_F(ChoiceLists, TakeTheRightToModifyTypesAndPredefinedOnesTakeNoneOfOurs) {
  InClient([] {
    const CZulType shade = LocalType("Shade", Scope::StringType);
    {
      // The block ends the administrator's system user scope before Ben's turn. The choice "a" is
      // put in here so that Ben has something to remove.
      const AsAdministrator administrator;
      shade.SetValueList({Choice(shade, "a")});
      // The keyword with an empty text serves just to get at the predefined type.
      const CZulType title = CZulStringKeyword(CZulKeyword::Title, "", CZulServer::LocalServer).GetType();
      // Refused even to the administrator, so the reason lies in the type and not in a missing
      // right.
      EXPECT_EQ(ErrorOf([&] { title.AddValue(Choice(title, "Dr")); }), Error::CannotModifyTypes);
      EXPECT_TRUE(title.GetValueList().empty());
    }
    // Declared outside the block because creating Ben and opening his session need the system
    // user, while the checks that follow must run without that scope.
    CZulUser ben;
    {
      const CZulSystemUserScope systemUser;
      ben.Rebind(CZulUser(CZulServer::LocalServer, "Ben", 0, CZulContact(), CZulServer::NoServer, CZulACL::NoACL));
      SessionStore::Open({{ben, ben}});
    }
    EXPECT_EQ(ErrorOf([&] { shade.AddValue(Choice(shade, "b")); }), Error::CannotModifyTypes);
    // Ben may read the list; the refusal concerns the removal.
    EXPECT_EQ(ErrorOf([&] { shade.RemoveValue(shade.GetValueList()[0]); }), Error::CannotModifyTypes);
    // An empty list is a change like any other and must not get round the check.
    EXPECT_EQ(ErrorOf([&] { shade.SetValueList({}); }), Error::CannotModifyTypes);
    EXPECT_THAT(TextsOf(shade), testing::ElementsAre("a"));
  });
}

// The commands are turned into log entries without being sent, so what the list shows afterwards
// comes from Replay.
TEST_F(ChoiceLists, ChangesThatWereLoggedAreMadeAgain) {
  InClient([] {
    const AsAdministrator administrator;
    const CZulType shade = LocalType("Shade", Scope::StringType);
    std::vector<CZulLogEntry> entries;
    entries.push_back(
        CZulTypeSetValuesCmd(shade, CZulList<CZulValue>{Choice(shade, "a"), Choice(shade, "b")})->MakeLogEntry());
    entries.push_back(CZulTypeAddValueCmd(shade, Choice(shade, "c"))->MakeLogEntry());
    // The order matters: setting replaces the whole list, so a replay of the addition first would
    // lose "c".
    for (const CZulLogEntry& entry : entries) entry.Replay();
    EXPECT_THAT(TextsOf(shade), testing::ElementsAre("a", "b", "c"));
    // Index 1 is "b". The choice is taken from the stored list, since removal goes by DID.
    CZulTypeRemoveValueCmd(shade, shade.GetValueList()[1])->MakeLogEntry().Replay();
    EXPECT_THAT(TextsOf(shade), testing::ElementsAre("a", "c"));
  });
}

/// One choice of each kind that has a row, and a blob and a category, which have none.
void OfferOneChoiceOfEachKind() {
  const AsAdministrator administrator;
  const CZulDateTime time(2026, 12, 28, 9, 30, 15);
  // Creates the type first and passes it to `make`, because a keyword is built for a particular
  // type. The list then holds that single choice.
  const auto offer = [](const char* name, Scope kind, auto make) {
    const CZulType type = LocalType(name, kind);
    type.SetValueList({CZulValue(make(type))});
  };
  offer("Text", Scope::StringType, [](const CZulType& type) { return CZulStringKeyword(type, "plain"); });
  offer("Site", Scope::URLType, [](const CZulType& type) { return CZulURLKeyword(type, "https://example.org"); });
  offer("Mail", Scope::EMailType, [](const CZulType& type) { return CZulEMailKeyword(type, "ben@example.org"); });
  offer("Call", Scope::PhoneType, [](const CZulType& type) { return CZulPhoneKeyword(type, "+1 555 0100"); });
  // The type itself serves as the object linked to, which saves creating another.
  offer("Link", Scope::OIDType, [](const CZulType& type) { return CZulOIDKeyword(type, type); });
  offer("When", Scope::DateTimeType, [&](const CZulType& type) { return CZulDateTimeKeyword(type, time); });
  offer("Day", Scope::DateType, [&](const CZulType& type) { return CZulDateKeyword(type, time.GetDate()); });
  offer("Hour", Scope::TimeType, [&](const CZulType& type) { return CZulTimeKeyword(type, time.GetTime()); });
  offer("Span", Scope::DateTimeRangeType, [&](const CZulType& type) {
    return CZulDateTimeRangeKeyword(type, CZulDateTimeRange(time, CZulDateTime(2026, 12, 28, 11, 0, 0)));
  });
  offer("Count", Scope::IntegerType, [](const CZulType& type) { return CZulIntKeyword(type, -7); });
  offer("Flag", Scope::BooleanType, [](const CZulType& type) { return CZulBooleanKeyword(type, true); });
  // Too many digits for single precision, which would turn it into 1234567.875. The exact
  // comparison later would notice.
  offer("Mass", Scope::FloatType, [](const CZulType& type) { return CZulFloatKeyword(type, 1234567.89); });
  offer("Cost", Scope::CurrencyType,
        [](const CZulType& type) { return CZulCurrencyKeyword(type, CZulCurrency("-12.5")); });
  // Setting this list raises no error, though nothing is stored; the test below expects it to come
  // back empty.
  offer("Picture", Scope::MemoryBlobType, [](const CZulType& type) { return CZulMemoryBlobKeyword(type, type); });
}

TEST_F(ChoiceLists, OfEveryStoredKindComeBackAsTheyWere) {
  InClient(OfferOneChoiceOfEachKind);
  // Killed rather than stopped, so the server gets no chance to write anything on the way out.
  // What the client was told is done must survive that.
  KillServer();
  StartServer();
  InClient([] {
    for (const char* name :
         {"Text", "Site", "Mail", "Call", "Link", "When", "Day", "Hour", "Span", "Count", "Flag", "Mass", "Cost"}) {
      // Looks the type up by its internal name, so that a type lost with the server shows as null.
      const CZulType type = CZulType::FindType(CZulType::MakeInternalName(name), CZulServer::LocalServer);
      ASSERT_FALSE(type.IsNull()) << name;
      ASSERT_EQ(type.GetValueList().size(), 1) << name;
      const CZulKeyword choice = type.GetValueList()[0].GetKeyword();
      EXPECT_TRUE(choice.GetType() == type) << name;
      // The kind of the choice read back must match the scope of its type, for instance a date
      // that has not become a date with time.
      EXPECT_EQ(choice.Rep().GetKind(), type.GetScope()) << name;
    }
    // Index 0 is valid because the loop above has asserted one choice for each name used here; a
    // failed ASSERT leaves the client function.
    const auto only = [](const char* name) {
      return CZulType::FindType(CZulType::MakeInternalName(name), CZulServer::LocalServer)
          .GetValueList()[0]
          .GetKeyword();
    };
    EXPECT_TRUE(CZulBooleanKeyword(only("Flag")).GetValue());
    EXPECT_EQ(CZulFloatKeyword(only("Mass")).GetValue(), 1234567.89);
    EXPECT_EQ(CZulIntKeyword(only("Count")).GetValue(), -7);
    // The amount keeps the text it was given: "-12.5" and not "-12.50".
    EXPECT_EQ(CZulCurrencyKeyword(only("Cost")).GetValue().ToUtf8(), "-12.5");
    // A URL choice can be read through the string keyword.
    EXPECT_EQ(CZulStringKeyword(only("Site")).GetValue(), "https://example.org");
    // The expected time is cut from the same date and time that the choice was made of, 9:30:15.
    EXPECT_TRUE(CZulTimeKeyword(only("Hour")).GetValue() == CZulDateTime(2026, 12, 28, 9, 30, 15).GetTime());
    EXPECT_TRUE(CZulType::FindType("_Picture", CZulServer::LocalServer).GetValueList().empty());
  });
}

}  // namespace
}  // namespace zul::test
