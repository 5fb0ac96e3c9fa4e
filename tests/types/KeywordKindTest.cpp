/*
 * Exercises the typed keyword handles against the local server: which kinds convert to one
 * another, which types they bind to, how they compare, and what copies see when a type or value
 * changes. The first test needs no client; the others run their body inside InClient. Expected
 * failures go through ErrorOf, which gives the error code, or nullopt when the call succeeds. Two
 * helpers make blobs filled from a string, and KindEquals picks a typed comparison at run time for
 * the table of blobs and times.
 */
#include <fstream>
#include <string>

#include <zul/directory/CZulACL.h>
#include <zul/objects/CZulContact.h>
#include <zul/objects/CZulFileBlob.h>
#include <zul/objects/CZulMemoryBlob.h>
#include <zul/types/CZulAttribute.h>
#include <zul/types/CZulKeywordList.h>
#include <zul/types/CZulValue.h>
#include <zul/types/Keywords.h>

#include "support/Scratch.h"
#include "support/ServerTest.h"
#include "types/KeywordKinds.h"
#include "types/Types.h"

namespace zul::test {
namespace {

using KeywordKinds = ServerTest;

const CZulServer& Local() { return CZulServer::LocalServer; }

TEST(PredefinedKeywords, HaveTheirNamesAndDIDs) {
  // Two ids may stand for one type: Quick_Contact and Contact_Quick_Contact both give
  // "_Quick_Contact" and 213, so neither a name nor a DID leads back to a single id.
  const struct {
    Predefined id;
    const char* name;
    DID did;
  } rows[] = {
      {Predefined::Time_Block, "_Time_Block", 189},
      {Predefined::Quick_Contact, "_Quick_Contact", 213},
      {Predefined::Contact_Quick_Contact, "_Quick_Contact", 213},
      {Predefined::Description, "_Description", 9},
      {Predefined::Resource_Description, "_Description", 9},
      {Predefined::Unfiled, "_Unfiled", 289},
      {Predefined::User_Contact, "_User_Contact", 292},
      {Predefined::Hidden_Event, "_Hidden_Event", 216},
  };
  for (const auto& [id, name, did] : rows) {
    EXPECT_EQ(CZulKeyword::GetKeywordNameFromID(id), name);
    EXPECT_EQ(CZulKeyword::GetKeywordDIDFromID(id), did) << name;
  }
}

TEST_F(KeywordKinds, ConvertWithinTheirFamilyOnly) {
  InClient([] {
    const CZulBooleanKeyword required(CZulKeyword::Invitation_Required, true, Local());
    const CZulIntKeyword asNumber(required);
    EXPECT_EQ(asNumber.GetValue(), 1);
    EXPECT_TRUE(asNumber.IsValueEqual(CZulIntKeyword(required.GetType(), 1)));

    const CZulURLKeyword url(CZulKeyword::URL, "https://example.org", Local());
    EXPECT_EQ(CZulStringKeyword(url).GetValue(), "https://example.org");
    // IsValueEqual looks past the type: a "_URL" and a "_Title" keyword with the same text are
    // equal. The operators of the typed handles are stricter and refuse to compare keywords of two
    // types.
    EXPECT_TRUE(url.IsValueEqual(CZulStringKeyword(CZulKeyword::Title, "https://example.org", Local())));

    const CZulDateTime noon(2026, 12, 28, 12, 0, 0);
    const CZulDateKeyword day(LocalType("Birthday", Scope::DateType), noon);
    EXPECT_TRUE(CZulDateTimeKeyword(day).GetValue() == noon);

    // Across families the value cannot be read, and is never equal.
    const CZulIntKeyword priority(CZulKeyword::Priority, 1, Local());
    EXPECT_EQ(ErrorOf([&] { CZulStringKeyword(priority).GetValue(); }), Error::WrongDataType);
    EXPECT_EQ(ErrorOf([&] {
                CZulFloatKeyword weight(priority);
                weight = 2.5;
              }),
              Error::WrongDataType);
    EXPECT_FALSE(priority.IsValueEqual(CZulFloatKeyword(LocalType("Weight", Scope::FloatType), 1.0)));
    EXPECT_FALSE(priority.IsValueEqual(CZulAttribute(CZulKeyword::Unfiled, Local())));

    // A kind's handle may hold NoKeyword, whose value is no value.
    const CZulIntKeyword none(CZulKeyword::NoKeyword);
    // Reading a handle without a keyword raises an error instead of giving zero, so callers must
    // test IsNull first. Such a handle is not even equal to NoKeyword.
    EXPECT_TRUE(none.IsNull());
    EXPECT_EQ(ErrorOf([&] { none.GetValue(); }), Error::WrongDataType);
    EXPECT_FALSE(none.IsValueEqual(CZulKeyword::NoKeyword));
  });
}

TEST_F(KeywordKinds, BindOnlyToTypesOfTheirScopes) {
  InClient([] {
    const CZulType title = CZulStringKeyword(CZulKeyword::Title, "", Local()).GetType();
    const CZulType url = CZulURLKeyword(CZulKeyword::URL, "", Local()).GetType();
    const CZulType priority = CZulIntKeyword(CZulKeyword::Priority, 0, Local()).GetType();
    const CZulType required = CZulBooleanKeyword(CZulKeyword::Invitation_Required, false, Local()).GetType();
    // Binding goes one way within a family: a string keyword accepts a URL type and an integer
    // keyword a boolean type, but the narrower kinds refuse the wider types.
    EXPECT_EQ(ErrorOf([&] { CZulStringKeyword(url, "a"); }), std::nullopt);
    EXPECT_EQ(ErrorOf([&] { CZulURLKeyword(title, "a"); }), Error::WrongDataType);
    EXPECT_EQ(ErrorOf([&] { CZulIntKeyword(required, 1); }), std::nullopt);
    EXPECT_EQ(ErrorOf([&] { CZulBooleanKeyword(priority, true); }), Error::WrongDataType);
    EXPECT_EQ(ErrorOf([&] { CZulIntKeyword(CZulKeyword::Title, 1, Local()); }), Error::WrongDataType);
    EXPECT_EQ(ErrorOf([&] { CZulIntKeyword(CZulKeyword::Priority, 1, CZulServer::NoServer); }), Error::InvalidServer);
    EXPECT_EQ(ErrorOf([&] { CZulIntKeyword(static_cast<Predefined>(132), 1, Local()); }),
              Error::InvalidPredefinedKeyword);
    // A name that another kind of type has already.
    EXPECT_EQ(ErrorOf([&] { CZulIntKeyword("Title", 1, Local(), CZulType::NoType, CZulACL::NoACL); }),
              Error::WrongDataType);
  });
}

TEST_F(KeywordKinds, ByNameMakeTheirTypeForTheOwnerOfTheAccessList) {
  InClient([] {
    const AsAdministrator administrator;
    const CZulUser ben(Local(), "Ben", 0, CZulContact(), CZulServer::NoServer, CZulACL::NoACL);
    const CZulStringKeyword nickname("Nickname", "Bo", Local(), CZulType::NoType, CZulACL(ben, nullptr, false));
    EXPECT_TRUE(nickname.GetType().GetOwner() == ben);
    const CZulAttribute travel("Travel", Local(), CZulType::NoType, CZulACL::NoACL);
    // With NoACL the new type falls to the current user, here the administrator, so the guard
    // above must still be alive.
    EXPECT_EQ(travel.GetType().GetOwner().GetDataID(), kAdministratorDID);
    EXPECT_EQ(travel.GetType().GetName(), "Travel");
    // The type that is there already is taken as it is.
    EXPECT_TRUE(CZulAttribute("Travel", Local(), CZulType::NoType, CZulACL(ben, nullptr, false)) == travel);
    EXPECT_EQ(ErrorOf([] { CZulAttribute("Travel", CZulServer::NoServer, CZulType::NoType, CZulACL::NoACL); }),
              Error::InvalidServer);
  });
}

TEST_F(KeywordKinds, CompareByTypeOrByValueAsTheLeftSideSays) {
  InClient([] {
    const CZulIntKeyword low(CZulKeyword::Priority, -3, Local());
    const CZulIntKeyword high(CZulKeyword::Priority, 5, Local());
    // A base handle on the same keyword as low. The static type of the left operand picks the
    // operator: base == high compares two "_Priority" types and holds, while high == base compares
    // 5 with -3 and does not.
    const CZulKeyword base = low;
    EXPECT_TRUE(base == high);  // the base compares the types
    EXPECT_FALSE(high == base);
    EXPECT_FALSE(low == high);
    // CZulValue compares as the base handle does: the values -3 and 5, and a DID of 7 given to one
    // side, still count as equal because the type is the same.
    EXPECT_TRUE(CZulValue(low) == CZulValue(high, 7));
    EXPECT_TRUE(low < high);
    EXPECT_FALSE(high < low);

    const CZulStringKeyword title(CZulKeyword::Title, "a", Local());
    // A typed comparison across types raises an error instead of answering false. That includes
    // two string types such as "_Title" and "_Company". The cast to void marks the result as
    // unused.
    EXPECT_EQ(ErrorOf([&] { (void)(title == low); }), Error::WrongDataType);
    EXPECT_EQ(ErrorOf([&] { (void)(title < CZulStringKeyword(CZulKeyword::Company, "b", Local())); }),
              Error::WrongDataType);
    EXPECT_TRUE(title < CZulStringKeyword(CZulKeyword::Title, "b", Local()));

    const CZulType birthday = LocalType("Birthday", Scope::DateType);
    const CZulDateKeyword morning(birthday, CZulDateTime(2026, 12, 28, 9, 0, 0));
    const CZulDateKeyword evening(birthday, CZulDateTime(2026, 12, 28, 21, 0, 0));
    const CZulDateKeyword undated(birthday, CZulDateTime::NoDate);
    // The date operators look at the calendar day, so 09:00 and 21:00 on 28 December are equal.
    // IsValueEqual takes in the time of day as well and tells them apart.
    EXPECT_TRUE(morning == evening);
    EXPECT_FALSE(morning.IsValueEqual(evening));
    EXPECT_TRUE(undated < morning && !(morning < undated));
    EXPECT_TRUE(undated == CZulDateKeyword(birthday, CZulDateTime::NoDate));
    const CZulType alarm = LocalType("Alarm", Scope::TimeType);
    EXPECT_TRUE(CZulTimeKeyword(alarm, CZulDateTime(2026, 1, 1, 9, 0, 0)) ==
                CZulTimeKeyword(alarm, CZulDateTime(2027, 5, 5, 9, 0, 0)));

    // Amounts compare by number, but are the same value only as the same text.
    const CZulType price = LocalType("Price", Scope::CurrencyType);
    const CZulCurrencyKeyword one(price, CZulCurrency("1.0"));
    const CZulCurrencyKeyword same(price, CZulCurrency("$1.00"));
    EXPECT_TRUE(one == same);
    EXPECT_FALSE(one.IsValueEqual(same));
    EXPECT_TRUE(one < CZulCurrencyKeyword(price, CZulCurrency("1.5")));

    const CZulType weight = LocalType("Weight", Scope::FloatType);
    // In binary floating point 0.1 + 0.2 is about 0.30000000000000004, just above 0.3. The
    // comparison allows no tolerance, so the sum counts as greater.
    EXPECT_TRUE(CZulFloatKeyword(weight, 0.1 + 0.2) > CZulFloatKeyword(weight, 0.3));
  });
}

// Makes a new blob on each call, so two calls with the same text give distinct blobs whose
// equality can rest only on their contents.
CZulMemoryBlob MemoryBlobHolding(const std::string& text) {
  const CZulMemoryBlob blob(Local(), CZulACL::NoACL);
  blob.SetData(text.data(), static_cast<uint32_t>(text.size()));
  return blob;
}

CZulFileBlob FileBlobHolding(const std::string& name, const std::string& text) {
  const std::string path = ScratchPath(name);
  // The stream is a temporary, destroyed at the end of this statement, which flushes and closes
  // the file before GetDataFromFile reads it below. A named stream could still have the text in
  // its buffer. Binary mode keeps the bytes as given.
  std::ofstream(path, std::ios::binary) << text;
  const CZulFileBlob blob(Local(), CZulACL::NoACL);
  blob.GetDataFromFile(CZulString(path));
  return blob;
}

/// `==` of the kind's own handle.
bool KindEquals(const CZulKeyword& a, const CZulKeyword& b) {
  // The rows hold plain CZulKeyword handles, whose own == would compare types and call every pair
  // equal, so the stored kind decides which typed handle to build. The default branch serves the
  // date-time rows; a row of another family needs its own case.
  switch (a.Rep().GetKind()) {
    case Scope::MemoryBlobType: return CZulMemoryBlobKeyword(a) == b;
    case Scope::FileBlobType: return CZulFileBlobKeyword(a) == b;
    default: return CZulDateTimeKeyword(a) == b;
  }
}

TEST_F(KeywordKinds, BlobsAreTheSameValueAsTheBlobsSayAndTimesOnlyInTheSameZone) {
  InClient([] {
    const AsAdministrator administrator;
    const CZulType photo = LocalType("Photo", Scope::MemoryBlobType);
    const CZulType attachment = LocalType("Attachment", Scope::FileBlobType);
    const CZulType met = LocalType("Met", Scope::DateTimeType);
    const CZulMemoryBlob hello = MemoryBlobHolding("hello");
    const CZulFileBlob notes = FileBlobHolding("notes", "agenda");
    const CZulDateTime noon(2026, 12, 28, 12, 0, 0);
    const struct {
      const char* what;
      CZulKeyword a;
      CZulKeyword b;
      bool same;
    } rows[] = {
        {"one memory blob", CZulMemoryBlobKeyword(photo, hello), CZulMemoryBlobKeyword(photo, hello), true},
        {"memory blobs of the same contents", CZulMemoryBlobKeyword(photo, hello),
         CZulMemoryBlobKeyword(photo, MemoryBlobHolding("hello")), true},
        {"memory blobs of other contents", CZulMemoryBlobKeyword(photo, hello),
         CZulMemoryBlobKeyword(photo, MemoryBlobHolding("hallo")), false},
        {"file blobs of the same contents", CZulFileBlobKeyword(attachment, notes),
         CZulFileBlobKeyword(attachment, FileBlobHolding("copy", "agenda")), true},
        {"file blobs of other contents", CZulFileBlobKeyword(attachment, notes),
         CZulFileBlobKeyword(attachment, FileBlobHolding("other", "minutes")), false},
        {"one local time", CZulDateTimeKeyword(met, noon), CZulDateTimeKeyword(met, noon.GetGMT().GetLocalTime()),
         true},
        {"a local time and the same instant in GMT", CZulDateTimeKeyword(met, noon),
         CZulDateTimeKeyword(met, noon.GetGMT()), false},
    };
    // The typed ==, IsValueEqual, list search, subtraction and list equality must agree on each
    // row. For a differing pair, find gives end and the subtraction leaves its one element.
    for (const auto& [what, a, b, same] : rows) {
      SCOPED_TRACE(what);
      EXPECT_EQ(KindEquals(a, b), same);
      EXPECT_EQ(a.IsValueEqual(b), same);
      const CZulKeywordList list{a};
      EXPECT_EQ(list.find(b) != list.end(), same);
      EXPECT_EQ((list - CZulKeywordList{b}).size(), same ? 0 : 1);
      EXPECT_EQ(list == CZulKeywordList{b}, same);
    }
  });
}

TEST_F(KeywordKinds, SortStrings) {
  InClient([] {
    // A sign and twelve digits, so that numbers of different length line up: 3 is padded with
    // eleven zeros.
    EXPECT_EQ(CZulIntKeyword(CZulKeyword::Priority, -3, Local()).GetSortString(), "-000000000003");
    EXPECT_EQ(CZulIntKeyword(CZulKeyword::Priority, 7, Local()).GetSortString(), "+000000000007");
    EXPECT_EQ(CZulBooleanKeyword(CZulKeyword::Invitation_Required, true, Local()).GetSortString(), "t");
    EXPECT_EQ(CZulStringKeyword(CZulKeyword::Title, "Zoo", Local()).GetSortString(), "Zoo");
    EXPECT_EQ(
        CZulDateKeyword(LocalType("Birthday", Scope::DateType), CZulDateTime(1998, 11, 24, 14, 5, 9)).GetSortString(),
        "19981124");
    EXPECT_EQ(CZulFloatKeyword(LocalType("Weight", Scope::FloatType), 1).GetSortString(), "");
  });
}

TEST_F(KeywordKinds, IntegersAndBooleansAreSharedAndFreedWhenUnused) {
  InClient([] {
    const CZulIntKeyword a(CZulKeyword::Priority, 41, Local());
    const CZulIntKeyword b(CZulKeyword::Priority, 41, Local());
    // Addresses are compared, not values: two integers of the same type, value and sequence use
    // one representation.
    EXPECT_EQ(&a.Rep(), &b.Rep());
    CZulIntKeyword stored = a;
    // A shared representation must not change in place, or a would change too. SetSequence
    // therefore moves stored to another one, and a stays at -1.
    stored.SetSequence(2);
    EXPECT_NE(&stored.Rep(), &a.Rep());
    EXPECT_EQ(a.GetSequence(), -1);
    CZulIntKeyword again = stored;
    again.SetSequence(2);
    EXPECT_EQ(&again.Rep(), &stored.Rep());
    // A new integer value starts again without a sequence, from 2 back to -1. A date-time keeps
    // its sequence on assignment, as the reminder in the next test shows.
    stored = 42;
    EXPECT_EQ(stored.GetSequence(), -1);

    CZulBooleanKeyword flag(CZulKeyword::Invitation_Required, true, Local());
    flag.SetSequence(3);
    EXPECT_EQ(flag.GetSequence(), 0);

    const size_t before = InternedKeywordCount();
    // Each temporary dies at once, yet its representation stays counted until the sweep. The range
    // 1000 to 1099 adds 100 entries provided that none of those values is in the table already.
    for (int value = 1000; value < 1100; ++value) CZulIntKeyword(CZulKeyword::Priority, value, Local());
    EXPECT_EQ(InternedKeywordCount(), before + 100);
    SweepInternedKeywords();
    // An upper bound and not an exact count, since the sweep may also drop unused entries that
    // were there before. Entries still held survive: a keeps its 41.
    EXPECT_LT(InternedKeywordCount(), before + 1);
    EXPECT_EQ(a.GetValue(), 41);
  });
}

TEST_F(KeywordKinds, ChangingTheTypeOrValueLeavesCopiesAlone) {
  InClient([] {
    const CZulStringKeyword title(CZulKeyword::Title, "Plan", Local());
    CZulStringKeyword copy = title;
    copy.SetType(CZulStringKeyword(CZulKeyword::Company, "", Local()).GetType());
    copy = "Other";
    EXPECT_EQ(title.GetType().GetName(), "_Title");
    EXPECT_EQ(title.GetValue(), "Plan");
    EXPECT_EQ(copy.GetType().GetName(), "_Company");

    CZulDateTimeKeyword reminder(CZulKeyword::Reminder, CZulDateTime(2026, 1, 1, 9, 0, 0), Local());
    reminder.SetSequence(4);
    reminder = CZulDateTime(2026, 1, 2, 9, 0, 0);
    EXPECT_EQ(reminder.GetSequence(), 4);

    CZulIntKeyword priority(CZulKeyword::Priority, 1, Local());
    EXPECT_EQ(ErrorOf([&] { priority.SetType(CZulStringKeyword(CZulKeyword::Title, "", Local()).GetType()); }),
              Error::WrongDataType);
  });
}

TEST_F(KeywordKinds, DeletingTheTypeLeavesItsKeywordsWithoutOneOnlyWhenItIsGone) {
  InClient([] {
    const AsAdministrator administrator;
    CZulIntKeyword shelf(LocalType("Shelf", Scope::IntegerType), 3);
    const CZulIntKeyword copy = shelf;
    // Giving the type an object puts it in use, so the first DeleteType fails and has to leave the
    // keywords bound as they were.
    shelf.GetType().AddObject({CZulServer::LocalServer.GetServerLID(), 4711});
    EXPECT_EQ(ErrorOf([&] { shelf.DeleteType(); }), Error::TypeInUse);
    EXPECT_EQ(copy.GetType().GetName(), "Shelf");
    // Kept aside because the keywords no longer lead to their type after the deletion, and
    // Undelete needs a handle to it.
    const CZulType type = shelf.GetType();
    type.RemoveObject({CZulServer::LocalServer.GetServerLID(), 4711});
    shelf.DeleteType();
    // The deletion was asked of shelf, but copy loses the type as well. Its value stays readable.
    EXPECT_TRUE(copy.GetType().IsNull());
    EXPECT_EQ(copy.GetValue(), 3);
    // Those made after the type has come back have it, though the deleted ones were shared.
    type.Undelete();
    EXPECT_TRUE(CZulIntKeyword(type, 3).GetType() == type);

    const CZulType category = LocalType("Archive", Scope::AttributeType);
    CZulAttribute archived(category);
    archived.DeleteType();
    EXPECT_TRUE(archived.GetType().IsNull());
    category.Undelete();
    EXPECT_TRUE(CZulAttribute(category).GetType() == category);
  });
}

TEST_F(KeywordKinds, ATypeThatTheTableDoesNotHoldYetIsKept) {
  InClient([] {
    const CZulType future(CZulServer::LocalServer.GetServerLID(), 990001, Scope::IntegerType);
    // The type handle itself carries the scope, so the integer keyword can accept it without an
    // entry in the table. Number and scope must come back unchanged.
    const CZulIntKeyword keyword(future, 3);
    EXPECT_EQ(keyword.GetType().GetDataID(), 990001U);
    EXPECT_EQ(keyword.GetType().GetScope(), Scope::IntegerType);
  });
}

}  // namespace
}  // namespace zul::test
