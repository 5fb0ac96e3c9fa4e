/*
 * Tests what dumps write as text and where it goes: to a string, a file or the log callback.
 * Manipulators such as `hex` and `indent` change a state that stays in force for the values after
 * them, so the order within a chain matters.
 */
#include <vector>

#include <zul/foundation/CZulFileDump.h>
#include <zul/foundation/CZulManagerClientDump.h>

#include "platform/File.h"
#include "support/StringDump.h"
#include "support/Test.h"

namespace zul::test {
namespace {

TEST(Dump, ShowsNumbersInItsRadix) {
  EXPECT_EQ(Dumped(hex, 255, ' ', dec, 255, ' ', binary, 255, ' ', true), "0xff 255 11111111 TRUE");
  // In hex a 16-bit -1 is widened to 32 bits with its sign, hence eight digits.
  EXPECT_EQ(Dumped(-1, ' ', hex, int16_t{-1}, ' ', int64_t{-1}), "-1 0xffffffff 0xffffffffffffffff");
  EXPECT_EQ(Dumped(binary, UINT64_MAX), std::string(64, '1'));
  EXPECT_EQ(Dumped(Error::DeadLock, ' ', 1.0 / 3, ' ', 1.0F / 3, u" 東"), "91 0.333333333333333 0.333333 東");
}

TEST(Dump, IndentsEachLineOnceAndWithinLimits) {
  // The first `unindent` has nothing to take back. The tabs come before the first item of a line,
  // so 'b' gets none.
  EXPECT_EQ(Dumped(unindent, indent, indent, 'a', 'b', endl, unindent, 'c'), "\t\tab\n\tc");

  StringDump dump;
  // The depth stops at 64: after 70 steps in and one out, 63 tabs are left.
  for (int i = 0; i < 70; ++i) dump << indent;
  dump << unindent << 'a';
  EXPECT_EQ(dump.Text(), std::string(63, '\t') + 'a');
}

TEST(Dump, OnlyTheOutermostScopeHasALabel) {
  StringDump dump;
  {
    const BriefScope scope(dump, "Outer: ");
    dump << CZulString("a") << CZulString("b");
  }
  EXPECT_EQ(dump.Text(), "Outer: ab");
  EXPECT_TRUE(dump.IsVerbose());
}

TEST(Dump, CopiesShareTheFileAndTheState) {
  const std::string path = ScratchPath("dump.txt");
  ReplaceFile(path, "a much longer former text");
  std::optional<CZulFileDump> first(path.c_str());
  CZulFileDump second = *first;
  *first << hex << "one";
  // The copy keeps the file open, and it was made before `hex` was set, so "0x1" shows that the
  // state is shared too.
  first.reset();
  second << 1 << endl;
  EXPECT_EQ(ReadFile(path), "one0x1\r\n");
}

TEST(Dump, AFileThatCannotBeCreatedSwallowsAll) {
  CZulFileDump dump(ScratchPath("missing/dump.txt").c_str());
  dump << "lost" << endl;
  EXPECT_FALSE(dump.IsOpen());
}

TEST(Dump, TheLogCallbackGetsEachFinishedLineOnce) {
  static std::vector<std::string> lines;
  CZulManagerClientDump dump;
  dump << "unheard" << endl;
  CZulManagerClientDump::m_LogCallback = [](CZulString line, int emphasis) {
    lines.push_back(line.ToUtf8() + std::string(emphasis, '!'));
  };
  // The emphasis in force at the end of a line counts for all of it: lowered and raised again it
  // is 1, hence one '!', and the next line ends at 0. Text without an `endl` is not delivered.
  dump << deemphasize << 'a' << emphasize << 'b' << endl << deemphasize << "ë" << endl << "unfinished";
  CZulManagerClientDump::m_LogCallback = nullptr;
  EXPECT_THAT(lines, testing::ElementsAre("ab!", "ë"));
}

}  // namespace
}  // namespace zul::test
