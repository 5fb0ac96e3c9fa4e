#include <zul/types/CZulAttribute.h>
#include <zul/types/Keywords.h>

#include "commands/WireBytesChanges.h"
#include "commands/object/ListCommands.h"

// A new list names the contact and the three times that its issuer knew of it, then what the contact's server adds
// and removes of its own types, the local flag, and whether the server takes the differences from its own version
// itself, which a change replayed for a server that was off line asks for; then the new list follows.

namespace zul::test {
namespace {

CZulAttribute QuickContact() { return {CZulKeyword::Quick_Contact, CZulServer::LocalServer}; }
CZulIntKeyword Priority() { return {CZulKeyword::Priority, -3, CZulServer::LocalServer}; }

constexpr const char* kNoAttributes = "6858364B 00000000 ";
/// "_Quick_Contact" alone: "CZulListRep_CZulAttribute", one, "CZulAttributeRep", the type by reference.
constexpr const char* kQuickContact = "6858364B 01000000 1D32B10C 01000000 D5000000 02000000 ";
constexpr const char* kNoKeywords = "0984B3E2 00000000 ";
/// "_Priority" -3 alone: "CZulListRep_CZulKeyword", one, "CZulIntKeywordRep", the type by reference, no sequence,
/// the value.
constexpr const char* kPriority = "0984B3E2 01000000 5EC77495 01000000 18000000 06000000 FFFFFFFF FDFFFFFF ";

template <class Command>
void HoldsObject(const Command& command, const CZulDateTime& conflictTime) {
  EXPECT_EQ(command.GetLID(), kLocal);
  EXPECT_EQ(command.GetDID(), kContactDID);
  EXPECT_EQ(command.GetScope(), Scope::Contact);
  EXPECT_EQ(command.GetLastModified(), Stamp());
  EXPECT_EQ(command.GetTime(), HourLater());
  EXPECT_EQ(command.GetConflictTime(), conflictTime);
  EXPECT_EQ(command.GetLocalFlag(), LocalFlag::Normal);
}

/// The time of the change and another conflict time.
constexpr const char* kAnswer = "B7E22C48 EB07 01 C5980100 00 01";

void HoldsAnswer(const CZulCmdRep& read) {
  const auto& command = As<CZulObjectChangeCmdRep>(read);
  EXPECT_EQ(command.GetTime(), TwoHoursLater());
  EXPECT_TRUE(command.IsConflict());
}

const WireRows kObjectLists({
    {.command = "CZulObjectSetAttributesCmdRep",
     .setUp = StoreContact,
     .made =
         [] {
           CZulAttributeList list = Contact().GetAttributes(/*excludePrivate=*/false);
           list.push_back(QuickContact());
           return CZulCmd(new CZulObjectSetAttributesCmdRep(Contact(), list, LocalFlag::Normal, HourLater()));
         },
     .request = std::string(kContact) + kStamp + kHourLater + kStamp +  // the conflict time, as the contact has it
                kQuickContact +                                         // added
                kNoAttributes +                                         // removed
                "01000000"                                              // a normal change
                " 00",                                                  // the differences are given
     .requestHolds =
         [](const CZulCmdRep& read) {
           const auto& command = As<CZulObjectSetAttributesCmdRep>(read);
           HoldsObject(command, Stamp());
           ASSERT_EQ(command.GetOwnAdds().size(), 1u);
           EXPECT_EQ(command.GetOwnAdds()[0].GetType(), QuickContact().GetType());
           EXPECT_TRUE(command.GetOwnRemoves().empty());
           EXPECT_FALSE(command.IsAgainstOwner());
         },
     .reply = kAnswer,
     .replyHolds = HoldsAnswer},
    {.command = "CZulObjectSetKeywordsCmdRep",
     .setUp = StoreContact,
     .made =
         [] {
           CZulKeywordList list;
           list.push_back(Priority());
           return CZulCmd(new CZulObjectSetKeywordsCmdRep(Contact(), list, HourLater(), TwoHoursLater()));
         },
     .request = std::string(kContact) + kStamp + kHourLater + kTwoHoursLater + kNoKeywords +  // added
                kNoKeywords +                                                                 // removed
                "01000000"                                                                    // a normal change
                " 01" +     // the server takes the differences from its own version
                kPriority,  // of this list
     .requestHolds =
         [](const CZulCmdRep& read) {
           const auto& command = As<CZulObjectSetKeywordsCmdRep>(read);
           HoldsObject(command, TwoHoursLater());
           EXPECT_TRUE(command.GetOwnAdds().empty());
           EXPECT_TRUE(command.GetOwnRemoves().empty());
           EXPECT_TRUE(command.IsAgainstOwner());
           ASSERT_EQ(command.GetNewList().size(), 1u);
           EXPECT_EQ(CZulIntKeyword(command.GetNewList()[0]).GetValue(), -3);
           EXPECT_EQ(command.GetNewList()[0].GetType(), Priority().GetType());
         },
     .reply = kAnswer,
     .replyHolds = HoldsAnswer},
});

}  // namespace
}  // namespace zul::test
