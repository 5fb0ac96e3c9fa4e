#include <zul/servers/CZulServer.h>
#include <zul/types/CZulKeywordList.h>
#include <zul/types/Keywords.h>

#include "Figure.h"
#include "support/ServerTest.h"

namespace zul::test {
namespace {

using KeywordLists = ServerTest;

/// `count` priorities, each value twice, the second half in reverse order.
CZulKeywordList Priorities(int count) {
  CZulKeywordList list;
  for (int value = 0; value < count / 2; ++value) {
    list.push_back(CZulIntKeyword(CZulKeyword::Priority, value, CZulServer::LocalServer));
  }
  for (int value = count / 2; value-- > 0;) {
    list.push_back(CZulIntKeyword(CZulKeyword::Priority, value, CZulServer::LocalServer));
  }
  return list;
}

// Per keyword, a list of 20,000 costs what one of 2,000 does: a quadratic walk would take ten times as long.
TEST_F(KeywordLists, CompareAndSubtract) {
  InClient([] {
    for (const int count : {2'000, 20'000}) {
      const CZulKeywordList list = Priorities(count);
      const CZulKeywordList reordered = Priorities(count);
      const std::string size = " of " + std::to_string(count) + ", per keyword";
      Report("compare two keyword lists" + size, 40 * kLock, TimeOf([&] { DoNotOptimize(list == reordered); }) / count);
      Report("subtract a keyword list" + size, 40 * kLock, TimeOf([&] { DoNotOptimize(list - reordered); }) / count);
    }
  });
}

}  // namespace
}  // namespace zul::test
