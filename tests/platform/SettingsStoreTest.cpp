/*
 * Edits settings text in memory and compares it byte for byte, reads back awkward names and
 * values, and lets several processes update one store at once.
 */
#include "platform/SettingsStore.h"
#include "support/Test.h"

namespace zul::test {
namespace {

TEST(SettingsStore, ChangesOnlyTheLinesThatItMust) {
  SettingsStore store("# mine = 1\r\n  size=0x10\r\n\n[ tcpip ]\nport = 1\nnonsense\n\n[Other]\nport = 2");
  EXPECT_EQ(store.Get("", "# mine"), std::nullopt);
  // Names match in any case, and 0x10 already equals 16, so that line stays as written while "port
  // = 1" is replaced.
  store.SetInt("", "Size", 16);
  store.Set("", "Path", "C:\\new = old");
  store.SetInt("TCPIP", "Port", -5);
  store.Set("TCPIP", "List #1", "");
  store.Remove("Other", "port");
  store.SetBytes("New", "Font", Bytes("00 FF 1A"));
  EXPECT_EQ(store.Text(),
            "# mine = 1\r\n  size=0x10\r\nPath = C:\\new = old\n\n[ tcpip ]\nPort = -5\nnonsense\nList #1 =\n\n"
            "[Other]\n\n[New]\nFont = 00FF1A\n");
}

TEST(SettingsStore, AByteOrderMarkIsKeptAndOnlyOneIsAMark) {
  // Only the first mark is skipped on reading. The second becomes part of the name, so "size" is
  // not found.
  SettingsStore store("\xEF\xBB\xBF\xEF\xBB\xBFsize = 1\nport = 2\n");
  store.SetInt("", "port", 3);
  EXPECT_EQ(store.Text(), "\xEF\xBB\xBF\xEF\xBB\xBFsize = 1\nport = 3\n");
  EXPECT_EQ(SettingsStore(store.Text()).Get("", "size"), std::nullopt);
  EXPECT_EQ(SettingsStore("\xEF\xBB\xBFsize = 1").Get("", "size"), "1");
}

TEST(SettingsStore, AnyTextSurvivesAsSectionNameAndValue) {
  for (const char* text :
       {"", " a ", "a=b", "#a", "[a]", "\"a\"", "\"", "a\\", " \\n\\", "x\n[ODBC]\r\ny = 1", "Zoë"}) {
    // The line break followed by [ODBC] must not open a new section when the text is parsed again.
    SettingsStore store("");
    store.Set(text, text, text);
    EXPECT_EQ(SettingsStore(store.Text()).Get(text, text), text) << store.Text();
  }
}

TEST(SettingsStore, NumbersAreWholeAndFit32Bits) {
  // Unsigned 32-bit values are taken by their bits: 4294967295 gives -1, while 4294967296 is one
  // too many.
  const std::pair<std::string, std::optional<int32_t>> cases[] = {
      {"-7", -7}, {"0x80000000", INT32_MIN}, {"4294967295", -1}, {"4294967296", {}}, {"12 a", {}}, {"0x", {}},
      {"", {}}};
  for (const auto& [text, number] : cases) EXPECT_EQ(SettingsStore("n = " + text).GetInt("", "n"), number) << text;
}

TEST(SettingsStore, RivalWritersLoseNothing) {
  const auto count = [] {
    for (int i = 0; i < 25; ++i) {
      // The read and the write share one Update, so no rival may come between them; four writers
      // with 25 steps each make 100.
      SettingsStore::Update(SettingsStore::Root::Machine,
                            [](SettingsStore& store) { store.SetInt("", "n", store.GetInt("", "n").value_or(0) + 1); });
    }
  };
  Child<> writers[] = {Spawn(count), Spawn(count), Spawn(count), Spawn(count)};
  for (Child<>& writer : writers) writer.Wait();
  EXPECT_EQ(SettingsStore::Read(SettingsStore::Root::Machine).GetInt("", "n"), 100);
}

}  // namespace
}  // namespace zul::test
