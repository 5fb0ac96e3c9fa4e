/*
 * Checks the stream format and the text dumps of keywords. Streamed gives a keyword's bytes as
 * hexadecimal text and Received reads such text back, so a test can compare exact bytes, make a
 * round trip or feed in altered input. Input that cannot be accepted surfaces as
 * Error::StreamRead.
 */
#include <zul/types/CZulValue.h>
#include <zul/types/Keywords.h>

#include "support/ServerTest.h"
#include "support/Streams.h"
#include "support/StringDump.h"
#include "types/CZulKeywordRep.h"
#include "types/Types.h"

namespace zul::test {
namespace {

using KeywordStreams = ServerTest;

TEST_F(KeywordStreams, AnIntegerIsItsTypeSequenceAndValue) {
  InClient([] {
    const CZulIntKeyword priority(CZulKeyword::Priority, -3, CZulServer::LocalServer);
    // Numbers are little-endian, four bytes each: after the class marker comes the type as server
    // 1, DID 0x18 and scope 6, then the sequence -1 and the value, where FD FF FF FF is -3.
    EXPECT_EQ(Streamed(priority), "5E C7 74 95 01 00 00 00 18 00 00 00 06 00 00 00 FF FF FF FF FD FF FF FF");
  });
}

TEST_F(KeywordStreams, ABooleanHasNoSequenceAndAFloatAllItsDigits) {
  InClient([] {
    const CZulBooleanKeyword required(CZulKeyword::Invitation_Required, true, CZulServer::LocalServer);
    // A single byte for true follows the type directly, so the whole is 17 bytes against the 24 of
    // an integer.
    EXPECT_EQ(Streamed(required), "9B C6 E2 24 01 00 00 00 B2 00 00 00 1E 00 00 00 01");
    const CZulFloatKeyword weight(LocalType("Weight", Scope::FloatType), 1234567.89);
    // Seventeen digits, the most that a double needs to come back exactly.
    const std::string text = Hex("1.2345678899999999e+06") + " 00";
    EXPECT_THAT(Streamed(weight), testing::EndsWith(text));
    // The reader takes 255 characters at most.
    std::string tooLong = Streamed(weight);
    // Only the digits at the end are replaced, so class, type and sequence still read well and the
    // 256 characters, one over the limit, cause the failure.
    tooLong.replace(tooLong.size() - text.size(), text.size(), Hex(std::string(256, '1')) + " 00");
    EXPECT_EQ(ErrorOf([&] { Received<CZulKeyword>(tooLong); }), Error::StreamRead);
  });
}

/// Each kind, read back from a stream, is of its own class and holds the same type and value.
TEST_F(KeywordStreams, EveryKindComesBackWhole) {
  InClient([] {
    const CZulDateTime time(2026, 12, 28, 9, 30, 15);
    const CZulDateTimeRange range(time, CZulDateTime(2026, 12, 28, 11, 0, 0));
    // A type has an id of its own, which serves here as the value of the object, blob and time
    // block keywords.
    const CZulOID priorityType = CZulIntKeyword(CZulKeyword::Priority, 1, CZulServer::LocalServer).GetType();
    const CZulServer& local = CZulServer::LocalServer;
    // Positions matter: the checks after the loop take the time block from index 13 and the float
    // from index 14, so new kinds belong at the end.
    const std::vector<CZulKeyword> keywords = {
        CZulStringKeyword(CZulKeyword::Title, "Review", local),
        CZulURLKeyword(CZulKeyword::URL, "https://example.org/a?b=c", local),
        CZulEMailKeyword(CZulKeyword::Email, "ben@example.org", local),
        CZulPhoneKeyword(CZulKeyword::Work_Phone, "+44 20 7946 0000", local),
        CZulOIDKeyword(CZulKeyword::Related_Object, priorityType, local),
        CZulDateTimeKeyword(CZulKeyword::Reminder, time, local),
        CZulDateKeyword(LocalType("Birthday", Scope::DateType), time.GetDate()),
        CZulTimeKeyword(LocalType("Alarm", Scope::TimeType), time.GetTime()),
        CZulDateTimeRangeKeyword(CZulKeyword::Booking, range, local),
        CZulIntKeyword(CZulKeyword::Priority, -3, local),
        CZulBooleanKeyword(CZulKeyword::Invitation_Required, true, local),
        CZulMemoryBlobKeyword(CZulKeyword::Graphic, priorityType, local),
        CZulFileBlobKeyword(CZulKeyword::FileData, priorityType, local),
        CZulTimeBlockKeyword(CZulTimeBlockKeyword(CZulKeyword::Invitation_Event, priorityType, local).GetType(),
                             priorityType, range),
        CZulFloatKeyword(LocalType("Weight", Scope::FloatType), 1234567.89),
        CZulCurrencyKeyword(LocalType("Price", Scope::CurrencyType), CZulCurrency("$1,234.50")),
    };
    for (const CZulKeyword& keyword : keywords) {
      const auto back = Received<CZulKeyword>(Streamed(keyword));
      const std::string name = keyword.GetType().GetName().ToUtf8();
      ASSERT_FALSE(back.IsNull()) << name;
      // typeid looks at the referenced object and gives its dynamic class, which the static type
      // CZulKeyword of both handles hides.
      EXPECT_EQ(typeid(back.Rep()), typeid(keyword.Rep())) << name;
      EXPECT_TRUE(back.Equals(keyword)) << name;
      EXPECT_TRUE(back.IsValueEqual(keyword)) << name;
      EXPECT_EQ(back.GetSequence(), keyword.GetSequence()) << name;
    }
    // The typed handles read the value itself: the float must come back exactly, and the range
    // inside the time block is checked on its own.
    const auto weight = CZulFloatKeyword(Received<CZulKeyword>(Streamed(keywords[14])));
    EXPECT_EQ(weight.GetValue(), 1234567.89);
    const auto block = CZulTimeBlockKeyword(Received<CZulKeyword>(Streamed(keywords[13])));
    EXPECT_TRUE(block.GetTimeBlock() == range);
  });
}

TEST_F(KeywordStreams, DumpsShowTheTypeAndTheValue) {
  InClient([] {
    const CZulServer& local = CZulServer::LocalServer;
    const CZulIntKeyword priority(CZulKeyword::Priority, -3, local);
    EXPECT_EQ(Dumped(priority), "CZulIntKeyword: _Priority = -3");
    // brief leaves out the class name; the type and the value stay.
    EXPECT_EQ(Dumped(brief, priority), "_Priority = -3");
    EXPECT_EQ(Dumped(CZulStringKeyword(CZulKeyword::Title, "Plan", local)), "CZulStringKeyword: _Title = \"Plan\"");
    EXPECT_EQ(Dumped(CZulFileBlobKeyword(CZulKeyword::FileData, CZulOID::NoOID, local)),
              "CZulFileBlobKeyword: _FileData = (null)\n");
    // A value within is as brief as the type.
    const CZulDateTime nine(2026, 12, 28, 9, 30, 0);
    EXPECT_EQ(Dumped(CZulDateTimeKeyword(CZulKeyword::Reminder, nine, local)),
              "CZulDateTimeKeyword: _Reminder = 12-28-2026 09:30");
    EXPECT_EQ(Dumped(CZulDateTimeRangeKeyword(CZulKeyword::Time_Range,
                                              CZulDateTimeRange(nine, CZulDateTime(2026, 12, 28, 11, 0, 0)), local)),
              "CZulDateTimeRangeKeyword: _Time_Range = from: 12-28-2026 09:30 to: 12-28-2026 11:00");
    // The keyword inside is dumped in its brief form, while minimum reduces the whole to the class
    // name.
    EXPECT_EQ(Dumped(CZulValue(priority, 1001)), "CZulValue:\n\t[DID]:     1001\n\t[Keyword]: _Priority = -3\n");
    EXPECT_EQ(Dumped(minimum, CZulValue(priority, 1001)), "CZulValue\n");
    EXPECT_EQ(Dumped(brief, CZulValue(priority, 1001)), "");
  });
}

TEST_F(KeywordStreams, AValueOfAnotherKindThanItsTypeIsRefused) {
  InClient([] {
    // An integer keyword whose type reference names "_Title", a string type.
    EXPECT_EQ(ErrorOf([] {
                // The marker 5E C7 74 95 is that of an integer keyword, but DID 0x1E with scope 3
                // is a string type. The sequence -1 and the value 5 are well formed, so the
                // refusal comes from the mismatch alone.
                Received<CZulKeyword>("5E C7 74 95 01 00 00 00 1E 00 00 00 03 00 00 00 FF FF FF FF 05 00 00 00");
              }),
              Error::StreamRead);
  });
}

}  // namespace
}  // namespace zul::test
