/*
 * Checks the bytes that a CZulString takes in a stream, written as hex text, in both directions. A
 * string that is not null travels as four fixed bytes, a four-byte count, the text and a zero
 * unit. The peer's settings decide the byte order, UTF-16 or UTF-8, and the line ends, which are
 * CR LF again once received.
 */
#include <zul/foundation/CZulString.h>

#include "support/Streams.h"
#include "support/Test.h"

namespace zul::test {
namespace {

const std::string kToken = "79 47 31 7F ";

// The count is in UTF-16 units after the line ends are converted, even for a narrow peer: "東京"
// counts 2 though its UTF-8 takes 6 bytes, and "a\r\nb" counts 3 for an LF peer.
TEST(StringStream, TravelsInThePeersTextFormAndLineStyle) {
  const struct {
    Peer peer;
    const char* text;
    const char* bytes;
  } cases[] = {
      {{}, "ab", "02 00 00 00 61 00 62 00 00 00"},
      {{}, "", "00 00 00 00 00 00"},
      {{}, "Zoë 東京", "06 00 00 00 5A 00 6F 00 EB 00 20 00 71 67 AC 4E 00 00"},
      {{.unicode = false}, "Zoë 東京", "06 00 00 00 5A 6F C3 AB 20 E6 9D B1 E4 BA AC 00"},
      {{.unicode = false}, "東京", "02 00 00 00 E6 9D B1 E4 BA AC 00"},
      {{.lineStyle = CZulStream::LF}, "a\r\nb", "03 00 00 00 61 00 0A 00 62 00 00 00"},
      {{.unicode = false, .lineStyle = CZulStream::CR}, "a\r\n\r\n", "03 00 00 00 61 0D 0D 00"},
  };
  for (const auto& [peer, text, bytes] : cases) {
    EXPECT_EQ(StreamedTo(peer, CZulString(text)), kToken + bytes);
    EXPECT_EQ(Received<CZulString>(kToken + bytes, peer), text);
  }
}

TEST(StringStream, ALoneCarriageReturnSwallowsNothing) {
  EXPECT_EQ(StreamedTo({.unicode = false, .lineStyle = CZulStream::LF}, CZulString("\ra\r")),
            kToken + "03 00 00 00 0A 61 0A 00");
}

TEST(StringStream, ReadsABigEndianNarrowPeer) {
  const Peer peer{.bigEndian = true, .unicode = false, .lineStyle = CZulStream::LF};
  EXPECT_EQ(Received<CZulString>("7F 31 47 79 00 00 00 03 61 0A 62 00", peer), "a\r\nb");
}

TEST(StringStream, NullStaysNull) { EXPECT_EQ(Streamed(Received<CZulString>("00 00 00 00")), "00 00 00 00"); }

// The last case announces 0x8000 units, which is within the limit, but each LF becomes CR LF and
// makes 65,536 units, one more than a string can hold.
TEST(StringStream, RefusesWhatNoStringCanBe) {
  const std::pair<Peer, std::string> cases[] = {
      {{}, kToken + "01 00 01 00 61 00 00 00"},                     // 65,537 units
      {{}, kToken + "FF FF FF FF 00 00"},                           // fewer than none
      {{}, kToken + "02 00 00 00 61 00"},                           // cut short
      {{.unicode = false}, kToken + "01 00 00 00 61 62 63 64 00"},  // longer than announced
      {{}, "51 B7 01 FA 01 00 00 00 61"},                           // a memory block
      {{.unicode = false, .lineStyle = CZulStream::LF},             // too long with CR LF
       kToken + "00 80 00 00 " + Hex(std::string(0x8000, '\n')) + " 00"},
  };
  for (const auto& [peer, bytes] : cases) {
    CZulMemoryBlockStream stream = StreamOf(bytes, peer);
    CZulString text = "kept";
    EXPECT_EQ(ErrorOf([&] { stream >> text; }), Error::StreamRead) << bytes.substr(0, 40);
    // A failed read must leave the target's old text in place.
    EXPECT_EQ(text, "kept");
  }
}

}  // namespace
}  // namespace zul::test
