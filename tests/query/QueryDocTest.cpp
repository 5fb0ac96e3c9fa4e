/*
 * Checks the queries written in the documentation page against the fixture's objects, so that page
 * and program cannot drift apart. The page is first read into pairs of a query and its outcome
 * line; the fixture is then stored once for all the pairs. The opening words of an outcome choose
 * the check: a set of names, an ordered list, a parse error or an empty result.
 */
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <zul/query/CZulQuery.h>
#include <zul/servers/CZulServer.h>

#include "query/QueryFixture.h"

namespace zul::test {
namespace {

/// A query of docs/query.md and the line after it, which says what it finds or where it fails.
struct Example {
  std::string query;
  std::string outcome;
};

std::vector<Example> ExamplesOfThePage() {
  std::ifstream page(ZUL_QUERY_PAGE);
  EXPECT_TRUE(page.is_open()) << ZUL_QUERY_PAGE;
  std::vector<Example> examples;
  std::string line;
  while (std::getline(page, line)) {
    if (!line.starts_with("```")) continue;
    // Any other block would be an example that no test runs.
    EXPECT_EQ(line, "```query");
    Example example;
    while (std::getline(page, line) && line != "```") example.query += (example.query.empty() ? "" : "\n") + line;
    // Blank lines may stand between a block and its outcome; the first line with text is taken.
    while (std::getline(page, line) && line.empty()) {
    }
    example.outcome = line;
    examples.push_back(example);
  }
  return examples;
}

// Cuts at commas and drops leading spaces: "Planning, Standup" gives "Planning" and "Standup". A
// piece without any other character makes substr throw, so each comma needs a name after it.
std::vector<std::string> Split(const std::string& names) {
  std::vector<std::string> list;
  std::istringstream in(names);
  for (std::string name; std::getline(in, name, ',');) list.push_back(name.substr(name.find_first_not_of(' ')));
  return list;
}

// Leaves rest untouched unless the prefix matches, so one string serves the whole chain of calls
// in ExpectOutcome.
bool StartsWith(const std::string& text, const std::string& prefix, std::string& rest) {
  if (!text.starts_with(prefix)) return false;
  rest = text.substr(prefix.size());
  return true;
}

void ExpectOutcome(const Example& example, const QueryFixture& fixture) {
  SCOPED_TRACE(example.query);
  std::string rest;
  if (StartsWith(example.outcome, "finds for Ben: ", rest)) {
    LogInAs(fixture.ben);
    EXPECT_THAT(Found(example.query), testing::UnorderedElementsAreArray(Split(rest)));
  } else if (StartsWith(example.outcome, "fails at ", rest)) {
    CZulQuery query(example.query, CZulServer::LocalServer);
    EXPECT_FALSE(query.Parse(/*throwOnError=*/false));
    // Position and message are joined as the page writes them, as in "8: Unrecognized type name."
    EXPECT_EQ(std::to_string(query.GetParseErrorPosition()) + ": " + query.GetParseErrorMessage().ToUtf8(), rest);
  } else if (StartsWith(example.outcome, "finds in this order: ", rest)) {
    EXPECT_EQ(Found(example.query), Split(rest));
  } else if (StartsWith(example.outcome, "finds: ", rest)) {
    EXPECT_THAT(Found(example.query), testing::UnorderedElementsAreArray(Split(rest)));
  } else {
    // An outcome in any other wording ends here and fails, so a misspelt line is not passed over.
    EXPECT_EQ(example.outcome, "finds nothing");
    EXPECT_THAT(Found(example.query), testing::IsEmpty());
  }
}

using QueryPage = QueryTest;

TEST_F(QueryPage, FindsWhatEachExampleSays) {
  InClient([] {
    const std::vector<Example> examples = ExamplesOfThePage();
    // Without a lower bound, a page whose blocks were not recognised would pass with nothing
    // checked.
    EXPECT_GE(examples.size(), 30U);
    const QueryFixture fixture = QueryFixture::Store();
    for (const Example& example : examples) {
      // Repeated for each example, because one that is checked for Ben leaves his session open.
      LogInAs(fixture.administrator);
      try {
        ExpectOutcome(example, fixture);
      } catch (const CZulException& exception) {
        ADD_FAILURE() << example.query << " raised " << exception.what();
      }
    }
  });
}

}  // namespace
}  // namespace zul::test
