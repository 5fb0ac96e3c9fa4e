/*
 * Ties six delete commands to the exact payload bytes of their requests. Each table row pairs a
 * command built by its made callable with the expected hex and a check that reads the fields back
 * through the getters. The rows go from a whole object, through one value or the values of one
 * record, to everything of one server. The two rows that build from Contact() name StoreContact as
 * their setUp; the others need only ids.
 */
#include <zul/types/Keywords.h>

#include "commands/WireBytesChanges.h"
#include "commands/object/DeleteCommands.h"

// None of the six has a reply of its own.

namespace zul::test {
namespace {

/// "_Priority" stored as the third value of its type.
CZulIntKeyword ThirdPriority() {
  CZulIntKeyword priority(CZulKeyword::Priority, -3, CZulServer::LocalServer);
  // Sequences count from 0, so 2 is the third value. It reaches the request as 02000000, while the
  // -3 does not appear there: record, column and sequence alone pick the value.
  priority.SetSequence(2);
  return priority;
}

// Its signature fits requestHolds directly, so the rows name an instantiation without a lambda.
template <class Command>
void HoldsObject(const CZulCmdRep& read) {
  const auto& command = As<Command>(read);
  EXPECT_EQ(command.GetLID(), kLocal);
  EXPECT_EQ(command.GetDID(), kContactDID);
  EXPECT_EQ(command.GetScope(), Scope::Contact);
}

// The extra flag is why rows wrap this in a lambda. One row expects true from a last byte of 01,
// the other false from 00.
template <class Command>
void HoldsServer(const CZulCmdRep& read, bool conflicts) {
  const auto& command = As<Command>(read);
  EXPECT_EQ(command.GetServer(), 7u);
  EXPECT_EQ(command.WithConflicts(), conflicts);
}

const WireRows kObjectDelete({
    {.command = "CZulObjectDeleteCmdRep",
     .setUp = StoreContact,
     .made = [] { return CZulCmd(new CZulObjectDeleteCmdRep(Contact())); },
     .request = kContact,
     .requestHolds = HoldsObject<CZulObjectDeleteCmdRep>},
    {.command = "CZulObjectDeleteLocalCmdRep",
     .setUp = StoreContact,
     .made = [] { return CZulCmd(new CZulObjectDeleteLocalCmdRep(Contact())); },
     .request = kContact,
     .requestHolds = HoldsObject<CZulObjectDeleteLocalCmdRep>},
    {.command = "CZulObjectDeleteValueCmdRep",
     .made = [] { return CZulCmd(new CZulObjectDeleteValueCmdRep(kLocal, kContactDID, ThirdPriority())); },
     .request = "01000000 0FDEC000"   // the record
                " 01000000 18000000"  // the column: the type _Priority
                " 02000000",          // the sequence
     .requestHolds =
         [](const CZulCmdRep& read) {
           const auto& command = As<CZulObjectDeleteValueCmdRep>(read);
           ExpectKey(command.GetRecord(), kLocal, kContactDID);
           // Numbers travel low byte first: 18000000 reads back as 0x18, and 0FDEC000 as 0xC0DE0F.
           ExpectKey(command.GetColumn(), kLocal, 0x18);
           EXPECT_EQ(command.GetSequence(), 2u);
         }},
    {.command = "CZulObjectDeleteValuesCmdRep",
     .made = [] { return CZulCmd(new CZulObjectDeleteValuesCmdRep(kLocal, kContactDID)); },
     .request = "01000000 0FDEC000",  // the record
     .requestHolds =
         [](const CZulCmdRep& read) {
           // The record key is the whole payload; no column or sequence narrows the delete.
           ExpectKey(As<CZulObjectDeleteValuesCmdRep>(read).GetRecord(), kLocal, kContactDID);
         }},
    {.command = "CZulObjectDeleteAllCmdRep",
     .made = [] { return CZulCmd(new CZulObjectDeleteAllCmdRep(7, /*conflicts=*/true)); },
     .request = "07000000"  // the server
                " 01",      // the conflict copies too
     .requestHolds = [](const CZulCmdRep& read) { HoldsServer<CZulObjectDeleteAllCmdRep>(read, true); }},
    {.command = "CZulObjectDeleteAllValuesCmdRep",
     .made = [] { return CZulCmd(new CZulObjectDeleteAllValuesCmdRep(7, /*conflicts=*/false)); },
     .request = "07000000 00",  // the server, not the conflict copies
     .requestHolds = [](const CZulCmdRep& read) { HoldsServer<CZulObjectDeleteAllValuesCmdRep>(read, false); }},
});

}  // namespace
}  // namespace zul::test
