#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <zul/servers/CZulServer.h>

#include "platform/File.h"
#include "support/TestServer.h"

namespace zul::test {
namespace {

using std::filesystem::perms;

constexpr perms kOwner = perms::owner_read | perms::owner_write;
constexpr perms kGroup = kOwner | perms::group_read | perms::group_write;

perms PermissionsOf(const std::string& path) { return std::filesystem::status(path).permissions(); }

/// An instance whose directory the group may write, which shares it with that group.
class SharedInstance : public testing::Test {
 protected:
  void SetUp() override { std::filesystem::permissions(m_Server.PathOf(""), perms::owner_all | perms::group_all); }

  TestServer m_Server{"Shared"};
};

TEST_F(SharedInstance, TheDatabasePasswordIsTheOwnersAlone) {
  ReplaceFile(m_Server.PathOf("settings.ini"), "[ODBC]\nODBC User ID = calendar\nODBC Password = the db secret\n");
  m_Server.Start();
  const std::string settings = m_Server.PathOf("settings.ini");
  EXPECT_EQ(PermissionsOf(settings), kGroup);
  EXPECT_THAT(ReadFile(settings).value_or(""), testing::Not(testing::HasSubstr("the db secret")));
  EXPECT_THAT(ReadFile(settings).value_or(""), testing::HasSubstr("ODBC User ID = calendar\n"));
  const std::string password = m_Server.PathOf("odbc-password");
  EXPECT_EQ(PermissionsOf(password), kOwner);
  EXPECT_EQ(ReadFile(password), "the db secret\n");
}

/// Made in /dev/shm by another user of the machine, and removed again.
class StrangersDirectories {
 public:
  StrangersDirectories(const StrangersDirectories&) = delete;
  StrangersDirectories() = default;
  ~StrangersDirectories() {
    for (const std::string& path : m_Paths) RemoveTree(path);
  }

  void Take(const std::string& path) {
    constexpr uid_t kNobody = 65534;
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0) << path;
    m_Paths.push_back(path);
    ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0) << path;
  }

 private:
  std::vector<std::string> m_Paths;
};

// The name that the instance directory gave away, and the one that the instance used before the machine restarted,
// which a stranger may have seen: the server starts under another.
TEST(SharedMemoryName, NobodyElseCanTakeItFirst) {
  if (geteuid() != 0) GTEST_SKIP() << "Needs root, to play another user.";
  TestServer server("Taken");
  StrangersDirectories stranger;
  struct stat instance {};
  ASSERT_EQ(stat(server.PathOf("").c_str(), &instance), 0);
  stranger.Take("/dev/shm/zul-" + std::to_string(instance.st_uid) + "-" + std::to_string(instance.st_dev) + "-" +
                std::to_string(instance.st_ino) + ".heap");
  server.Start();
  server.Stop();
  const std::optional<std::string> used = ReadFile(server.PathOf("shared-name"));
  ASSERT_TRUE(used);
  RemoveTree("/dev/shm/zul-" + *used);
  stranger.Take("/dev/shm/zul-" + *used);

  server.Start();
  EXPECT_EQ(server.InClient([] { return CZulServer::GetLocalLID(); }), 1U);
  EXPECT_NE(ReadFile(server.PathOf("shared-name")), used);
  EXPECT_TRUE(std::filesystem::is_directory("/dev/shm/zul-" + *used)) << "is left to the stranger";
}

}  // namespace
}  // namespace zul::test
