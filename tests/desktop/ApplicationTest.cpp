/*
 * Runs the application's message loop against exceptions, idle work and a failed allocation. Each
 * test queues messages or sets an idle handler first and then calls Run, which returns the exit
 * code once the loop has ended. What the loop reports to the user is caught by a message hook, so
 * no window is needed.
 */
#include <new>
#include <stdexcept>

#include <zul/desktop/CZulApp.h>

#include "foundation/Messages.h"
#include "support/Test.h"

namespace zul::test {
namespace {

using testing::HasSubstr;

// One row of the table: `raise` throws, `exitCode` is what Run must return afterwards and `shown`
// must occur somewhere in the reported text.
struct Escape {
  const char* name;
  void (*raise)();
  /// In the idle work rather than in a message.
  bool idle;
  int exitCode;
  const char* shown;
};

void LoseTheServer() { throw CZulException(Error::LocalConnectionBroken); }
void FailToSave() { throw CZulException(Error::InvalidObject); }
void FailOtherwise() { throw std::runtime_error("elsewhere"); }

constexpr int kGoesOn = 7;
constexpr const char* kUnexpected = "An unexpected error has ocurred.  The application will now exit.";

// The loop posts the quit message with kGoesOn after the failing message, which only a loop that goes on reaches.
constexpr Escape kEscapes[] = {
    {"server lost in a message", LoseTheServer, false, 15, "Caught in File: src/desktop/CZulApp.cpp"},
    {"server lost in the idle work", LoseTheServer, true, 15, "Local server connection broken."},
    {"any other exception of the library", FailToSave, false, kGoesOn, "Invalid object."},
    {"a foreign exception in a message", FailOtherwise, false, 255, kUnexpected},
    {"a foreign exception in the idle work", FailOtherwise, true, 255, kUnexpected},
};

TEST(Application, ShowsWhatEscapesTheLoopAndQuitsWhenItMust) {
  // Static, because the hook below captures nothing and can still name it.
  static std::string shown;
  const MessageHook former = SetMessageHook([](const Message& message) {
    // Text and details are joined, so `shown` may match in either, as the source file's name does
    // in the first row.
    shown.append(message.text).append(message.details);
    return false;
  });
  for (const Escape& escape : kEscapes) {
    shown.clear();
    CZulApp application;
    if (escape.idle) {
      application.SetIdleHandler([&](int) {
        escape.raise();
        return false;
      });
    } else {
      application.PostMessage(escape.raise);
      // Queued behind the failing message. Run returns 7 if the loop outlives the exception, and
      // 15 or 255 if the exception itself ends it.
      application.PostMessage([&] { application.PostQuitMessage(kGoesOn); });
    }
    EXPECT_EQ(application.Run(), escape.exitCode) << escape.name;
    EXPECT_THAT(shown, HasSubstr(escape.shown)) << escape.name;
  }
  SetMessageHook(former);
}

TEST(Application, RunsIdleWorkUntilItIsDoneAndAgainAfterAMessage) {
  CZulApp application;
  std::vector<int> counts;
  // The count starts at 0 and rises while the handler returns true. Calls 1 and 2 get 0 and 1, and
  // the second returns false but has posted a message, so the count starts over. Calls 3 and 4 get
  // 0 and 1 again, and the fourth posts the quit.
  application.SetIdleHandler([&](int count) {
    counts.push_back(count);
    if (counts.size() == 2) application.PostMessage([] {});
    if (counts.size() == 4) application.PostQuitMessage(0);
    return count < 1;
  });
  EXPECT_EQ(application.Run(), 0);
  EXPECT_THAT(counts, testing::ElementsAre(0, 1, 0, 1));
}

TEST(Application, AnAllocationThatCannotBeMetRaisesOutOfMemory) {
  const std::new_handler former = std::get_new_handler();
  CZulApp application;
  EXPECT_TRUE(application.InitInstance());
  const std::new_handler installed = std::get_new_handler();
  // The former handler goes back before the checks, so that a failed assertion cannot leave the
  // application's handler installed for later tests.
  std::set_new_handler(former);
  ASSERT_NE(installed, nullptr);
  try {
    installed();
    ADD_FAILURE() << "nothing raised";
  } catch (const CZulException& exception) {
    EXPECT_EQ(exception.GetType(), Error::OutOfMemory);
    EXPECT_STREQ(exception.what(), "Memory allocation error");
  }
}

}  // namespace
}  // namespace zul::test
