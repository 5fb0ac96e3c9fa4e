/*
 * Times two changes to a stored object's keywords: one value replaced by another, against the sync
 * floor, and a whole list exchanged, at two lengths, to see how the cost grows.
 */
#include <string>

#include <zul/objects/CZulObject.h>
#include <zul/servers/CZulServer.h>
#include <zul/types/CZulKeywordList.h>
#include <zul/types/Keywords.h>

#include "Figure.h"
#include "support/ServerTest.h"
#include "types/Types.h"

namespace zul::test {
namespace {

using ObjectChange = ServerTest;

TEST_F(ObjectChange, ReplaceAKeyword) {
  const Seconds time = InClient([] {
    const AsAdministrator administrator;
    const CZulObject object(CZulServer::LocalServer, CZulACL::NoACL);
    const CZulType tag = LocalType("Tag", Scope::StringType);
    const CZulStringKeyword values[] = {CZulStringKeyword(tag, "red"), CZulStringKeyword(tag, "blue")};
    int next = 0;
    // The index runs 0, 1, 0, 1, so no call sets the value that is already there.
    return TimeOf([&] { object.ReplaceKeyword(values[next++ % 2]); });
  });
  Report("replace a keyword of a stored object", 3 * kSync, time);
}

/// A whole new list of `count` values, in place of as many others.
Seconds TimeToSetList(int count) {
  const AsAdministrator administrator;
  const CZulObject object(CZulServer::LocalServer, CZulACL::NoACL);
  const CZulType tag = LocalType("Tag", Scope::StringType);
  CZulKeywordList lists[2];
  for (int i = 0; i < count; ++i) {
    for (int list = 0; list < 2; ++list) {
      // The lists share no value, as "0-7" stands against "1-7", so the exchange replaces every
      // one.
      lists[list].push_back(CZulStringKeyword(tag, std::to_string(list) + "-" + std::to_string(i)));
    }
  }
  object.SetKeywords(lists[0]);
  // Timed once, since a second call would find this list already set.
  return TimeOfOne([&] { object.SetKeywords(lists[1]); });
}

TEST_F(ObjectChange, SetALongList) {
  const Seconds few = InClient(TimeToSetList, 500);
  const Seconds many = InClient(TimeToSetList, 2'000);
  // Four times the values cost 4 times as much if the cost is linear, and 16 times if it is
  // quadratic.
  ReportCount("time to set a list of 2000 keywords, against one of 500", many / few, 6);
}

}  // namespace
}  // namespace zul::test
