/*
 * Tests the test support itself with children that return values, fail, throw or hang. A child's
 * failed expectations must reach the parent when it is killed or joined, and a test that hangs
 * must be ended and its leavings removed. For the last, the program runs itself again with a
 * disabled test that hangs on purpose.
 */
#include <gtest/gtest-spi.h>

#include <csignal>

#include "platform/File.h"
#include "platform/Instance.h"
#include "support/Test.h"

namespace zul::test {
namespace {

using testing::HasSubstr;

TEST(Harness, ChildrenTakeArgumentsAndGiveResults) {
  const auto repeat = [](int count, const std::string& text) { return std::vector<std::string>(count, text); };
  EXPECT_THAT(InChild(repeat, 2, "ab"), testing::ElementsAre("ab", "ab"));
  EXPECT_EQ(InChild({{"TZ", "Asia/Tokyo"}}, [] { return *EnvironmentVariable("TZ"); }), "Asia/Tokyo");

  const auto sharedName = [] { return Instance::SharedPathOf("x"); };
  EXPECT_EQ(InChild(sharedName), sharedName());
  EXPECT_NE(InChild(OtherInstance("second"), sharedName), sharedName());
}

TEST(Harness, AFailureInAChildCountsEvenWhenTheChildIsKilled) {
  Child child = Spawn([] {
    EXPECT_EQ(1, 2) << "from the child";
    Reach("failed");
    WaitForever();
  });
  // The failure has to happen before the kill, or there would be nothing to report.
  Await("failed");
  EXPECT_NONFATAL_FAILURE(child.Kill(), "from the child");
  EXPECT_EQ(child.Join(), -SIGKILL);
  EXPECT_THROW(child.Wait(), std::runtime_error);
}

TEST(Harness, NobodyWaitsForAChildThatBrokeOff) {
  Child child = Spawn([] { throw std::logic_error("gave up"); });
  // No child reaches this point, so Await must notice that the child has ended instead of
  // blocking.
  EXPECT_THAT([] { Await("never"); }, testing::ThrowsMessage<std::runtime_error>(HasSubstr("broke off")));
  EXPECT_NONFATAL_FAILURE(child.Join(), "gave up");
}

TEST(Harness, DISABLED_HangsAndLeavesThingsBehind) {
  const Process daemon = Process::Spawn({.program = "/bin/sleep", .arguments = {"600"}, .detached = true});
  const std::string shared = Instance::SharedPathOf("litter");
  ReplaceFile(shared, "litter");
  // Tells the outer test what to look for. It splits the values at white space, so none may
  // contain any.
  ReplaceFile(*EnvironmentVariable("LITTER"), std::to_string(daemon.Id()) + " " + shared + " " + Instance::Directory());
  WaitForever();
}

TEST(Harness, ATestThatHangsFailsAndLeavesNothing) {
  Process supervisor = Process::Spawn(
      {.program = ProgramPath(),
       .arguments = {"--gtest_also_run_disabled_tests", "--gtest_filter=*HangsAndLeavesThingsBehind"},
       .environment = {{kTestDirectoryVariable, ""}, {"ZUL_TEST_SECONDS", "3"}, {"LITTER", ScratchPath("litter")}},
       .outputFile = ScratchPath("output")});
  EXPECT_EQ(supervisor.Join(), EXIT_FAILURE);
  EXPECT_THAT(*ReadFile(ScratchPath("output")), HasSubstr("ran out of time"));

  uint32_t daemon = 0;
  std::string shared;
  std::string directory;
  std::istringstream(ReadFile(ScratchPath("litter")).value()) >> daemon >> shared >> directory;
  // The daemon would sleep for ten minutes, so being gone by now means that it was ended.
  EXPECT_FALSE(Process(daemon).IsAlive());
  EXPECT_FALSE(PathExists(shared));
  EXPECT_FALSE(PathExists(directory));
}

}  // namespace
}  // namespace zul::test
