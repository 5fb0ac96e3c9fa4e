/*
 * Runs an action on a fresh pthread with a chosen stack size and joins it before returning, so the
 * borrowed pointer to the action stays valid while the thread uses it.
 */
#include "support/SmallStack.h"

#include <gtest/gtest.h>
#include <pthread.h>

namespace zul::test {
namespace {

#if defined(__SANITIZE_THREAD__)
constexpr size_t kFrameGrowth = 8;
#elif defined(__SANITIZE_ADDRESS__)
constexpr size_t kFrameGrowth = 4;
#else
constexpr size_t kFrameGrowth = 1;
#endif

}  // namespace

void OnASmallStack(const std::function<void()>& action, size_t bytes) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  // The default 256 KiB stays as it is in a plain build, and becomes 1 MiB at factor 4 and 2 MiB
  // at 8.
  pthread_attr_setstacksize(&attributes, bytes * kFrameGrowth);
  pthread_t thread;
  auto run = [](void* function) -> void* {
    (*static_cast<const std::function<void()>*>(function))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&action)), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}

}  // namespace zul::test
