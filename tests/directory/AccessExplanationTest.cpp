/*
 * Checks the sentences that Explain builds for a permission answer, and the mapping from a kind of
 * access to the right behind it. The facts are filled in by hand, so no server or stored entity is
 * needed: small builders make the entries and a standard Ann, and the tests then vary the facts.
 * The texts are compared character for character, so line breaks and trailing spaces count.
 */
#include <zul/directory/CZulEntity.h>

#include "directory/AccessRules.h"
#include "support/Test.h"

namespace zul::test {
namespace {

using Counts = ExplainedEntry::Counts;

// The name stays empty because the text takes the user's name from the facts, not from the entry.
ExplainedEntry Own(uint8_t permit, uint8_t deny) { return {Counts::Own, CZulString(), permit, deny}; }
ExplainedEntry Group(const char* name, uint8_t permit, uint8_t deny) {
  return {Counts::Group, CZulString(name), permit, deny};
}
ExplainedEntry NotAnns(uint8_t permit, uint8_t deny) { return {Counts::No, CZulString(), permit, deny}; }

/// Ann of the server Hall, a member of Staff and Everyone, who both have every right unless `groupsLackIt`.
ExplanationFacts Ann(CZulACE::AccessType type, std::vector<ExplainedEntry> entries, bool lacksRight = false,
                     bool groupsLackIt = false) {
  ExplanationFacts facts;
  facts.type = type;
  facts.isUser = true;
  facts.name = "Ann";
  facts.serverName = "Hall";
  facts.entries = std::move(entries);
  facts.rightsMissing = lacksRight;
  // The third value tells whether the group gives the right, so it is the opposite of
  // groupsLackIt.
  facts.groups = {{"Staff", "Hall", !groupsLackIt}, {"Everyone", "Hall", !groupsLackIt}};
  return facts;
}

std::string Text(const ExplanationFacts& facts) { return Explain(facts).ToUtf8(); }

// Ownership outweighs the other facts: the own deny, the right that Ann lacks and the groups that
// lack it leave no trace in the text.
TEST(PermissionExplanation, NamesTheOwnerFirst) {
  ExplanationFacts facts = Ann(CZulACE::Delete, {Own(0, CZulACE::Delete)}, /*lacksRight=*/true, true);
  facts.isOwner = true;
  EXPECT_EQ(Text(facts), "Permitted because Ann owns the object.");
}

// With no entity, isUser picks between 'No user' and 'No group'. 0x40 lies outside the six kinds
// of access, whose bits fill 0x3F, and gives an empty name between the quotes.
TEST(PermissionExplanation, SaysWhoIsMissing) {
  ExplanationFacts facts;
  facts.noEntity = true;
  facts.isUser = true;
  facts.type = CZulACE::ModifyAccess;
  EXPECT_EQ(Text(facts), "'No user' is not permited to 'Modify Access'.");
  facts.isUser = false;
  facts.type = CZulACE::TakeOwnership;
  EXPECT_EQ(Text(facts), "'No group' is not permited to 'Take Ownership'.");
  facts.type = static_cast<CZulACE::AccessType>(0x40);
  EXPECT_EQ(Text(facts), "'No group' is not permited to ''.");
}

// Entries are read in order, and a deny drops the permits met before it. With A and Ann permitting
// Delete and B denying it, just B is named; with A denying and B both permitting and denying, just
// A is.
TEST(PermissionExplanation, GivesTheTextsOfTheEntries) {
  using enum CZulACE::AccessType;
  struct Case {
    const char* what;
    ExplanationFacts facts;
    const char* text;
  };
  ExplanationFacts group;
  group.name = "Staff";
  group.type = Create;
  group.entries = {Group("Staff", Create, 0)};
  const Case cases[] = {
      {"no entry", Ann(Read, {NotAnns(Read, 0)}), "Prohibited because no explicit permission exists."},
      {"own permit", Ann(Read, {Own(Read, 0)}), "Explicity permitted for Ann."},
      {"one group", Ann(Modify, {Group("Staff", Modify, 0)}), "Explicity permitted for members of Staff."},
      {"two groups", Ann(Modify, {Group("Staff", Modify, 0), Group("Everyone", Modify, 0)}),
       "Explicity permitted for members of groups: Staff, Everyone."},
      {"two denying groups", Ann(Delete, {Group("A", 0, Delete), Group("B", 0, Delete)}),
       "Explicity prohibited for members of groups: A, B."},
      {"a deny drops the permits before it",
       Ann(Delete, {Group("A", Delete, 0), Own(Delete, 0), Group("B", 0, Delete)}),
       "Explicity prohibited for members of B."},
      {"after a deny an entry that also permits is passed over",
       Ann(Delete, {Group("A", 0, Delete), Group("B", Delete, Delete)}), "Explicity prohibited for members of A."},
      {"own deny", Ann(Read, {Own(0, Read)}),
       "Implicitly prohibited because the Read right has not been granted to Ann. "},
      {"a group on its own entry", group, "Explicity permitted for members of Staff."},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(c.facts), c.text) << c.what;
}

// The two opening paragraphs appear when Ann lacks the right and her groups lack it too. When the
// groups give it, both are left out although rightsMissing is still set.
TEST(PermissionExplanation, AddsTheMissingRights) {
  EXPECT_EQ(Text(Ann(CZulACE::Read, {Group("Staff", CZulACE::Read, 0)}, /*lacksRight=*/true, /*groupsLackIt=*/true)),
            "Ann does not have the right to 'Read' on server 'Hall'.\n\n"
            "None of the groups to which Ann belongs give the right to 'Read' on server 'Hall'.\n\n"
            "Explicity permitted for members of Staff.");
  EXPECT_EQ(Text(Ann(CZulACE::Read, {Own(0, CZulACE::Read)}, /*lacksRight=*/true, /*groupsLackIt=*/true)),
            "Ann does not have the right to 'Read' on server 'Hall'.\n\n"
            "None of the groups to which Ann belongs give the right to 'Read' on server 'Hall'.\n\n"
            "Implicitly prohibited because the Read right has not been granted to Ann or any of the groups Staff, "
            "Everyone. ");
  EXPECT_EQ(Text(Ann(CZulACE::Read, {Own(CZulACE::Read, 0)}, /*lacksRight=*/true)), "Explicity permitted for Ann.")
      << "a group gives the right";

  // Dropping Everyone leaves Staff alone, which changes the ending from "any of the groups Staff,
  // Everyone" to "the group Staff".
  ExplanationFacts oneGroup = Ann(CZulACE::Modify, {Own(0, CZulACE::Modify)}, /*lacksRight=*/true, true);
  oneGroup.groups.pop_back();
  EXPECT_EQ(Text(oneGroup),
            "Ann does not have the right to 'Modify' on server 'Hall'.\n\n"
            "None of the groups to which Ann belongs give the right to 'Modify' on server 'Hall'.\n\n"
            "Implicitly prohibited because the Modify right has not been granted to Ann or the group Staff. ");
}

// TakeOwnership and Create have no object right behind them and yield 0.
TEST(PermissionExplanation, KnowsTheRightBehindEachKind) {
  EXPECT_EQ(ObjectRightFor(CZulACE::Read), CZulEntity::ReadObject);
  EXPECT_EQ(ObjectRightFor(CZulACE::Modify), CZulEntity::ModifyObject);
  EXPECT_EQ(ObjectRightFor(CZulACE::Delete), CZulEntity::DeleteObject);
  EXPECT_EQ(ObjectRightFor(CZulACE::ModifyAccess), CZulEntity::ProtectObject);
  EXPECT_EQ(ObjectRightFor(CZulACE::TakeOwnership), 0);
  EXPECT_EQ(ObjectRightFor(CZulACE::Create), 0);
}

}  // namespace
}  // namespace zul::test
