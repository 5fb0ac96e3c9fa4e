/*
 * Lets the processes of a test wait for each other by polling. A checkpoint is a file in a harness
 * folder, made by Reach and looked for by Reached; Await and NextSecond build on WaitUntil.
 */
#include "support/Wait.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "platform/File.h"
#include "platform/OtherProcesses.h"
#include "support/Scratch.h"
#include "support/Supervisor.h"

namespace zul::test {

using namespace std::chrono_literals;

void WaitUntil(const std::function<bool()>& condition, std::source_location where) {
  const auto giveUp = [&](const std::string& reason) {
    throw std::runtime_error(reason + " during the wait at " + where.file_name() + ":" + std::to_string(where.line()));
  };
  // Half the limit lets the wait fail with its own message before the supervisor steps in: 30 of
  // 60 seconds.
  const auto deadline = std::chrono::steady_clock::now() + TimeLimit() / 2;
  // The condition comes first, so one that holds already returns without a pause. Pauses grow from
  // 100 to 200, 400 and so on up to 5000 microseconds.
  for (auto pause = 100us; !condition(); pause = std::min(pause * 2, 5000us)) {
    if (!ListDirectory(HarnessPath(folder::kAbandoned)).empty()) giveUp("a child broke off");
    if (std::chrono::steady_clock::now() > deadline) giveUp("time ran out");
    std::this_thread::sleep_for(pause);
  }
}

// A checkpoint hands over to other processes as much as a wake-up does.
void Reach(const std::string& checkpoint) {
  // Before the mark, since a process that sees the mark goes on at once; Reached takes over after
  // seeing it, in the mirrored order.
  HandToOtherProcesses();
  const File mark(HarnessPath(folder::kCheckpoints, checkpoint), File::Mode::Update, Access::Default);
}

bool Reached(const std::string& checkpoint) {
  if (!PathExists(HarnessPath(folder::kCheckpoints, checkpoint))) return false;
  TakeFromOtherProcesses();
  return true;
}

void Await(const std::string& checkpoint, std::source_location where) {
  WaitUntil([&] { return Reached(checkpoint); }, where);
}

void NextSecond() {
  using std::chrono::floor;
  using std::chrono::seconds;
  using std::chrono::system_clock;
  const auto now = floor<seconds>(system_clock::now());
  WaitUntil([&] { return floor<seconds>(system_clock::now()) != now; });
}

void WaitForever() {
  // pause returns after a handled signal, hence the loop.
  for (;;) pause();
}

}  // namespace zul::test
