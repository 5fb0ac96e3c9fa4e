#include <zul/types/Keywords.h>

#include "commands/WireBytes.h"
#include "commands/object/FetchCommands.h"
#include "support/ServerTest.h"

namespace zul::test {
namespace {

/// A second after kStamp.
constexpr const char* kLater = "B7E22C48 EB07 01 A67C0100 00 ";
/// _Priority -3: "CZulIntKeywordRep", the type by reference, no sequence, the value.
constexpr const char* kPriority = "5EC77495 01000000 18000000 06000000 FFFFFFFF FDFFFFFF ";
/// "_Unfiled": "CZulAttributeRep", the type by reference.
constexpr const char* kUnfiled = "1D32B10C 01000000 21010000 02000000 ";

void ExpectCard(const CZulObject& object) {
  EXPECT_EQ(object.GetLocationID(), kLocal);
  EXPECT_EQ(object.GetDataID(), kCardDID);
}

const WireRows kObjectFetch({
    {.command = "CZulObjectFetchCmdRep",
     .made = [] { return CZulCmd(new CZulObjectFetchCmdRep(Card(), /*returnData=*/true, /*noLocalRead=*/false)); },
     .request = std::string(kCard) +  // the object, by reference
                "01",                 // the data is to come back
     .requestHolds = [](const CZulCmdRep& read) { ExpectCard(As<CZulObjectFetchCmdRep>(read).Object()); },
     .reply = std::string("01") +  // the data comes alone
              kCardData +          // the data
              kLater,              // the object's time
     .replyHolds =
         [](const CZulCmdRep& /*read*/) {
           EXPECT_EQ(Card().GetLastModified(/*fetch=*/false), CZulDateTime(2027, 1, 2, 3, 4, 6, /*local=*/false))
               << "the cache has the object as the reply brought it";
         }},
    {.command = "CZulObjectFetchValuesCmdRep",
     .made = [] { return CZulCmd(new CZulObjectFetchValuesCmdRep(Card())); },
     .request = CardInFull(),  // the object
     .reply = CardInFull()},   // the object with the values that its rows hold
    {.command = "CZulObjectFetchLocalValuesCmdRep",
     .made = [] { return CZulCmd(new CZulObjectFetchLocalValuesCmdRep(kLocal, kCardDID, 7)); },
     .request = "01000000"                        // the object's LID
                " 01DEC000"                       // its DID
                " 07000000",                      // the LID of the server whose types are asked for
     .reply = std::string("0984B3E2 01000000") +  // "CZulListRep_CZulKeyword", one value
              kPriority +                         // the value
              "6858364B 01000000" +               // "CZulListRep_CZulAttribute", one category
              kUnfiled,                           // the category
     .replyHolds =
         [](const CZulCmdRep& read) {
           const auto& command = As<CZulObjectFetchLocalValuesCmdRep>(read);
           ASSERT_EQ(command.Keywords().size(), 1);
           EXPECT_EQ(CZulIntKeyword(command.Keywords()[0]).GetValue(), -3);
           ASSERT_EQ(command.Attributes().size(), 1);
           EXPECT_EQ(command.Attributes()[0].GetType().GetDataID(), 0x121U);
         }},
    {.command = "CZulObjectVerifyCmdRep",
     .made = [] { return CZulCmd(new CZulObjectVerifyCmdRep(kLocal, kCardDID)); },
     .request = "01000000"         // the object's LID
                " 01DEC000",       // its DID
     .reply = std::string("01") +  // it exists
              "01000000 " +        // its scope
              kStamp,              // its time
     .replyHolds =
         [](const CZulCmdRep& read) {
           const auto& command = As<CZulObjectVerifyCmdRep>(read);
           EXPECT_TRUE(command.Exists());
           EXPECT_EQ(command.GetScope(), Scope::Object);
           EXPECT_EQ(command.LastModified(), Stamp());
         }},
});

using WireBytesObjectFetch = ServerTest;

TEST_F(WireBytesObjectFetch, AFetchThatWantsNoDataBackAnswersWithTheObjectWhole) {
  InClient([] {
    StoreCard();
    const std::string reply = std::string("00") +  // the data does not come alone
                              CardInFull();        // the object
    CZulCmd command(Built("CZulObjectFetchCmdRep"));
    Read(command, Whole("CZulObjectFetchCmdRep", kRequestHeader, std::string(kCard) + "00"), /*request=*/true);
    Read(command, Whole("CZulObjectFetchCmdRep", kReplyHeader, reply), /*request=*/false);
    EXPECT_EQ(Written(command, /*request=*/false), Hex(Bytes(Whole("CZulObjectFetchCmdRep", kReplyHeader, reply))));
  });
}

TEST_F(WireBytesObjectFetch, AVerifyOfNothingAnswersWithTheFlagAlone) {
  InClient([] {
    CZulCmdRep* rep = Built("CZulObjectVerifyCmdRep");
    CZulCmd command(rep);
    const std::string reply = Whole("CZulObjectVerifyCmdRep", kReplyHeader, "00");  // it does not exist
    Read(command, reply, /*request=*/false);
    EXPECT_FALSE(As<CZulObjectVerifyCmdRep>(*rep).Exists());
    EXPECT_EQ(Written(command, /*request=*/false), Hex(Bytes(reply)));
  });
}

}  // namespace
}  // namespace zul::test
