#include "commands/WireBytesChanges.h"
#include "commands/value/LongStringCommands.h"

namespace zul::test {
namespace {

/// The value row: the contact's third value of the type "_Description".
ValueKey Row() { return {.record = {kLocal, kContactDID}, .column = {kLocal, 9}, .sequence = 2}; }
/// The record and the column.
constexpr const char* kRow = "01000000 0FDEC000 01000000 09000000 ";
/// "Long", a string.
constexpr const char* kText = "7947317F 04000000 4C00 6F00 6E00 6700 0000 ";

void HoldsRow(const ValueKey& key) {
  ExpectKey(key.record, kLocal, kContactDID);
  ExpectKey(key.column, kLocal, 9);
  EXPECT_EQ(key.sequence, 2);
}

const WireRows kLongString({
    {.command = "CZulObjectFetchLongStringCmdRep",
     .made = [] { return CZulCmd(new CZulObjectFetchLongStringCmdRep(Row())); },
     .request = std::string(kRow) + "02000000",  // the sequence in four bytes
     .requestHolds = [](const CZulCmdRep& read) { HoldsRow(As<CZulObjectFetchLongStringCmdRep>(read).Key()); },
     .reply = kText,
     .replyHolds = [](const CZulCmdRep& read) { EXPECT_EQ(As<CZulObjectFetchLongStringCmdRep>(read).Text(), "Long"); }},
    {.command = "CZulObjectSaveLongStringCmdRep",
     .made = [] { return CZulCmd(new CZulObjectSaveLongStringCmdRep(CZulString("Long"), Row())); },
     .request = std::string(kRow) +  // the row
                "0200 " +            // the sequence in two bytes
                kText,
     .requestHolds =
         [](const CZulCmdRep& read) {
           const auto& command = As<CZulObjectSaveLongStringCmdRep>(read);
           HoldsRow(command.Key());
           EXPECT_EQ(command.Text(), "Long");
         }},
});

}  // namespace
}  // namespace zul::test
