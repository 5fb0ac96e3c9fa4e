#include <zul/servers/CZulServer.h>
#include <zul/types/CZulAttribute.h>
#include <zul/types/Keywords.h>

#include "commands/WireBytes.h"
#include "commands/object/InsertCommands.h"
#include "database/FirstRows.h"

namespace zul::test {
namespace {

/// _Description "Hi": "CZulStringKeywordRepBuffer", the type by reference, no sequence, the text.
constexpr const char* kDescription = "A0B4F274 01000000 09000000 03000000 FFFFFFFF 7947317F 02000000 4800 6900 0000 ";
/// A second after kStamp, and its bytes.
CZulDateTime Later() { return {2027, 1, 2, 3, 4, 6, /*local=*/false}; }
constexpr const char* kLater = "B7E22C48 EB07 01 A67C0100 00 ";
/// "_Unfiled": "CZulAttributeRep", the type by reference.
constexpr const char* kUnfiled = "1D32B10C 01000000 21010000 02000000 ";

CZulKeyword Description() { return CZulStringKeyword(CZulKeyword::Description, "Hi", CZulServer::LocalServer); }
CZulAttribute Unfiled() { return CZulAttribute(CZulKeyword::Unfiled, CZulServer::LocalServer); }

template <class List>
List Of(const auto& value) {
  List list;
  list.push_back(value);
  return list;
}

/// The card in its full form, as an insert carries it: its data without the values, which follow it in the lists.
std::string CardWithoutValues() {
  return std::string("01000000 01DEC000 01DEC000 01000000 CC7A06E9 ") + kStamp +  // the card, as in CardInFull
         "8FCFA4D5"                                                               // "CZulObjectRep"
         " E8A40E79 01000000 25000000 00000000"  // the access list: "CZulACLRep", the owner, no entries
         " " +
         kStamp +                                                  // the conflict time
         kAdministrator +                                          // the last modifier, by reference
         " 6858364B 00000000"                                      // no categories
         " 0984B3E2 00000000"                                      // no values but the native ones
         " FFFFFFFFFF 00 FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF 01000000"  // the company is the one native value
         " A0B4F274 01000000 06000000 03000000 FFFFFFFF"           // _Company, no sequence
         " 7947317F 04000000 4100 6300 6D00 6500 0000 ";           // "Acme"
}

const WireRows kObjectInsert({
    {.command = "CZulObjectInsertCmdRep",
     // The values of the local server's types stay here: the request carries only those of the object's server's.
     .made =
         [] {
           return CZulCmd(new CZulObjectInsertCmdRep(Card(), Of<CZulKeywordList>(Description()),
                                                     Of<CZulKeywordList>(Description()),
                                                     Of<CZulAttributeList>(Unfiled()), Of<CZulAttributeList>(Unfiled()),
                                                     Locality::ConflictCopy, Later(), Stamp(), kAdministratorDID));
         },
     .request = CardWithoutValues() +                 // the object
                "0984B3E2 01000000" + kDescription +  // the values of the object's server's types
                "6858364B 01000000" + kUnfiled +      // the categories of the object's server's types
                "02000000 " +                         // the locality: a conflict copy
                kLater,                               // the time
     .requestHolds =
         [](const CZulCmdRep& read) {
           const auto& command = As<CZulObjectInsertCmdRep>(read);
           EXPECT_EQ(command.Object().GetDataID(), kCardDID);
           EXPECT_EQ(command.Timestamp(), Later());
           EXPECT_EQ(command.ConflictTime(), Stamp()) << "as the object has it";
         },
     .reply = "01DEC000"                                 // the DID
              " 03DEC000"                                // the DID that the object had first
              " E8A40E79 01000000 25000000 00000000 " +  // the access list
              std::string(kStamp),                       // the time
     .replyHolds =
         [](const CZulCmdRep& read) {
           const auto& command = As<CZulObjectInsertCmdRep>(read);
           EXPECT_EQ(command.StoredDID(), kCardDID);
           EXPECT_EQ(command.StoredOriginalDID(), 0xC0DE03U);
           EXPECT_EQ(command.StoredACL().GetOwner().GetDataID(), kAdministratorDID);
           EXPECT_EQ(command.Timestamp(), Stamp());
         }},
    {.command = "CZulObjectInsertValueCmdRep",
     .made =
         [] {
           return CZulCmd(new CZulObjectInsertValueCmdRep(kLocal, kCardDID, Locality::ConflictCopy, Description()));
         },
     .request = std::string("01000000"       // the object's LID
                            " 01DEC000 ") +  // its DID
                kDescription +               // the value
                "02000000"},                 // the locality of the row: a conflict copy
});

}  // namespace
}  // namespace zul::test
