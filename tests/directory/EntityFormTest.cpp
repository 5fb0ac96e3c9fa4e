/*
 * Fixes the byte forms in which entity commands, DID arrays and proxy sets travel, and checks that
 * bad counts are refused. Entities are built from bare numbers and written to a stream whose bytes
 * are compared as hexadecimal text. A last test covers the SIDs of users with equal numbers on two
 * servers.
 */
#include <zul/directory/CZulGroup.h>
#include <zul/directory/CZulUser.h>

#include "commands/entity/GroupCommands.h"
#include "commands/entity/UserCommands.h"
#include "directory/CZulDIDArrayRep.h"
#include "directory/CZulProxySet.h"
#include "support/ServerTest.h"
#include "support/Streams.h"

namespace zul::test {
namespace {

using EntityForms = ServerTest;

// Three little-endian numbers: LID 1, DID 0x1388 = 5000, and type 9 for a user. Sales below has
// DID 0x1770 = 6000 and type 0A for a group.
constexpr const char* kAnn = "01 00 00 00 88 13 00 00 09 00 00 00";
constexpr const char* kBen = "01 00 00 00 89 13 00 00 09 00 00 00";
constexpr const char* kSales = "01 00 00 00 70 17 00 00 0A 00 00 00";

std::string RequestOf(auto& command) {
  return SentTo({}, [&](CZulStream& stream) {
    WireWriter wire{stream};
    command.Request(wire);
  });
}

TEST_F(EntityForms, MembersAndProxiesTravelAsReferencesTheProxyFirst) {
  InClient([] {
    const CZulUser ann(1, 5000);
    const CZulUser ben(1, 5001);
    CZulGroupAddUserCmdRep member(CZulGroup(1, 6000), ann);
    EXPECT_EQ(RequestOf(member), std::string(kSales) + " " + kAnn);
    CZulUserAddProxyCmdRep proxy(ann, ben);
    // The proxy Ben goes in front of the user Ann, the reverse of the constructor's order, and the
    // date follows.
    EXPECT_EQ(RequestOf(proxy), std::string(kBen) + " " + kAnn + " " + Streamed(CZulDateTime::NoDate));
  });
}

TEST_F(EntityForms, ListsOfDIDsAndProxiesKeepTheirCountsWithinBounds) {
  InClient([] {
    CZulDIDArrayRep dids;
    for (const DID did : {173u, 5000u, 5001u, 5002u, 5003u}) dids.Add(did);
    // A DID already held is refused and not stored twice, so the second number sent below is 5.
    EXPECT_FALSE(dids.Add(5000));
    EXPECT_EQ(SentTo({}, [&](CZulStream& stream) { WireWriter{stream}(dids); }),
              "08 00 00 00 05 00 00 00 AD 00 00 00 88 13 00 00 89 13 00 00 8A 13 00 00 8B 13 00 00");

    CZulProxySet proxies;
    // Ben is added first but sent second: the set orders its users by number.
    proxies.Add(CZulUser(1, 5001));
    proxies.Add(CZulUser(1, 5000));
    EXPECT_EQ(SentTo({}, [&](CZulStream& stream) { proxies.SendTo(stream); }),
              std::string("02 00 00 00 ") + kAnn + " " + kBen);

    CZulMemoryBlockStream tooMany = StreamOf("04 00 00 00 FF FF FF 7F");
    EXPECT_EQ(ErrorOf([&] { WireReader{tooMany}(dids); }), Error::StreamRead);
    // These bytes are -1 as a signed count, which must be refused before it is used as a size.
    CZulMemoryBlockStream negative = StreamOf("FF FF FF FF");
    EXPECT_EQ(ErrorOf([&] { proxies.ReceiveFrom(negative); }), Error::StreamRead);
  });
}

TEST_F(EntityForms, UsersOfTwoServersNeverShareAPrivilegeCacheKey) {
  InClient([] {
    const CZulUser here(1, 5000);
    const CZulUser there(7, 5000);
    EXPECT_NE(here.GetSID(), there.GetSID());
    // Ben's counterpart on the other server keeps this SID, so a renewed SID must not land on it,
    // or one user would be given the other's cached privileges.
    const int before = there.GetSID();
    here.UpdateSID();
    EXPECT_NE(here.GetSID(), before);
  });
}

}  // namespace
}  // namespace zul::test
