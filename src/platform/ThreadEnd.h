#pragma once

namespace zul {

/// Calls a function on the threads that ask for it, as they end and after their `thread_local` objects are gone. The
/// end of the process does not count as the end of a thread.
class ThreadEnd {
 public:
  explicit ThreadEnd(void (*function)());

  /// Asks for one call on the calling thread. It may ask again while it is ending.
  void Request() const;

 private:
  void (*m_Function)();
  unsigned m_Key;
};

}  // namespace zul
