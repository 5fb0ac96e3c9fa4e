/*
 * Starts real programs and checks what they receive, what they report and what a detached one
 * keeps from its starter.
 */
#include <unistd.h>

#include "platform/File.h"
#include "platform/Process.h"
#include "support/Test.h"

namespace zul::test {
namespace {

TEST(Process, GetsItsArgumentsUntouchedAndReportsItsExitCode) {
  // The shell takes the argument after the script as $0, so "a; $b" must come back unexpanded. Of
  // the two entries for WORD the later one wins.
  Process shell = Process::Spawn({.program = "/bin/sh",
                                  .arguments = {"-c", "echo \"$0\"; echo $WORD >&2; exit 3", "a; $b"},
                                  .environment = {{"WORD", "first"}, {"WORD", "second"}},
                                  .outputFile = ScratchPath("output")});
  EXPECT_EQ(shell.Join(), 3);
  EXPECT_EQ(ReadFile(ScratchPath("output")), "a; $b\nsecond\n");
  EXPECT_FALSE(Process(shell.Id()).IsAlive());
}

TEST(Process, AMissingProgramIsReported) {
  for (const bool detached : {false, true}) {
    EXPECT_THROW(Process::Spawn({.program = ScratchPath("missing"), .detached = detached}), std::system_error);
  }
}

TEST(Process, ADetachedOneOutlivesItsStarterAndInheritsNothing) {
  const Process daemon(InChild([] {
    File lock(ScratchPath("lock"), File::Mode::Update);
    lock.Lock(File::LockKind::Exclusive);
    // dup does not copy the close-on-exec flag, so the daemon would keep the locked file open if
    // Spawn let it inherit this descriptor.
    const Descriptor inheritable(dup(lock.GetDescriptor()));
    return Process::Spawn({.program = "/bin/sleep", .arguments = {"600"}, .detached = true}).Id();
  }));
  EXPECT_TRUE(daemon.IsAlive());
  EXPECT_NE(getsid(static_cast<pid_t>(daemon.Id())), getsid(0));
  EXPECT_TRUE(File(ScratchPath("lock"), File::Mode::Update).TryLock(File::LockKind::Exclusive));
  daemon.Kill();
  daemon.Wait();
  EXPECT_FALSE(daemon.IsAlive());
}

}  // namespace
}  // namespace zul::test
