/*
 * Checks how the values, categories and related objects of a stored object change: what is saved,
 * how values are numbered, who hears of a change and who may make it. A test makes an object with
 * NewObject, changes it as administrator or as a user named Reader, and reads it back through
 * Values, the lists kept by types, or rows from Query. Tests of rights first set the access lists
 * as administrator and then open the reader's session; the order matters, as the setup needs
 * rights the reader lacks. Some tests kill or stop the server before they query, so that the rows
 * show what was really written.
 */
#include <functional>
#include <optional>
#include <string>

#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulContact.h>
#include <zul/objects/CZulObject.h>
#include <zul/objects/CZulObjectListT.h>
#include <zul/servers/CZulServer.h>
#include <zul/types/CZulAttribute.h>
#include <zul/types/CZulAttributeList.h>
#include <zul/types/CZulKeywordList.h>
#include <zul/types/Keywords.h>
#include <zul/values/CZulDIDMap.h>

#include "database/FirstRows.h"
#include "servers/SessionStore.h"
#include "support/Listener.h"
#include "support/ServerTest.h"
#include "types/Types.h"

namespace zul::test {
namespace {

using ObjectKeywords = ServerTest;

// The administrator scope ends on return, so a caller that goes on to change the object as
// administrator opens one of its own.
CZulObject NewObject() {
  const AsAdministrator administrator;
  return CZulObject(CZulServer::LocalServer, CZulACL::NoACL);
}

// LocalType gives the same type for the name each time, so all tags are values of one type, and an
// object may have several. RemoveKeywords and the lookup in Values go by that type alone, while
// RemoveKeyword goes by the text too.
CZulStringKeyword Tag(const char* text) { return CZulStringKeyword(LocalType("Tag", Scope::StringType), text); }
// A native keyword: its value is the _Company column of the object's row in ZULObjects, and
// queries on ZULValues do not show it.
CZulStringKeyword Company(const char* text) {
  return CZulStringKeyword(Predefined::Company, text, CZulServer::LocalServer);
}

/// The texts of the object's values of that keyword's type, each with its sequence: "red 0 blue 1 ".
std::string Values(const CZulObject& object, const CZulKeyword& of) {
  // Reads as administrator whoever is logged in, so an empty result means that there is no such
  // value, not that the user may not see it.
  const AsAdministrator administrator;
  std::string texts;
  for (const CZulKeyword& keyword : object.GetKeywords(of)) {
    texts += CZulStringKeyword(keyword).GetValue().ToUtf8() + " " + std::to_string(keyword.GetSequence()) + " ";
  }
  return texts;
}

CZulDateTimeSpan Hours(int hours) { return CZulDateTimeSpan(0, 0, 0, 0, hours, 0, 0); }

// Begins with a space and leaves its where clause open: the caller puts "select" and the columns
// in front and may add further conditions behind.
std::string WhereObject(DID did) {
  return " from ZULValues where Record_LID = " + std::to_string(CZulServer::GetLocalLID()) +
         " and Record_DID = " + std::to_string(did);
}

// Removing a value leaves a gap in the numbers. Red, blue and amber get 0, 1 and 2, and when red
// is gone the others keep 1 and 2. The company has one value, so Bolt takes the place of Acme.
TEST_F(ObjectKeywords, ChangesOfOneValueAreStoredBeforeTheyReturnAndNumberTheValuesOfAType) {
  const DID did = InClient([] {
    const CZulObject object = NewObject();
    const AsAdministrator administrator;
    object.AddKeyword(Tag("red"));
    object.AddKeyword(Tag("blue"));
    object.AddKeyword(Tag("amber"));
    object.RemoveKeyword(Tag("red"));
    object.ReplaceKeyword(Company("Acme"));
    object.ReplaceKeyword(Company("Bolt"));
    EXPECT_EQ(Values(object, Tag("")), "blue 1 amber 2 ");
    return object.GetDataID();
  });
  // Nothing can be written late after a kill, so what is found from here on was saved before each
  // call returned.
  KillServer();
  InClient(
      [](DID object) {
        const CZulObject stored = CZulObject::FindObject(CZulServer::GetLocalLID(), object, /*mustExist=*/true);
        EXPECT_EQ(Values(stored, Tag("")), "blue 1 amber 2 ");
        const AsAdministrator administrator;
        EXPECT_TRUE(stored.GetFirstKeyword(Company("")).IsValueEqual(Company("Bolt")));
      },
      did);
  // Query joins the columns of a row with bars: "blue|1|1" is the text, the sequence number and
  // the Local column.
  EXPECT_EQ(Query("select StringValue, SequenceNumber, Local" + WhereObject(did) +
                  " and Column_Type = 3 order by SequenceNumber"),
            (Rows{"blue|1|1", "amber|2|1"}));
  EXPECT_EQ(Query("select _Company from ZULObjects where OID_DID = " + std::to_string(did)), Rows{"Bolt"});
}

// Replacing drops every value of the type before the new one goes in. Red and blue both go, and
// green gets 0, where adding it would have given 2.
TEST_F(ObjectKeywords, ReplacingAndRemovingAllValuesOfATypeStartAgainFromNothing) {
  const DID did = InClient([] {
    const CZulObject object = NewObject();
    const AsAdministrator administrator;
    object.AddKeyword(Tag("red"));
    object.AddKeyword(Tag("blue"));
    object.ReplaceKeyword(Tag("green"));
    EXPECT_EQ(Values(object, Tag("")), "green 0 ");
    object.AddKeyword(Company("Acme"));
    object.RemoveKeywords(Company(""));
    EXPECT_EQ(Values(object, Company("")), "");
    return object.GetDataID();
  });
  StopServer();
  EXPECT_EQ(Query("select StringValue, SequenceNumber" + WhereObject(did) + " and Column_Type = 3"), Rows{"green|0"});
  // Removing a native value sets its column to null; the row of the object stays.
  EXPECT_EQ(Query("select count(*) from ZULObjects where _Company is null and OID_DID = " + std::to_string(did)),
            Rows{"1"});
}

// Each of the four calls made after the listener finds the object as it would leave it. None of
// them may renumber the tag, move the time of the last change or send an event, so one set of
// checks at the end covers them all.
TEST_F(ObjectKeywords, AChangeThatFindsNothingToDoLeavesTheObjectAlone) {
  InClient([] {
    const CZulObject object = NewObject();
    const AsAdministrator administrator;
    object.AddKeyword(Tag("red"));
    // Read after the first tag is in, since that change is a real one. The listener is made after
    // it for the same reason.
    const CZulDateTime modified = object.GetLastModified(true);
    Listener listener(Notification::ObjectChanged, object, /*polled=*/true);
    object.AddKeyword(Tag("red"));
    object.RemoveKeyword(Tag("blue"));
    object.ReplaceKeyword(Tag("red"));
    object.ReplaceKeyword(Company(""));
    EXPECT_EQ(Values(object, Tag("")), "red 0 ");
    EXPECT_EQ(object.GetLastModified(true), modified);
    EXPECT_EQ(listener.Poll(), Heard{});
  });
}

// Adding and replacing report the data id of the value's type; removing reports 0 in its place.
// Each poll must give exactly one event, so a replacement may not be heard as a removal and an
// addition.
TEST_F(ObjectKeywords, ListenersHearOfEachChangeOnceWithTheTypeOfTheValueWhereThereIsOne) {
  InClient([] {
    const CZulObject object = NewObject();
    const AsAdministrator administrator;
    const std::string tag = std::to_string(Tag("").GetType().GetDataID());
    const std::string id = std::to_string(object.GetDataID());
    const CZulStringKeyword red = Tag("red");
    const CZulStringKeyword blue = Tag("blue");
    // Polled, so the test picks the moment at which events are collected and can tie each one to
    // the call just before it.
    Listener listener(Notification::ObjectChanged, object, /*polled=*/true);
    object.AddKeyword(red);
    EXPECT_EQ(listener.Poll(), Heard{"ObjectChanged " + id + " " + tag});
    object.ReplaceKeyword(blue);
    EXPECT_EQ(listener.Poll(), Heard{"ObjectChanged " + id + " " + tag});
    object.RemoveKeyword(blue);
    EXPECT_EQ(listener.Poll(), Heard{"ObjectChanged " + id + " 0"});
  });
}

TEST_F(ObjectKeywords, ATypeKnowsTheObjectsThatHaveItsValuesAfterEachKindOfChange) {
  InClient([] {
    const CZulObject object = NewObject();
    const AsAdministrator administrator;
    const CZulType tag = Tag("").GetType();
    // Asks the type for its list at each call, because a list fetched before a change could not
    // show what the change did.
    const auto filed = [&] { return tag.GetDIDs(CZulServer::LocalServer).FindDID(object.GetDataID()); };
    object.AddKeyword(Tag("red"));
    object.AddKeyword(Tag("blue"));
    // The object leaves the type's list with its last tag, not with the first one removed.
    object.RemoveKeyword(Tag("red"));
    EXPECT_TRUE(filed()) << "blue is left";
    object.RemoveKeyword(Tag("blue"));
    EXPECT_FALSE(filed());
    object.ReplaceKeyword(Tag("green"));
    EXPECT_TRUE(filed());
    object.RemoveKeywords(Tag(""));
    EXPECT_FALSE(filed());
    object.SetKeywords({Tag("amber")});
    EXPECT_TRUE(filed());
    // SetKeywords puts the given list in place of all the values there were, so amber goes because
    // the new list does not name it.
    object.SetKeywords({Company("Acme")});
    EXPECT_FALSE(filed());
  });
}

// Relating the same object a second time adds nothing, and removing one relation leaves the other
// alone.
TEST_F(ObjectKeywords, RelatedObjectsAreValuesThatComeAndGo) {
  InClient([] {
    const CZulObject object = NewObject();
    const CZulObject first = NewObject();
    const CZulObject second = NewObject();
    const AsAdministrator administrator;
    object.AddRelatedObject(first);
    object.AddRelatedObject(first);
    EXPECT_EQ(object.GetRelatedObjects().size(), 1);
    // The new list takes the place of the old one. The first object is in both, so it must still
    // be related afterwards.
    object.SetRelatedObjects(CZulObjectListT<CZulObject>{second, first});
    EXPECT_TRUE(object.IsRelated(first) && object.IsRelated(second));
    object.RemoveRelatedObject(first);
    EXPECT_FALSE(object.IsRelated(first));
    EXPECT_TRUE(object.IsRelated(second));
  });
}

// An object in no other category is in "_Unfiled". The server moves it in and out by itself as the
// last category goes or the first one comes, and a caller who files under it directly is refused.
TEST_F(ObjectKeywords, FilingUnderACategoryTakesTheObjectOutOfUnfiledAndBack) {
  const DID did = InClient([] {
    const CZulObject object = NewObject();
    const AsAdministrator administrator;
    const CZulAttribute work(LocalType("Work", Scope::AttributeType));
    const CZulAttribute unfiled(Predefined::Unfiled, CZulServer::LocalServer);
    object.AddAttribute(work);
    EXPECT_FALSE(object.GetAttribute(work).IsNull());
    EXPECT_TRUE(object.GetAttribute(unfiled).IsNull());
    // Filing twice under one category counts once.
    object.AddAttribute(work);
    EXPECT_EQ(object.GetAttributes(/*excludePrivate=*/false).size(), 1);
    object.RemoveAttribute(work);
    EXPECT_TRUE(object.GetAttribute(work).IsNull());
    EXPECT_FALSE(object.GetAttribute(unfiled).IsNull());
    EXPECT_EQ(ErrorOf([&] { object.AddAttribute(unfiled); }), Error::IllegalUnfiledChange);
    // Files the object again before the server stops, so the single category row found below is
    // the one for Work.
    object.AddAttribute(work);
    return object.GetDataID();
  });
  StopServer();
  EXPECT_EQ(Query("select count(*)" + WhereObject(did) + " and Column_Type = 2"), Rows{"1"});
}

// Private types are the exception to a missing right to modify. The reader is refused a tag and a
// company, but may add a note and file the object under the category Mine, both of private types.
TEST_F(ObjectKeywords, WithoutTheRightToModifyOnlyPrivateValuesChange) {
  InClient([] {
    const CZulObject object = NewObject();
    CZulType note;
    CZulType mine;
    CZulUser reader;
    {
      const AsAdministrator administrator;
      reader = CZulUser(CZulServer::LocalServer, "Reader", CZulEntity::kAllRights, CZulContact(), CZulServer::NoServer,
                        CZulACL::NoACL);
      CZulACL acl = object.GetACL();
      acl.PermitRead(reader);
      acl.DenyModify(reader);
      object.SetACL(acl);
      note = CZulType("Note", Scope::StringType, CZulServer::LocalServer, CZulType::NoType, CZulACL::NoACL,
                      /*isInternal=*/false, /*isLocal=*/false, /*isPrivate=*/true);
      mine = CZulType("Mine", Scope::AttributeType, CZulServer::LocalServer, CZulType::NoType, CZulACL::NoACL,
                      /*isInternal=*/false, /*isLocal=*/false, /*isPrivate=*/true);
      // The reader may use the values of all three types, Tag included, so the refusal of a tag
      // below comes from the access list of the object and not from that of the type.
      LetUseValues(note, reader);
      LetUseValues(mine, reader);
      LetUseValues(Tag("").GetType(), reader);
    }
    // Built before the reader logs in and outside ErrorOf, so the error below can only come from
    // adding it.
    const CZulStringKeyword red = Tag("red");
    SessionStore::Open({{reader, reader}});
    EXPECT_EQ(ErrorOf([&] { object.AddKeyword(red); }), Error::NoModifyAccess);
    EXPECT_EQ(ErrorOf([&] { object.ReplaceKeyword(Company("Acme")); }), Error::NoModifyAccess);
    object.AddKeyword(CZulStringKeyword(note, "mine"));
    // The refused tag is not there, while the note got in with the first number of its own type.
    EXPECT_EQ(Values(object, Tag("")), "");
    EXPECT_EQ(Values(object, CZulStringKeyword(note, "")), "mine 0 ");
    // Filing it under a private category takes it out of "_Unfiled", which is the server's own business.
    const CZulAttribute unfiled(Predefined::Unfiled, CZulServer::LocalServer);
    // An assertion that ends the test, as the steps below show nothing unless the object starts
    // out unfiled.
    ASSERT_FALSE(object.GetAttribute(unfiled).IsNull());
    object.AddAttribute(CZulAttribute(mine));
    EXPECT_FALSE(object.GetAttribute(CZulAttribute(mine)).IsNull());
    EXPECT_TRUE(object.GetAttribute(unfiled).IsNull());
    // With the private category gone the object is in none, so it goes back to "_Unfiled" although
    // the reader may not modify it.
    object.RemoveAttribute(CZulAttribute(mine));
    EXPECT_FALSE(object.GetAttribute(unfiled).IsNull());
  });
}

/// The reader may read and modify every object here, so the types' lists alone decide, for the server as for the
/// predicates that tell the reader in advance.
TEST_F(ObjectKeywords, ATypesListDecidesWhetherItsValuesComeAndGoBeforeAnythingChanges) {
  InClient([] {
    // Made in a lambda that is called on the spot, so that the administrator scope closes as soon
    // as the user exists.
    const CZulUser reader = [] {
      const AsAdministrator administrator;
      return CZulUser(CZulServer::LocalServer, "Reader", CZulEntity::kAllRights, CZulContact(), CZulServer::NoServer,
                      CZulACL::NoACL);
    }();
    // Made before the reader logs in, as making a keyword logs the administrator in.
    const CZulStringKeyword red = Tag("red");
    const CZulStringKeyword blue = Tag("blue");
    const CZulAttribute circle(LocalType("Circle", Scope::AttributeType));
    constexpr uint8_t kRead = CZulACE::Read;
    constexpr uint8_t kCreate = CZulACE::Create;
    constexpr uint8_t kDelete = CZulACE::Delete;
    // A case gives the reader the rights in grants on both types, makes one change and names the
    // error to expect, or nullopt where the change must succeed. Replacing needs all three rights,
    // and leaving out one at a time shows which error belongs to each.
    const struct {
      const char* what;
      uint8_t grants;
      std::function<void(const CZulObject&)> change;
      std::optional<Error> error;
    } cases[] = {
        {"adding", kRead, [&](auto& object) { object.AddKeyword(blue); }, Error::NoCreateAccess},
        {"filing", kRead, [&](auto& object) { object.AddAttribute(circle); }, Error::NoCreateAccess},
        {"removing", kRead | kCreate, [&](auto& object) { object.RemoveKeyword(red); }, Error::NoDeleteAccess},
        {"removing all", kRead | kCreate, [&](auto& object) { object.RemoveKeywords(red); }, Error::NoDeleteAccess},
        {"replacing without deleting", kRead | kCreate, [&](auto& object) { object.ReplaceKeyword(blue); },
         Error::NoDeleteAccess},
        {"replacing without creating", kRead | kDelete, [&](auto& object) { object.ReplaceKeyword(blue); },
         Error::NoCreateAccess},
        {"replacing what the reader cannot see", kCreate | kDelete, [&](auto& object) { object.ReplaceKeyword(blue); },
         Error::NoReadAccess},
        {"a list that adds", kRead | kDelete,
         [&](auto& object) {
           // Red is there already, so blue is the one difference between the lists. It needs the
           // right to create, which this case withholds.
           object.SetKeywords({red, blue});
         },
         Error::NoCreateAccess},
        {"a list that removes", kRead | kCreate, [&](auto& object) { object.SetKeywords({}); }, Error::NoDeleteAccess},
        {"categories that add", kRead | kDelete, [&](auto& object) { object.SetAttributes({circle}); },
         Error::NoCreateAccess},
        {"replacing with every leave", kRead | kCreate | kDelete, [&](auto& object) { object.ReplaceKeyword(blue); },
         std::nullopt},
    };
    for (const auto& [what, grants, change, error] : cases) {
      // A fresh object for each case, so that a change in one cannot carry over to the next. The
      // two types are shared by all cases.
      const CZulObject object = NewObject();
      {
        const AsAdministrator administrator;
        CZulACL access = object.GetACL();
        // The reader gets both rights on the object itself, which leaves the lists of the types as
        // the only ground for a refusal.
        access.SetAccess(reader, /*permit=*/true, CZulACE::Read | CZulACE::Modify);
        object.SetACL(access);
        for (const CZulType& type : {red.GetType(), circle.GetType()}) {
          CZulACL values = type.GetACL();
          // The rights of the case before are still in the list. Without clearing them, "replacing
          // without creating" would keep the right to create from the case ahead of it and would
          // not fail.
          values.ClearAccess(reader, /*permit=*/true, kRead | kCreate | kDelete);
          values.SetAccess(reader, /*permit=*/true, grants);
          type.SetACL(values);
        }
        // Added as administrator, so each case starts with red at 0, even where the reader may not
        // create values.
        object.AddKeyword(red);
      }
      // Opened again for each case, and after the setup, which acts as administrator.
      SessionStore::Open({{reader, reader}});
      // What the predicates foretell must match the grants. With Read and Create, for example, red
      // may be added but not removed.
      EXPECT_EQ(object.CanAddKeyword(red), (grants & kCreate) != 0) << what;
      EXPECT_EQ(object.CanRemoveKeyword(red), (grants & kDelete) != 0) << what;
      EXPECT_EQ(ErrorOf([&] { change(object); }), error) << what;
      // A refused replacement must not have removed red on its way, so the rights have to be
      // checked before anything changes. In the one case that succeeds, blue stands alone at 0.
      EXPECT_EQ(Values(object, red), error ? "red 0 " : "blue 0 ") << what;
      // No case ends with the object filed under Circle, since both that try it lack the right to
      // create.
      EXPECT_TRUE(object.GetAttribute(circle).IsNull()) << what;
    }
  });
}

TEST_F(ObjectKeywords, AValueOfAThirdServersTypeIsRefusedBeforeItIsSent) {
  InClient([] {
    const CZulObject object = NewObject();
    const AsAdministrator administrator;
    // Has the data id of Tag but the location id of another server. A type is known by the pair,
    // so the shared data id must not let the value pass as a tag.
    const CZulType elsewhere(CZulServer::GetLocalLID() + 1, Tag("").GetType().GetDataID(), Scope::StringType);
    EXPECT_EQ(ErrorOf([&] { object.AddKeyword(CZulStringKeyword(elsewhere, "red")); }), Error::InvalidType);
    EXPECT_EQ(Values(object, Tag("")), "");
  });
}

TEST_F(ObjectKeywords, ADateOutsideTheYearsOneToFiveThousandIsRefusedAndNothingIsWritten) {
  const DID did = InClient([] {
    const CZulObject object = NewObject();
    const AsAdministrator administrator;
    const CZulType met = LocalType("Met", Scope::DateTimeType);
    const CZulType born = LocalType("Born", Scope::DateType);
    const CZulType away = LocalType("Away", Scope::DateTimeRangeType);
    // The first and the last second allowed, both given in GMT so that the zone of the instance
    // does not move them over the limit.
    const CZulDateTime first(1, 1, 1, 0, 0, 0, /*local=*/false);
    const CZulDateTime last(5000, 12, 31, 23, 59, 59, /*local=*/false);
    // The refused changes go through AddKeyword, ReplaceKeyword and SetKeywords, and to types made
    // here as well as to a native column, so the check has to cover each of these ways in. Year 0
    // is tried with its last day, the one just before the first day allowed.
    const struct {
      const char* what;
      std::function<void()> change;
    } refused[] = {
        {"year 10000", [&] { object.AddKeyword(CZulDateTimeKeyword(met, CZulDateTime(10000, 1, 1, 0, 0, 0))); }},
        {"year -100", [&] { object.AddKeyword(CZulDateTimeKeyword(met, CZulDateTime(-100, 6, 1, 0, 0, 0))); }},
        {"year 0", [&] { object.ReplaceKeyword(CZulDateKeyword(born, CZulDateTime(0, 12, 31, 0, 0, 0, false))); }},
        {"the end of a range",
         [&] {
           // The range starts at the last second allowed and ends an hour later, at 00:59:59 on 1
           // January 5001. Looking at the start alone would let it through.
           object.SetKeywords(CZulKeywordList{CZulDateTimeRangeKeyword(away, {last, last + Hours(1)})});
         }},
        {"a native date",
         [&] {
           object.ReplaceKeyword(
               CZulDateTimeKeyword(Predefined::Due_Date, CZulDateTime(5001, 1, 1, 0, 0, 0), CZulServer::LocalServer));
         }},
    };
    for (const auto& [what, change] : refused) EXPECT_EQ(ErrorOf(change), Error::InvalidDateTime) << what;
    // The list of all values is empty, so no refused change left a part of itself behind, whatever
    // its type.
    EXPECT_TRUE(object.GetKeywords(/*excludePrivate=*/false).empty());
    // The first and the last day are dates like any other, and the first is no time of day.
    object.AddKeyword(CZulDateTimeKeyword(met, first + Hours(9)));
    // Ends exactly at the limit, so the last second must count as inside.
    object.AddKeyword(CZulDateTimeRangeKeyword(away, {last - Hours(1), last}));
    return object.GetDataID();
  });
  KillServer();
  InClient(
      [](DID object) {
        const AsAdministrator administrator;
        const CZulObject stored = CZulObject::FindObject(CZulServer::GetLocalLID(), object, /*mustExist=*/true);
        const CZulKeyword met =
            stored.GetFirstKeyword(CZulDateTimeKeyword(LocalType("Met", Scope::DateTimeType), CZulDateTime::NoDate));
        // Turned into GMT before it is written out, since times are read back as local time. Nine
        // hours after the first second allowed is 00010101090000, whatever the zone.
        EXPECT_EQ(CZulDateTimeKeyword(met).GetValue().GetGMT().GetDateTimeSortString(), "00010101090000");
        const CZulKeyword away = stored.GetFirstKeyword(
            CZulDateTimeRangeKeyword(LocalType("Away", Scope::DateTimeRangeType), CZulDateTimeRange::NoRange));
        EXPECT_EQ(CZulDateTimeRangeKeyword(away).GetValue().GetEnd().GetGMT().GetDateTimeSortString(),
                  "50001231235959");
      },
      did);
  // Two rows, one for Met and one for Away, the two values that were accepted. Rows with
  // Column_Type 2 are left out of the comparison.
  EXPECT_EQ(Query("select Column_Type" + WhereObject(did) + " and Column_Type <> 2 order by Column_Type"),
            (Rows{"5", "8"}));
  // A due date is a column of ZULObjects, so the query on ZULValues above could not have shown it
  // if the refused one had been written.
  EXPECT_EQ(Query("select count(*) from ZULObjects where _Due_Date is null and OID_DID = " + std::to_string(did)),
            Rows{"1"});
}

}  // namespace
}  // namespace zul::test
