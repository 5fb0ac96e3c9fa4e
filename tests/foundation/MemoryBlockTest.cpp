/*
 * These tests pin down how a memory block copies, grows and checksums its bytes, and how a stream
 * writes into one. Blocks are compared through View(), which shows the bytes up to the current
 * size. The later tests open a stream over a block and compare the block itself with the stream's
 * GetBlock(), because the two can differ in length while the stream is open.
 */
#include <zul/foundation/CZulMemoryBlock.h>

#include "support/Streams.h"
#include "support/StringDump.h"
#include "support/Test.h"

namespace zul::test {
namespace {

using testing::MatchesRegex;
using namespace std::string_view_literals;

TEST(MemoryBlock, ChangesAreItsOwnExceptForTheSize) {
  const CZulMemoryBlock original = BlockOf("abc");
  CZulMemoryBlock copy = original;
  // Writing past the end fills the gap with zeros: "abc" plus "z" at offset 4 gives five bytes,
  // with a zero at offset 3.
  copy.CopyTo(4, "z", 1);
  EXPECT_EQ(copy.View(), "abc\0z"sv);
  EXPECT_EQ(original.View(), "abc");

  copy = original;
  copy.SetSize(1);
  copy.SetSize(2);
  // The size set through the copy shows in the original, and growing again from 1 to 2 yields a
  // zero, not the old 'b'.
  EXPECT_EQ(original.View(), "a\0"sv);
}

TEST(MemoryBlock, CopiesStayWithinItsBounds) {
  CZulMemoryBlock block = BlockOf("abc");
  char buffer[8] = {};
  EXPECT_EQ(block.CopyFrom(buffer, 4, 2), 0U);
  EXPECT_EQ(block.CopyFrom(buffer, 1, 0xFFFFFFFF), 2U);
  EXPECT_STREQ(buffer, "bc");
  EXPECT_EQ(ErrorOf([&] { block.CopyTo(0xFFFFFFFF, "xy", 2); }), Error::SharedHeapExhausted);
  EXPECT_EQ(ErrorOf([&] { block.SetSize(0xFFFFFFF0); }), Error::SharedHeapExhausted);

  // The source lies inside the block that has to grow to 5003 bytes, so it must stay readable
  // until it is copied.
  block.CopyTo(5000, block.View().data(), 3);
  EXPECT_EQ(block.View().substr(4999), "\0abc"sv);
}

TEST(MemoryBlock, TheCRCFollowsTheBytes) {
  EXPECT_EQ(CZulMemoryBlock().GetCRC(), 0U);
  CZulMemoryBlock block = BlockOf("abx");
  EXPECT_NE(block.GetCRC(), 0x2C17398CU);
  static_cast<char*>(block.GetData())[2] = 'c';
  EXPECT_EQ(block.GetCRC(), 0x2C17398CU);

  uint32_t piecewise = block.GetCRC();
  for (int i = 0; i < 300; ++i) {
    const char byte = static_cast<char>(i * 37);
    block.CopyTo(block.GetSize(), &byte, 1);
    piecewise = CZulMemoryBlock::Update_CRC(piecewise, &byte, 1);
    ASSERT_EQ(block.GetCRC(), piecewise);
  }
}

TEST(MemoryBlock, ANullOneReadsAsEmptyUntilItChanges) {
  auto block = Received<CZulMemoryBlock>("00 00 00 00");
  EXPECT_EQ(block.GetSize(), 0U);
  EXPECT_EQ(block.GetCRC(), 0U);
  // A null block and an empty one both have size 0 but are unequal, and they stream differently:
  // four zero bytes against a class token and a zero length.
  EXPECT_FALSE(block == CZulMemoryBlock());
  EXPECT_EQ(Streamed(block, CZulMemoryBlock()), "00 00 00 00 51 B7 01 FA 00 00 00 00");
  block.CopyTo(0, "a", 1);
  EXPECT_TRUE(block == BlockOf("a"));
}

TEST(MemoryBlock, DumpsItsFirstBytes) {
  EXPECT_THAT(Dumped(BlockOf("abc")), MatchesRegex("CZulMemoryBlock: Pointer: \\w+,  Size: 3,  Data: \"abc\""));
  EXPECT_THAT(Dumped(brief, BlockOf("0123456789abcdefg")), MatchesRegex("\\w+ \\(17\\): \"0123456789abcdef\\.{3}\""));
}

TEST(MemoryBlockStream, PadsItsBlockToWholeKilobytes) {
  CZulMemoryBlock block;
  const CZulMemoryBlock bystander = block;
  {
    CZulMemoryBlockStream stream(block, CZulStream::Out);
    stream << 7;
    EXPECT_EQ(Hex(stream.GetBlock().View()), "D1 00 0C 00 00 00 00 00 00 00 00 01 02 07 00 00 00");
    // The 17 bytes so far, 1006 letters and the terminating zero make exactly 1024, so the next
    // byte starts a second kilobyte.
    stream << std::string(1006, 'x').c_str();
    EXPECT_EQ(block.GetSize(), 1024U);
    stream << 'y';
    EXPECT_EQ(stream.GetBlock().GetSize(), 1025U);
  }
  EXPECT_EQ(block.View().substr(1024), 'y' + std::string(1023, '\0'));
  EXPECT_EQ(bystander.GetSize(), 0U);
}

TEST(MemoryBlockStream, ReadingLeavesTheBlockAlone) {
  CZulMemoryBlock block = BlockOf(Bytes(kStreamHeader) + "abc");
  EXPECT_EQ(Hex(CZulMemoryBlockStream(block, CZulStream::In).GetBlock().View()), kStreamHeader);
  EXPECT_TRUE(block.View().ends_with("abc"));
}

}  // namespace
}  // namespace zul::test
