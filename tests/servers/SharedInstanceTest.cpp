#include <filesystem>
#include <string>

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

}  // namespace
}  // namespace zul::test
