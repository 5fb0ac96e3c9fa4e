/*
 * Checks that LocalReferences::Parse accepts one fixed form of query and that Text gives it back
 * unchanged, and that the server command runs that form and refuses other SQL. The text is a
 * client's, so what counts is that nothing but its numbers gets into the query.
 */
#include <zul/foundation/CZulSystemUserScope.h>

#include "commands/server/LocalReferencesCommand.h"
#include "support/ServerTest.h"

namespace zul::test {
namespace {

constexpr const char* kPlain = "select distinct Record_DID from ZULValues\nwhere Record_LID = 7 and Local = 1";
// Line breaks and indentation belong to the form, as the text is compared whole.
constexpr const char* kTwoColumns =
    "select distinct Record_DID from ZULValues\nwhere Record_LID = 7 and Local = 1 and (\n"
    "    (Column_LID = 1 and Column_DID = -20) or\n"
    "    (Column_LID = 3 and Column_DID = 4)\n"
    "    )";

TEST(LocalReferences, OnlyTheSelectionOfLocalValuesIsReadAndItIsWrittenAnewFromItsNumbers) {
  for (const char* text : {kPlain, kTwoColumns}) {
    const std::optional<LocalReferences> read = LocalReferences::Parse(text);
    ASSERT_TRUE(read) << text;
    EXPECT_EQ(read->Text(), text);
  }
  EXPECT_EQ(LocalReferences::Parse(kTwoColumns)->columns, (std::vector<std::pair<int64_t, int64_t>>{{1, -20}, {3, 4}}));
  // In turn: a second statement, an empty column list, another table, a condition slipped in, a
  // sign without digits, a number beyond 64 bits, and a list that lacks its closing bracket.
  for (const std::string& text : {
           std::string(kPlain) + "; delete from ZULValues",
           std::string(kPlain) + " and (\n    )",
           std::string("select distinct Record_DID from ZULEntities\nwhere Record_LID = 7 and Local = 1"),
           std::string("select distinct Record_DID from ZULValues\nwhere Record_LID = 7 or 1=1 and Local = 1"),
           std::string("select distinct Record_DID from ZULValues\nwhere Record_LID = - and Local = 1"),
           std::string(
               "select distinct Record_DID from ZULValues\nwhere Record_LID = 99999999999999999999 and Local = 1"),
           std::string(kTwoColumns).substr(0, std::string(kTwoColumns).size() - 1),
       }) {
    EXPECT_FALSE(LocalReferences::Parse(text)) << text;
  }
}

using ResolveLocalReferences = ServerTest;

TEST_F(ResolveLocalReferences, RunsTheSelectionAndRefusesAnyOtherText) {
  InClient([] {
    EXPECT_TRUE(CZulServerResolveLocalReferencesCmd(CZulString(kTwoColumns)).SendLocal()->RecordDIDs().empty());
    // Harmless in itself, but not the accepted form, so it is refused as a command.
    EXPECT_EQ(
        ErrorOf([] { CZulServerResolveLocalReferencesCmd(CZulString("select OID_DID from ZULEntities")).SendLocal(); }),
        Error::InvalidCommand);
  });
  EXPECT_EQ(Query("select count(*) from ZULEntities where OID_DID = 37"), Rows{"1"});
}

}  // namespace
}  // namespace zul::test
