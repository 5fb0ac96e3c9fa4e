#include <typeinfo>

#include <zul/types/CZulAttribute.h>
#include <zul/types/Keywords.h>

#include "commands/WireBytesChanges.h"
#include "commands/object/KeywordCommands.h"
#include "types/CZulKeywordRep.h"

// A change of one value names the contact, the three times that its issuer knew of it (last modified kStamp,
// the change at kHourLater, conflict time kTwoHoursLater), the value and the local flag.

namespace zul::test {
namespace {

/// "_Quick_Contact": "CZulAttributeRep", the type by reference.
constexpr const char* kQuickContact = "1D32B10C 01000000 D5000000 02000000 ";
/// "_Priority" -3: "CZulIntKeywordRep", the type by reference, no sequence yet, the value.
constexpr const char* kPriority = "5EC77495 01000000 18000000 06000000 FFFFFFFF FDFFFFFF ";

CZulAttribute QuickContact() { return {CZulKeyword::Quick_Contact, CZulServer::LocalServer}; }
CZulIntKeyword Priority() { return {CZulKeyword::Priority, -3, CZulServer::LocalServer}; }

template <class Command>
CZulCmd Made(const CZulKeyword& value, LocalFlag flag) {
  return CZulCmd(new Command(Contact(), value, flag, HourLater(), Stamp(), TwoHoursLater()));
}

/// The contact, the times, then the value and the flag.
std::string Change(const char* value, const char* flag) { return ChangeOfContact(std::string(value) + flag); }

void HoldsChange(const CZulCmdRep& read, const CZulKeyword& value, LocalFlag flag) {
  const auto& command = As<CZulObjectValueChangeCmdRep>(read);
  HoldsChangeOfContact(command);
  EXPECT_EQ(typeid(command.GetValue().Rep()), typeid(value.Rep()));
  EXPECT_EQ(command.GetValue().GetType(), value.GetType());
  EXPECT_EQ(command.GetValue().GetSortString(), value.GetSortString());
  EXPECT_EQ(command.GetLocalFlag(), flag);
}

/// The time that the change got, and whether the copy was stale or the conflict time another.
void HoldsAnswer(const CZulCmdRep& read, bool conflict, bool stale) {
  const auto& command = As<CZulObjectChangeCmdRep>(read);
  EXPECT_EQ(command.GetTime(), TwoHoursLater());
  EXPECT_EQ(command.IsConflict(), conflict);
  EXPECT_EQ(command.IsStale(), stale);
}

const WireRows kObjectKeywords({
    {.command = "CZulObjectAddAttributeCmdRep",
     .setUp = StoreContact,
     .made = [] { return Made<CZulObjectAddAttributeCmdRep>(QuickContact(), LocalFlag::Normal); },
     .request = Change(kQuickContact, "01000000"),
     .requestHolds = [](const CZulCmdRep& read) { HoldsChange(read, QuickContact(), LocalFlag::Normal); },
     .reply = std::string(kTwoHoursLater) +  // the time of the change
              "01",                          // stale
     .replyHolds = [](const CZulCmdRep& read) { HoldsAnswer(read, /*conflict=*/false, /*stale=*/true); }},
    {.command = "CZulObjectRemoveAttributeCmdRep",
     .setUp = StoreContact,
     .made = [] { return Made<CZulObjectRemoveAttributeCmdRep>(QuickContact(), LocalFlag::Conflict); },
     .request = Change(kQuickContact, "02000000"),
     .requestHolds = [](const CZulCmdRep& read) { HoldsChange(read, QuickContact(), LocalFlag::Conflict); },
     .reply = std::string(kTwoHoursLater) + "00",
     .replyHolds = [](const CZulCmdRep& read) { HoldsAnswer(read, /*conflict=*/false, /*stale=*/false); }},
    {.command = "CZulObjectAddKeywordCmdRep",
     .setUp = StoreContact,
     .made = [] { return Made<CZulObjectAddKeywordCmdRep>(Priority(), LocalFlag::Normal); },
     .request = Change(kPriority, "01000000"),
     .requestHolds = [](const CZulCmdRep& read) { HoldsChange(read, Priority(), LocalFlag::Normal); },
     .reply = "5EC77495 01000000 18000000 06000000 00000000 FDFFFFFF " +  // the value as stored, the first
              std::string(kTwoHoursLater) + "01",
     .replyHolds =
         [](const CZulCmdRep& read) {
           EXPECT_EQ(As<CZulObjectAddKeywordCmdRep>(read).GetValue().GetSequence(), 0);
           HoldsAnswer(read, /*conflict=*/false, /*stale=*/true);
         }},
    {.command = "CZulObjectRemoveKeywordCmdRep",
     .setUp = StoreContact,
     .made = [] { return Made<CZulObjectRemoveKeywordCmdRep>(Priority(), LocalFlag::Copy); },
     .request = Change(kPriority, "00000000"),
     .requestHolds = [](const CZulCmdRep& read) { HoldsChange(read, Priority(), LocalFlag::Copy); },
     .reply = std::string(kTwoHoursLater) + "01",
     .replyHolds = [](const CZulCmdRep& read) { HoldsAnswer(read, /*conflict=*/false, /*stale=*/true); }},
    {.command = "CZulObjectRemoveKeywordsCmdRep",
     .setUp = StoreContact,
     .made = [] { return Made<CZulObjectRemoveKeywordsCmdRep>(Priority(), LocalFlag::Normal); },
     .request = Change(kPriority, "01000000"),
     .requestHolds = [](const CZulCmdRep& read) { HoldsChange(read, Priority(), LocalFlag::Normal); },
     .reply = std::string(kTwoHoursLater) +  // the time of the change
              "01"                           // another conflict time
              " 00",                         // not stale
     .replyHolds = [](const CZulCmdRep& read) { HoldsAnswer(read, /*conflict=*/true, /*stale=*/false); }},
    {.command = "CZulObjectReplaceKeywordCmdRep",
     .setUp = StoreContact,
     .made = [] { return Made<CZulObjectReplaceKeywordCmdRep>(Priority(), LocalFlag::Normal); },
     .request = Change(kPriority, "01000000"),
     .requestHolds = [](const CZulCmdRep& read) { HoldsChange(read, Priority(), LocalFlag::Normal); },
     .reply = std::string(kTwoHoursLater) +  // the time of the change
              "02000000"                     // the sequence that the value was stored under
              " 00 01",                      // the same conflict time, stale
     .replyHolds =
         [](const CZulCmdRep& read) {
           EXPECT_EQ(As<CZulObjectReplaceKeywordCmdRep>(read).GetValue().GetSequence(), 2);
           HoldsAnswer(read, /*conflict=*/false, /*stale=*/true);
         }},
});

}  // namespace
}  // namespace zul::test
