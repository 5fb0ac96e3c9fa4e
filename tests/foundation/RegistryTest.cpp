/*
 * Checks CZulRegistry against the text files behind it and against the cache that processes share.
 * A test types settings.ini before its first registry call, since that call loads the cache and
 * adds missing defaults to the file. It then compares a plain Get, which answers from the cache,
 * with cached=false and with the text on disk.
 */
#include <atomic>
#include <thread>

#include <zul/foundation/CZulMemoryBlock.h>
#include <zul/foundation/CZulRegistry.h>

#include "platform/File.h"
#include "platform/Instance.h"
#include "support/Test.h"

namespace zul::test {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
using enum CZulRegistry::REGISTRY_INT;
using enum CZulRegistry::REGISTRY_BOOL;
using enum CZulRegistry::REGISTRY_STRING;
using enum CZulRegistry::REGISTRY_STRING_LIST;

void TypeSettings(const std::string& text) { ReplaceFile(Instance::PathOf("settings.ini"), text); }
std::string MachineFile() { return ReadFile(Instance::PathOf("settings.ini")).value(); }
// The path comes from the key of a per-user setting. value() throws if the file could not be read.
std::string UserFile() { return ReadFile(CZulRegistry::GetHKEY(UserName).file.ToUtf8()).value(); }

TEST(Registry, TheFirstUseWritesTheDefaultsThatAreMissing) {
  TypeSettings("Local Server LID = 7\nLocal Server Timeout = soon\n");
  EXPECT_EQ(CZulRegistry::Get(LocalServerLID), 7);
  // "soon" is no number, so Get answers the default of 20. The entry is present, though, so the
  // text stays in the file as typed.
  EXPECT_EQ(CZulRegistry::Get(LocalServerTimeout), 20);
  EXPECT_THAT(
      MachineFile(),
      AllOf(HasSubstr("Local Server Timeout = soon\n"), HasSubstr("[TCPIP]\nTCPIP Port Number = 1492\n"),
            HasSubstr("Server Log Directory = Logfiles\n"), HasSubstr("[Extensions]\nDLL Executable Name #1 =\n"),
            Not(HasSubstr("Debug")), Not(HasSubstr("Window"))));
  EXPECT_THAT(UserFile(), HasSubstr("Use Windows User Name = 1\n"));
}

TEST(Registry, ProcessesShareTheCacheUntilAllHaveEnded) {
  // This child keeps the cache alive while its own child changes settings. The outermost process
  // has not used the registry yet.
  InChild([] {
    EXPECT_EQ(CZulRegistry::Get(ServerSyncInterval), 900);
    InChild([] {
      CZulRegistry::Set(UserName, "Zoë");
      // Reaches the file but not the cache, so 900 and 60 are both right until the cache ends.
      CZulRegistry::Set(ServerSyncInterval, 60, /*alsoCache=*/false);
    });
    EXPECT_EQ(CZulRegistry::Get(UserName), "Zoë");
    EXPECT_EQ(CZulRegistry::Get(ServerSyncInterval), 900);
    EXPECT_EQ(CZulRegistry::Get(ServerSyncInterval, /*cached=*/false), 60);
  });
  EXPECT_EQ(CZulRegistry::Get(UserName), "Zoë");
  // Both children have ended and their cache with them, so this process loads 60 from the file.
  EXPECT_EQ(CZulRegistry::Get(ServerSyncInterval), 60);

  CZulRegistry::ResetToDefaults();
  EXPECT_EQ(CZulRegistry::Get(UserName), "");
  EXPECT_EQ(CZulRegistry::Get(ServerSyncInterval, /*cached=*/false), 900);
}

TEST(Registry, DebugSettingsLiveOnlyInTheCache) {
  TypeSettings("[Debug]\nReplay Queued Commands = 0\n");
  // The typed 0 is ignored, even by an uncached read.
  EXPECT_TRUE(CZulRegistry::Get(ReplayQueuedCommands));
  EXPECT_TRUE(CZulRegistry::Get(ReplayQueuedCommands, /*cached=*/false));
  EXPECT_FALSE(CZulRegistry::Get(ShowLeaks));

  const std::string before = MachineFile();
  CZulRegistry::Set(ShowLeaks, true);
  // A lower-case section and a name of its own are kept out of the file too.
  CZulRegistry::SetInt("debug", "Mine", 1, /*perUser=*/false);
  EXPECT_TRUE(CZulRegistry::Get(ShowLeaks));
  EXPECT_EQ(MachineFile(), before);
}

TEST(Registry, AListEndsAtItsFirstGap) {
  TypeSettings("[Extensions]\nDLL Executable Name #1 = a\nDLL Executable Name #2 = b\nDLL Executable Name #4 = d\n");
  // Reading stops at the missing #3, so "d" is never reached.
  EXPECT_THAT(CZulRegistry::Get(DLLExecutableNames), ElementsAre("a", "b"));
  CZulRegistry::Set(DLLExecutableNames, {CZulString("c")});
  // The old #2 must go when a shorter list is set, or "b" would follow "c" here.
  EXPECT_THAT(CZulRegistry::Get(DLLExecutableNames, /*cached=*/false), ElementsAre("c"));
}

TEST(Registry, ApplicationsKeepValuesOfTheirOwn) {
  // 3 + 1100 = 1103 bytes, of which GetBinary returns the first 1024. The leading zero, line feed
  // and FF test bytes that plain text could not carry.
  const std::string font = Bytes("00 0A FF") + std::string(1100, 'x');
  CZulRegistry::SetInt("Types\\Note", "ColorText", -2, /*perUser=*/true);
  CZulRegistry::SetBinary("Types\\Note", "Font", CZulMemoryBlock(font.data(), font.size()), /*perUser=*/true);
  EXPECT_EQ(CZulRegistry::GetInt("Types\\Note", "ColorText", /*perUser=*/true), -2);
  EXPECT_EQ(CZulRegistry::GetInt("Types\\Note", "ColorText", /*perUser=*/false), 0);
  EXPECT_EQ(CZulRegistry::GetBinary("Types\\Note", "Font", /*perUser=*/true).View(), font.substr(0, 1024));

  CZulRegistry::DeleteValue("Types\\Note", "Font", /*perUser=*/true);
  EXPECT_EQ(CZulRegistry::GetBinary("Types\\Note", "Font", /*perUser=*/true).GetSize(), 0U);
}

TEST(Registry, OnlyAnUnknownIdentifierRaises) {
  EXPECT_EQ(ErrorOf([] { CZulRegistry::Get(CZulRegistry::REGISTRY_INT{1000}); }), Error::Registry);
  EXPECT_EQ(ErrorOf([] { CZulRegistry::Set(CZulRegistry::REGISTRY_STRING{-1}, "x"); }), Error::Registry);

  TypeSettings("Local Server LID = 7\n");
  MakeDirectories(Instance::PathOf("settings.ini.new"));  // now the file cannot be replaced
  EXPECT_EQ(CZulRegistry::Get(LocalServerLID), 7);
  // Set does not raise when the file cannot be written: the cache takes 8 and the file keeps 7.
  CZulRegistry::Set(LocalServerLID, 8);
  EXPECT_EQ(CZulRegistry::Get(LocalServerLID), 8);
  EXPECT_EQ(CZulRegistry::Get(LocalServerLID, /*cached=*/false), 7);
}

TEST(Registry, ACachedListIsReadWholeWhileItChanges) {
  std::atomic<bool> done = false;
  // Gives the reader a list of two before the writer's first turn.
  CZulRegistry::Set(CZulRegistry::UnusedListOfInts, {0, 0});
  const std::jthread writer([&] {
    for (int32_t i = 0; i < 20000; ++i) CZulRegistry::Set(CZulRegistry::UnusedListOfInts, {i, -i});
    done = true;
  });
  while (!done) {
    const CZulList<int32_t> list = CZulRegistry::Get(CZulRegistry::UnusedListOfInts);
    ASSERT_EQ(list.size(), 2);
    // Each list written is a pair such as {5, -5}. A mix of two writes, such as {5, -4}, would
    // fail here.
    ASSERT_EQ(list[0], -list[1]);
  }
}

}  // namespace
}  // namespace zul::test
