/*
 * Marks hand-overs between processes for the thread sanitizer by releasing and acquiring one
 * shared address.
 */
#include "platform/OtherProcesses.h"

#ifdef __SANITIZE_THREAD__
#include <sanitizer/tsan_interface.h>

namespace zul {
namespace {

char theOtherProcesses;

}  // namespace

void HandToOtherProcesses() noexcept { __tsan_release(&theOtherProcesses); }

void TakeFromOtherProcesses() noexcept { __tsan_acquire(&theOtherProcesses); }

}  // namespace zul
#endif
