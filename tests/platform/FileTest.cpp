/*
 * Checks how files are opened, written and locked, and which permissions and place the instance
 * directory gets. Work that needs a second lock holder, or that changes process-wide state such as
 * the umask and the environment, runs in child processes.
 */
#include <sys/stat.h>

#include "platform/File.h"
#include "platform/Instance.h"
#include "support/Test.h"

namespace zul::test {
namespace {

TEST(File, ModesKeepEmptyOrAppend) {
  const std::string path = ScratchPath("file");
  EXPECT_EQ(ReadFile(path), std::nullopt);
  File(path, File::Mode::Update).Write("abcdef");
  // Update keeps what is there: "abcdef" becomes "aXcdef", the cut to four leaves "aXcd", and
  // Append adds at the new end.
  File(path, File::Mode::Update).WriteAt(1, "X", 1);
  File appender(path, File::Mode::Append);
  appender.Truncate(4);
  appender.Write("!");
  EXPECT_EQ(ReadFile(path), "aXcd!");

  char tail[8] = {};
  EXPECT_EQ(appender.ReadAt(3, tail, sizeof tail), 2U);
  EXPECT_STREQ(tail, "d!");
  EXPECT_EQ(File(path, File::Mode::Overwrite).Size(), 0U);
}

TEST(File, AFullDiskIsReportedWithThePath) {
  EXPECT_THAT([] { File("/dev/full", File::Mode::Update).Write("x"); },
              testing::ThrowsMessage<std::system_error>(testing::HasSubstr("cannot write /dev/full")));
}

TEST(File, ALockEndsWithItsProcess) {
  Child holder = Spawn([] {
    File file(ScratchPath("lock"), File::Mode::Update);
    file.Lock(File::LockKind::Shared);
    Reach("locked");
    WaitForever();
  });
  // Without this wait the tries below could run before the child holds its lock.
  Await("locked");
  File file(ScratchPath("lock"), File::Mode::Update);
  EXPECT_TRUE(file.TryLock(File::LockKind::Shared));
  EXPECT_FALSE(file.TryLock(File::LockKind::Exclusive));
  holder.Kill();
  EXPECT_TRUE(file.TryLock(File::LockKind::Exclusive));
}

TEST(Instance, IsPrivateUnlessItsDirectoryIsGroupWritable) {
  const auto permissionsUnder = [](mode_t mask) {
    umask(mask);
    ReplaceFile(JoinPath(Instance::TransferDirectory(), "file"), "");
    std::vector<mode_t> permissions;
    for (const char* path : {"", "Transfer", "Transfer/file"}) {
      // Zeroed, so a failed stat yields mode 0 and fails the comparison.
      struct stat status {};
      stat(Instance::PathOf(path).c_str(), &status);
      permissions.push_back(status.st_mode & ACCESSPERMS);
    }
    return permissions;
  };
  EXPECT_THAT(InChild(permissionsUnder, 0), testing::ElementsAre(0700, 0700, 0600));

  const std::string shared = ScratchPath("shared");
  MakeDirectories(shared);
  // chmod is not subject to the umask, so the group surely gets its write bit.
  chmod(shared.c_str(), 0775);
  EXPECT_THAT(InChild({{"ZUL_HOME", shared}}, permissionsUnder, 077), testing::ElementsAre(0775, 0770, 0660));
}

TEST(Instance, DefaultsToTheDataDirectory) {
  const auto directory = [] { return Instance::Directory(); };
  // An empty variable counts as unset, so the choice falls through to the next one.
  EXPECT_EQ(InChild({{"ZUL_HOME", ""}, {"XDG_DATA_HOME", ScratchPath("data")}}, directory), ScratchPath("data/zul"));
  EXPECT_EQ(InChild({{"ZUL_HOME", ""}, {"XDG_DATA_HOME", ""}, {"HOME", ScratchPath("home")}}, directory),
            ScratchPath("home/.local/share/zul"));
}

}  // namespace
}  // namespace zul::test
