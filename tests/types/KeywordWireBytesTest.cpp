#include <algorithm>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include <zul/calendar/CZulEvent.h>
#include <zul/objects/CZulFileBlob.h>
#include <zul/objects/CZulMemoryBlob.h>
#include <zul/types/Keywords.h>

#include "support/ServerTest.h"
#include "support/Streams.h"
#include "types/KeywordKinds.h"
#include "types/Types.h"

// The bytes of a keyword of each kind that holds a value, a row for each class under whose name one travels, written
// out from the format of keywords in docs/formats.md: the class, the type by reference, the sequence but for
// booleans, then the value. Each row is streamed, read back into a keyword of the same class, type, sequence and
// value, and streamed again.

namespace zul::test {
namespace {

constexpr LID kLocal = 1;
/// An event, a memory blob and a file blob that nobody holds, by reference and in their full form: the numbers, the
/// class of the identifier, no time and no data; a file blob then names no files of its own.
constexpr DID kEventDID = 0x5EED;
constexpr DID kMemoryBlobDID = 0xB10B01;
constexpr DID kFileBlobDID = 0xF11E01;
constexpr const char* kEvent = " 01000000 ED5E0000 10000000";
constexpr const char* kMemoryBlobInFull = " 01000000 010BB100 010BB100 12000000 EE1EC720 00000000 00000000";
constexpr const char* kFileBlobInFull =
    " 01000000 011EF100 011EF100 13000000 A9E09954 00000000 00000000"
    " 7947317F 00000000 0000 7947317F 00000000 0000";

/// 2027-01-02 03:04:05 GMT and an hour later: "CZulDateTimeRep", the year, the month, the seconds since it began and
/// whether it is local.
constexpr const char* kStamp = " B7E22C48 EB07 01 A57C0100 00";
constexpr const char* kHourLater = " B7E22C48 EB07 01 B58A0100 00";
/// The two as "CZulDateTimeRangeRep".
const std::string kRange = std::string(" 7E3B8218") + kStamp + kHourLater;
/// No sequence yet.
constexpr const char* kNoSequence = " FFFFFFFF";

CZulDateTime Stamp() { return {2027, 1, 2, 3, 4, 5, /*local=*/false}; }
CZulDateTimeRange Range() { return {Stamp(), CZulDateTime(2027, 1, 2, 4, 4, 5, /*local=*/false)}; }
CZulEvent Event() { return CZulEvent(CZulOID::MakeOID(kLocal, kEventDID, Scope::Event)); }
CZulOID MemoryBlob() { return CZulOID::MakeOID(kLocal, kMemoryBlobDID, Scope::MemoryBlob); }
CZulOID FileBlob() { return CZulOID::MakeOID(kLocal, kFileBlobDID, Scope::FileBlob); }

/// The kinds without a type of their own among the predefined ones get one, in this order, so that their DIDs are
/// known: 0x3E9 "Birthday", 0x3EA "Alarm", 0x3EB "Weight" and 0x3EC "Price".
void MakeTypes() {
  LocalType("Birthday", Scope::DateType);
  LocalType("Alarm", Scope::TimeType);
  LocalType("Weight", Scope::FloatType);
  LocalType("Price", Scope::CurrencyType);
}

struct KeywordRow {
  /// The class under whose name the keyword travels.
  const char* className;
  std::function<CZulKeyword()> made;
  std::string bytes;
  /// What the keyword read back must hold beyond its type, its sequence and its class.
  std::function<void(const CZulKeyword& read)> holds = {};
};

const CZulServer& Local() { return CZulServer::LocalServer; }

const std::vector<KeywordRow>& Rows() {
  static const std::vector<KeywordRow> rows = {
      {"CZulStringKeywordRepBuffer", [] { return CZulStringKeyword(CZulKeyword::Title, "Plan", Local()); },
       std::string("A0B4F274 01000000 1E000000 03000000") +  // "_Title"
           kNoSequence + " 7947317F 04000000 5000 6C00 6100 6E00 0000",
       [](const CZulKeyword& read) { EXPECT_EQ(CZulStringKeyword(read).GetValue(), "Plan"); }},
      {"CZulURLKeywordRepBuffer", [] { return CZulURLKeyword(CZulKeyword::URL, "a.b", Local()); },
       std::string("5DAB30C5 01000000 8A000000 1B000000") +  // "_URL"
           kNoSequence + " 7947317F 03000000 6100 2E00 6200 0000",
       [](const CZulKeyword& read) { EXPECT_EQ(CZulURLKeyword(read).GetValue(), "a.b"); }},
      {"CZulEMailKeywordRepBuffer", [] { return CZulEMailKeyword(CZulKeyword::Email, "b@c", Local()); },
       std::string("F2444AC6 01000000 0A000000 1D000000") +  // "_Email"
           kNoSequence + " 7947317F 03000000 6200 4000 6300 0000",
       [](const CZulKeyword& read) { EXPECT_EQ(CZulEMailKeyword(read).GetValue(), "b@c"); }},
      {"CZulPhoneKeywordRepBuffer", [] { return CZulPhoneKeyword(CZulKeyword::Work_Phone, "123", Local()); },
       std::string("361FA346 01000000 24000000 1C000000") +  // "_Work_Phone"
           kNoSequence + " 7947317F 03000000 3100 3200 3300 0000",
       [](const CZulKeyword& read) { EXPECT_EQ(CZulPhoneKeyword(read).GetValue(), "123"); }},
      {"CZulOIDKeywordRep", [] { return CZulOIDKeyword(CZulKeyword::Related_Object, Event(), Local()); },
       std::string("AC997AE5 01000000 07010000 04000000") +  // "_Related_Object"
           kNoSequence + kEvent,                             // the event by reference
       [](const CZulKeyword& read) { EXPECT_EQ(CZulOIDKeyword(read).GetValue(), Event()); }},
      {"CZulDateTimeKeywordRep",
       [] {
         CZulDateTimeKeyword reminder(CZulKeyword::Reminder, Stamp(), Local());
         reminder.SetSequence(2);
         return reminder;
       },
       std::string("336D656F 01000000 19000000 05000000") +  // "_Reminder"
           " 02000000" + kStamp,                             // stored as the third
       [](const CZulKeyword& read) { EXPECT_EQ(CZulDateTimeKeyword(read).GetValue(), Stamp()); }},
      {"CZulDateKeywordRep",
       [] {
         return CZulDateKeyword(CZulType::FindType("_Birthday", Local()), CZulDateTime(2027, 1, 2, 0, 0, 0, false));
       },
       std::string("72F41F53 01000000 E9030000 1F000000") +  // "Birthday"
           kNoSequence + " B7E22C48 EB07 01 80510100 00",    // 2027-01-02 00:00 GMT
       [](const CZulKeyword& read) {
         EXPECT_EQ(CZulDateKeyword(read).GetValue(), CZulDateTime(2027, 1, 2, 0, 0, 0, false));
       }},
      {"CZulTimeKeywordRep", [] { return CZulTimeKeyword(CZulType::FindType("_Alarm", Local()), Stamp()); },
       std::string("C5452D23 01000000 EA030000 20000000") +  // "Alarm"
           kNoSequence + kStamp,
       [](const CZulKeyword& read) { EXPECT_EQ(CZulTimeKeyword(read).GetValue(), Stamp()); }},
      {"CZulDateTimeRangeKeywordRep", [] { return CZulDateTimeRangeKeyword(CZulKeyword::Booking, Range(), Local()); },
       std::string("5C50BC81 01000000 1D000000 08000000") +  // "_Booking"
           kNoSequence + kRange,
       [](const CZulKeyword& read) { EXPECT_TRUE(CZulDateTimeRangeKeyword(read).GetValue() == Range()); }},
      {"CZulIntKeywordRep", [] { return CZulIntKeyword(CZulKeyword::Priority, -3, Local()); },
       std::string("5EC77495 01000000 18000000 06000000") +  // "_Priority"
           kNoSequence + " FDFFFFFF",
       [](const CZulKeyword& read) { EXPECT_EQ(CZulIntKeyword(read).GetValue(), -3); }},
      {"CZulBooleanKeywordRep", [] { return CZulBooleanKeyword(CZulKeyword::Invitation_Required, true, Local()); },
       "9BC6E224 01000000 B2000000 1E000000"  // "_Invitation_Required"
       " 01",                                 // no sequence, true
       [](const CZulKeyword& read) { EXPECT_TRUE(CZulBooleanKeyword(read).GetValue()); }},
      {"CZulMemoryBlobKeywordRep", [] { return CZulMemoryBlobKeyword(CZulKeyword::Graphic, MemoryBlob(), Local()); },
       std::string("0D0D6B6E 01000000 0D000000 07000000") +  // "_Graphic"
           kNoSequence + kMemoryBlobInFull,
       [](const CZulKeyword& read) { EXPECT_EQ(CZulMemoryBlobKeyword(read).GetValue(), MemoryBlob()); }},
      {"CZulFileBlobKeywordRep", [] { return CZulFileBlobKeyword(CZulKeyword::FileData, FileBlob(), Local()); },
       std::string("F219A009 01000000 CE000000 16000000") +  // "_FileData"
           kNoSequence + kFileBlobInFull,
       [](const CZulKeyword& read) { EXPECT_EQ(CZulFileBlobKeyword(read).GetValue(), FileBlob()); }},
      {"CZulTimeBlockKeywordRep",
       [] {
         const CZulType type = CZulTimeBlockKeyword(CZulKeyword::Invitation_Event, Event(), Local()).GetType();
         return CZulTimeBlockKeyword(type, Event(), Range());
       },
       std::string("C2277F5E 01000000 B0000000 22000000") +  // "_Invitation_Event"
           kNoSequence + kEvent + kRange,                    // the event by reference, the range that it blocks
       [](const CZulKeyword& read) {
         EXPECT_EQ(CZulTimeBlockKeyword(read).GetEvent(), Event());
         EXPECT_TRUE(CZulTimeBlockKeyword(read).GetTimeBlock() == Range());
       }},
      {"CZulFloatKeywordRep", [] { return CZulFloatKeyword(CZulType::FindType("_Weight", Local()), 1.5); },
       std::string("36AC179C 01000000 EB030000 23000000") +  // "Weight"
           kNoSequence + " " + Hex("1.5000000000000000e+00") + " 00",
       [](const CZulKeyword& read) { EXPECT_EQ(CZulFloatKeyword(read).GetValue(), 1.5); }},
      {"CZulCurrencyKeywordRep",
       [] { return CZulCurrencyKeyword(CZulType::FindType("_Price", Local()), CZulCurrency("$1.50")); },
       std::string("6014D50C 01000000 EC030000 24000000") +  // "Price"
           kNoSequence + " 7947317F 05000000 2400 3100 2E00 3500 3000 0000",
       [](const CZulKeyword& read) {
         EXPECT_EQ(CZulString::Compare(CZulCurrencyKeyword(read).GetValue(), CZulCurrency("$1.50")), 0);
       }},
  };
  return rows;
}

const KeywordRow& RowOf(const std::string& className) {
  const auto& rows = Rows();
  return *std::ranges::find(rows, className, &KeywordRow::className);
}

void RunRow(const std::string& className) {
  MakeTypes();
  const KeywordRow& row = RowOf(className);
  const CZulKeyword made = row.made();
  const std::string bytes = Hex(Bytes(row.bytes));
  EXPECT_EQ(Streamed(made), bytes) << "as it is made";

  const auto read = Received<CZulKeyword>(bytes);
  ASSERT_FALSE(read.IsNull());
  EXPECT_EQ(typeid(read.Rep()), typeid(made.Rep()));
  EXPECT_EQ(read.GetType(), made.GetType());
  EXPECT_EQ(read.GetSequence(), made.GetSequence());
  row.holds(read);
  EXPECT_EQ(Streamed(read), bytes) << "as it was read";
}

class KeywordWireBytes : public ServerTest, public testing::WithParamInterface<std::string> {};

std::vector<std::string> ClassNames() {
  std::vector<std::string> names;
  for (const KeywordRow& row : Rows()) names.emplace_back(row.className);
  return names;
}

TEST_P(KeywordWireBytes, OfAValueAreThoseOfItsKind) {
  InClient([](const std::string& className) { RunRow(className); }, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Kinds, KeywordWireBytes, testing::ValuesIn(ClassNames()),
                         [](const testing::TestParamInfo<std::string>& row) { return row.param; });

/// Every kind that holds a value has its row, under the name of its buffer where it travels as one.
TEST(KeywordWireBytesTable, HasARowForEveryKindThatHoldsAValue) {
  for (const KeywordKind& kind : kKeywordKinds) {
    const char* name = kind.bufferName != nullptr ? kind.bufferName : kind.className;
    EXPECT_TRUE(std::ranges::any_of(Rows(), [&](const KeywordRow& row) { return std::string(row.className) == name; }))
        << name;
  }
}

}  // namespace
}  // namespace zul::test
