#pragma once

namespace zul {

/// The thread sanitizer watches one process. Two of its threads that hand memory over through another process, say
/// one that frees a cell and one that is woken to read what a client has built in it, look unsynchronised to it. So
/// every hand-over to other processes (a wake-up, an unlock, a freed lock record, a checkpoint) counts as one release,
/// and every hand-over from them (a wait that ends, a lock, a lock record taken) as the matching acquire. They are out
/// of line so that the library and the programs that load it release and acquire the same thing. Without the sanitizer
/// they cost nothing.
#ifdef __SANITIZE_THREAD__
void HandToOtherProcesses() noexcept;
void TakeFromOtherProcesses() noexcept;
#else
inline void HandToOtherProcesses() noexcept {}
inline void TakeFromOtherProcesses() noexcept {}
#endif

}  // namespace zul
