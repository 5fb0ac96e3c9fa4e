/*
 * Measures three costs of the machine itself: an uncontended lock shared between processes, a
 * hand-over between two processes and back, and a short append that is synced. Each is offered as
 * a Floor, so that benchmarks can state their figures as multiples of it. The hand-over goes
 * through a futex word in a mapped file, which parent and child each map for themselves.
 */
#include <linux/futex.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

#include "Figure.h"
#include "platform/File.h"
#include "platform/Instance.h"

namespace zul::test {
namespace {

Seconds TimeOfLock() {
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
  pthread_mutex_t mutex;
  pthread_mutex_init(&mutex, &attributes);
  return TimeOf([&] {
    pthread_mutex_lock(&mutex);
    pthread_mutex_unlock(&mutex);
  });
}

/// Whose turn it is, in a file that two processes map.
class Turn {
 public:
  enum Player : uint32_t { Parent, Child };

  Turn() {
    File file(ScratchPath("turn"), File::Mode::Update);
    // A store through the mapping of an empty file would raise SIGBUS, so the file gets its size
    // first.
    file.Truncate(sizeof *m_Word);
    m_Word = static_cast<std::atomic<Player>*>(
        mmap(nullptr, sizeof *m_Word, PROT_READ | PROT_WRITE, MAP_SHARED, file.GetDescriptor(), 0));
  }
  ~Turn() { munmap(m_Word, sizeof *m_Word); }

  void GiveTo(Player other) {
    *m_Word = other;
    syscall(SYS_futex, m_Word, FUTEX_WAKE, 1);
  }
  // The kernel sleeps only if the word still holds `other`, so a turn given between the load and
  // the call is not missed. The loop takes care of early returns.
  void WaitWhile(Player other) {
    while (*m_Word == other) syscall(SYS_futex, m_Word, FUTEX_WAIT, other, nullptr);
  }

 private:
  std::atomic<Player>* m_Word;
};

Seconds TimeOfWake() {
  const Child partner = Spawn([] {
    for (Turn turn;; turn.GiveTo(Turn::Parent)) turn.WaitWhile(Turn::Parent);
  });
  Turn turn;
  const auto roundTrip = [&] {
    turn.GiveTo(Turn::Child);
    turn.WaitWhile(Turn::Child);
  };
  // Untimed: it lasts until the child has started and mapped the file.
  roundTrip();
  return TimeOf(roundTrip);
}

Seconds TimeOfSync() {
  File file(Instance::PathOf("floor"), File::Mode::Append);
  const std::string entry(200, 'x');
  return TimeOf([&] {
    file.Write(entry);
    file.Sync();
  });
}

}  // namespace

const Floor kLock{"lock", TimeOfLock};
const Floor kWake{"wake", TimeOfWake};
const Floor kSync{"sync", TimeOfSync};

}  // namespace zul::test
