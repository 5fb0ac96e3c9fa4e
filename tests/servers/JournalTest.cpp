/*
 * Tests a journal of log entries by the bytes it leaves on disk: after appends and drops, after
 * opening a damaged or foreign file, and after a write that fails. The tests build files from hex
 * pieces, open them as a Journal at one scratch path, and compare bytes or read the entries back.
 * Reading back opens another Journal on that path, so it shows what reached the disk. Opening can
 * itself rewrite the file or set it aside, so the order of the checks matters.
 */
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include "foundation/Text.h"
#include "servers/Journal.h"
#include "support/CapturedLog.h"
#include "support/Streams.h"
#include "support/Test.h"

namespace zul::test {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;

const std::string kHeader = kStreamHeader;
const std::string kList = " B4 42 84 DC ";
const std::string kEntry = " B6 59 C0 47 ";
// An entry is a class tag, a size of four bytes with the least significant first, and its text: 03
// 00 00 00 6F 6E 65 is size 3 and "one".
const std::string kOneAndTwo = kEntry + "03 00 00 00 6F 6E 65" + kEntry + "03 00 00 00 74 77 6F";

std::string Path() { return ScratchPath("journal.log"); }

CZulLogEntry Entry(std::string_view bytes) { return CZulLogEntry::OfKind(CZulLogEntryRep::kClassInfo, bytes); }

std::vector<std::string> Saved(JournalKind kind = JournalKind::Log) {
  const Journal journal(kind, Path());
  std::vector<std::string> entries;
  for (size_t i = 0; i < journal.Size(); ++i) entries.emplace_back(journal.At(i).View());
  return entries;
}

void ExpectFile(const std::string& hex) { EXPECT_EQ(Hex(ReadFile(Path()).value()), Hex(Bytes(hex))); }

TEST(Journal, FilesHaveExactBytes) {
  for (const auto& [kind, start] : {std::pair{JournalKind::Cache, kHeader + " 0C 00 00 00 00 00 00 00" + kList},
                                    std::pair{JournalKind::Log, kHeader + kList}}) {
    RemoveFile(Path());
    Journal journal(kind, Path());
    ExpectFile(start + "00 00 00 00");

    for (const char* text : {"zero", "one"}) journal.Append(Entry(text));
    // One gone and one left makes the two counts equal, so the file is rewritten at once and
    // "zero" disappears from its bytes.
    journal.DropOldest(1);
    journal.Append(Entry("two"));
    ExpectFile(start + "02 00 00 00" + kOneAndTwo);
    EXPECT_THAT(Saved(kind), ElementsAre("one", "two"));

    journal.DropOldest(2);
    ExpectFile(start + "00 00 00 00");
  }
}

/// The inode number and the count, least significant byte first.
std::string FrontOf(uint32_t gone) {
  struct stat status {};
  EXPECT_EQ(stat(Path().c_str(), &status), 0);
  std::string hex;
  for (int i = 0; i < 8; ++i) hex += Format(" %02X", static_cast<unsigned>((status.st_ino >> (8 * i)) & 0xFF));
  // Twelve bytes in all, eight of inode and four of count. Only the lowest byte of the count is
  // filled in, so `gone` must stay below 256.
  return Bytes(hex + Format(" %02X 00 00 00", gone));
}

TEST(Journal, EntriesLeaveThroughTheFrontUntilAsManyHaveGoneAsRemain) {
  RemoveFile(Path());
  Journal journal(JournalKind::Log, Path());
  for (const char* text : {"zero", "one", "two", "three", "four"}) journal.Append(Entry(text));
  const std::string full = ReadFile(Path()).value();

  journal.DropOldest(1);
  EXPECT_EQ(ReadFile(Path()), full) << "no copy";
  EXPECT_EQ(Hex(ReadFile(Path() + ".front").value()), Hex(FrontOf(1)));
  EXPECT_THAT(Saved(), ElementsAre("one", "two", "three", "four"));

  journal.DropOldest(1);
  journal.Append(Entry("five"));
  EXPECT_THAT(Saved(), ElementsAre("two", "three", "four", "five"));
  // Three have now gone and three remain, which sets off the copy. After the drop before it, two
  // had gone and three remained.
  journal.DropOldest(1);
  EXPECT_THAT(Saved(), ElementsAre("three", "four", "five")) << "a copy once as many have gone";
  ExpectFile(kHeader + kList + "03 00 00 00" + kEntry + "05 00 00 00 74 68 72 65 65" + kEntry +
             "04 00 00 00 66 6F 75 72" + kEntry + "04 00 00 00 66 69 76 65");
  EXPECT_EQ(Hex(ReadFile(Path() + ".front").value()), Hex(FrontOf(0)));
}

TEST(Journal, AFrontCountsOnlyForTheFileThatItNames) {
  RemoveFile(Path());
  {
    Journal journal(JournalKind::Log, Path());
    for (const char* text : {"zero", "one", "two"}) journal.Append(Entry(text));
    journal.DropOldest(1);
  }
  EXPECT_THAT(Saved(), ElementsAre("one", "two"));
  // The bytes stay the same, but they are now in another file with its own inode, so the front no
  // longer applies.
  ReplaceFile(Path(), ReadFile(Path()).value());
  EXPECT_THAT(Saved(), ElementsAre("zero", "one", "two")) << "a copied file sends all again";

  ReplaceFile(Path() + ".front", FrontOf(1).substr(0, 11));
  EXPECT_THAT(Saved(), ElementsAre("zero", "one", "two")) << "as does a front that is cut";
  ReplaceFile(Path() + ".front", FrontOf(1));
  EXPECT_THAT(Saved(), ElementsAre("one", "two"));
}

TEST(Journal, EntriesTravelAsAListOfTheirKinds) {
  // The third element is a zero tag with nothing after it: an empty entry, which must also survive
  // the round trip.
  const std::string hex = Hex(Bytes(kList + "03 00 00 00" + kOneAndTwo + " 00 00 00 00"));
  EXPECT_EQ(Streamed(Received<CZulList<CZulLogEntry>>(hex)), hex);
  EXPECT_EQ(ErrorOf([] { Received<CZulLogEntry>("51 B7 01 FA 00 00 00 00"); }), Error::StreamRead);
}

TEST(Journal, AnotherMajorVersionIsReportedAndKeptAside) {
  const std::string old = Bytes(kHeader + " 0B 00 00 00 03 00 00 00" + kList + "02 00 00 00" + kOneAndTwo);
  ReplaceFile(Path(), old);
  CapturedLog log;
  EXPECT_THAT(Saved(JournalKind::Cache), IsEmpty());
  EXPECT_THAT(log.Take(), Contains("Discarded incompatible commands from API v11.3. Current API is v12.0."));
  EXPECT_EQ(ReadFile(Path() + ".kept1"), old);

  ReplaceFile(Path(), "garbage");
  EXPECT_THAT(Saved(JournalKind::Cache), IsEmpty());
  EXPECT_THAT(log.Take(), Contains("Could not read command cache - starting fresh."));
  EXPECT_EQ(ReadFile(Path() + ".kept2"), "garbage");
}

TEST(Journal, AFileCutAnywhereGivesItsWholeEntriesAndGoesOn) {
  const std::string whole = Bytes(kHeader + kList + "02 00 00 00" + kOneAndTwo);
  // Header 13, list tag 4, count 4, then 4 + 4 + 3 for "one": a cut at 31 loses that entry, a cut
  // at 32 keeps it.
  const size_t endOfFirst = 32;
  for (size_t size = 0; size < whole.size(); ++size) {
    ReplaceFile(Path(), whole.substr(0, size));
    Journal(JournalKind::Log, Path()).Append(Entry("new"));
    using Texts = std::vector<std::string>;
    EXPECT_EQ(Saved(), size < endOfFirst ? Texts({"new"}) : (Texts{"one", "new"})) << size;
    EXPECT_EQ(ReadFile(Path() + ".kept1"), whole.substr(0, size));
    // Otherwise the next size would be kept under the next number, and the check above would read
    // this one.
    RemoveFile(Path() + ".kept1");
  }
}

TEST(Journal, OddFilesGiveWhatTheyHold) {
  // `damaged` tells whether the original must be kept aside. Surplus bytes and the other byte
  // order are no damage; an entry that cannot be read is. In each case both good entries come
  // through and the file is rewritten in the usual form.
  const struct {
    const char* what;
    std::string hex;
    bool damaged;
  } kFiles[] = {
      {"bytes past the count", kHeader + kList + "02 00 00 00" + kOneAndTwo + kOneAndTwo, false},
      {"the other byte order",
       "00 D1 00 00 00 0C 00 00 00 00 01 01 02 DC 84 42 B4 00 00 00 02"
       " 47 C0 59 B6 00 00 00 03 6F 6E 65 47 C0 59 B6 00 00 00 03 74 77 6F",
       false},
      {"an unknown class", kHeader + kList + "03 00 00 00 01 02 03 04 01 00 00 00 FF" + kOneAndTwo, true},
      {"a class that is no entry", kHeader + kList + "03 00 00 00 51 B7 01 FA 00 00 00 00" + kOneAndTwo, true},
      {"a huge count and size", kHeader + kList + "FF FF FF 7F" + kOneAndTwo + kEntry + "FF FF FF FF 00", true},
  };
  for (const auto& file : kFiles) {
    SCOPED_TRACE(file.what);
    ReplaceFile(Path(), Bytes(file.hex));
    EXPECT_THAT(Saved(), ElementsAre("one", "two"));
    ExpectFile(kHeader + kList + "02 00 00 00" + kOneAndTwo);
    EXPECT_EQ(RemoveFile(Path() + ".kept1"), file.damaged);
  }
}

TEST(Journal, AFullDiskFailsTheOperationAndLosesNothing) {
  InChild([] {
    Journal journal(JournalKind::Log, Path());
    for (const char* text : {"zero", "one"}) journal.Append(Entry(text));
    const CZulLogEntry large = Entry(std::string(100, 'x'));

    // Unless it is ignored, this signal ends a process that writes past its file size limit, and
    // no error could be seen. Signal and limit concern the whole process, hence the child.
    std::signal(SIGXFSZ, SIG_IGN);
    const auto withRoomFor = [](rlim_t bytes, auto action) {
      const rlimit tight{bytes, RLIM_INFINITY};
      const rlimit ample{RLIM_INFINITY, RLIM_INFINITY};
      setrlimit(RLIMIT_FSIZE, &tight);
      const std::optional<Error> error = ErrorOf(action);
      setrlimit(RLIMIT_FSIZE, &ample);
      return error;
    };
    // The file holds 44 bytes and this entry needs 108 more, so it does not fit into 100. No part
    // of it may be left to spoil the append of "two" below.
    EXPECT_EQ(withRoomFor(100, [&] { journal.Append(large); }), Error::OperatingSystem);
    // Ten bytes are too few even for the twelve of a front, so the drop fails and "zero" must
    // stay.
    EXPECT_EQ(withRoomFor(10, [&] { journal.DropOldest(1); }), Error::OperatingSystem);
    journal.Append(Entry("two"));
  });
  EXPECT_THAT(Saved(), ElementsAre("zero", "one", "two"));
}

TEST(Journal, ADirectoryThatCannotBeMadeIsAnInvalidLogPath) {
  ReplaceFile(Path(), "");
  EXPECT_EQ(ErrorOf([] { Journal(JournalKind::Log, Path() + "/1/2.log"); }), Error::InvalidLogPath);
}

}  // namespace
}  // namespace zul::test
