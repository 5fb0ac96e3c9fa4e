/*
 * Checks the form of the platform version and where the process log is written.
 */
#include <zul/foundation/CZulPidDump.h>
#include <zul/foundation/CZulPlatform.h>
#include <zul/foundation/CZulRegistry.h>

#include "platform/File.h"
#include "platform/Instance.h"
#include "support/Test.h"

namespace zul::test {
namespace {

TEST(Platform, GivesMajorAndMinorVersion) {
  EXPECT_THAT(CZulPlatform::GetVersion(), testing::MatchesRegex("[0-9]+\\.[0-9]+"));
}

TEST(PidDump, AppendsToTheProcessLogInTheServersDirectory) {
  const std::string log = "/Logfiles/" + std::to_string(CurrentProcessId()) + ".log";
  CZulPidDump first;
  // The copy and the original append to the same file, so the lines keep the order of the calls.
  CZulPidDump(first) << "one" << endl;
  first << "two" << endl;
  CZulPidDump() << 3;
  EXPECT_EQ(ReadFile(Instance::Directory() + log), "one\ntwo\n3");

  CZulRegistry::Set(CZulRegistry::ServerPath, ScratchPath("server"));
  CZulPidDump() << "moved";
  EXPECT_EQ(ReadFile(ScratchPath("server") + log), "moved");

  // No directory can be made below /dev/null, so the log cannot be opened; the text is lost
  // without an exception.
  CZulRegistry::Set(CZulRegistry::ServerPath, "/dev/null/impossible");
  EXPECT_NO_THROW(CZulPidDump() << "dropped" << endl);
}

}  // namespace
}  // namespace zul::test
