#include "commands/WireBytes.h"
#include "commands/entity/TableLoadCommands.h"
#include "commands/type/TypeCommands.h"
#include "database/FirstRows.h"

namespace zul::test {
namespace {

/// The group 0x00C0DE02 of the local server, by reference.
constexpr const char* kGroup = "01000000 02DEC000 0A000000";
/// The type _Company, by reference.
constexpr const char* kCompany = "01000000 06000000 03000000";

const WireRows kTableLoad({
    // The server table is loaded straight from the database, before there is a server to send it to.
    {.command = "CZulServerTableLoadCmdRep"},
    {.command = "CZulGroupTableLoadCmdRep",
     .reply = std::string("01000000 ") +  // one group
              kGroup,                     // the group
     .replyHolds =
         [](const CZulCmdRep& read) {
           const auto& loaded = As<CZulGroupTableLoadCmdRep>(read).Loaded();
           ASSERT_EQ(loaded.size(), 1U);
           EXPECT_EQ(loaded[0].lid, kLocal);
           EXPECT_EQ(loaded[0].did, 0xC0DE02U);
           EXPECT_EQ(loaded[0].scope, Scope::Group);
         }},
    {.command = "CZulUserTableLoadCmdRep",
     .reply = std::string("01000000 ") +  // one user
              kAdministrator,             // the administrator
     .replyHolds =
         [](const CZulCmdRep& read) {
           const auto& loaded = As<CZulUserTableLoadCmdRep>(read).Loaded();
           ASSERT_EQ(loaded.size(), 1U);
           EXPECT_EQ(loaded[0].lid, kLocal);
           EXPECT_EQ(loaded[0].did, kAdministratorDID);
           EXPECT_EQ(loaded[0].scope, Scope::User);
         }},
    {.command = "CZulTypeTableLoadCmdRep",
     .reply = std::string("01000000 ") +  // one type
              kCompany,                   // _Company
     .replyHolds =
         [](const CZulCmdRep& read) {
           const auto& types = As<CZulTypeTableLoadCmdRep>(read).Types();
           ASSERT_EQ(types.size(), 1U);
           EXPECT_EQ(types[0].GetLocationID(), kLocal);
           EXPECT_EQ(types[0].GetDataID(), 6U);
           EXPECT_EQ(types[0].GetScope(), Scope::StringType);
         }},
    {.command = "CZulTypeTableDeleteAllCmdRep",
     .made = [] { return CZulCmd(new CZulTypeTableDeleteAllCmdRep(7)); },
     .request = "07000000"},  // the LID of the server whose types go
});

}  // namespace
}  // namespace zul::test
