/*
 * Borrows the destructor of a pthread key, which runs as a thread ends if that thread has set a
 * value other than null.
 */
#include "platform/ThreadEnd.h"

#include <pthread.h>

#include <system_error>

namespace zul {

ThreadEnd::ThreadEnd(void (*function)()) : m_Function(function) {
  const auto call = [](void* self) { static_cast<const ThreadEnd*>(self)->m_Function(); };
  if (const int error = pthread_key_create(&m_Key, call)) throw std::system_error(error, std::generic_category());
}

void ThreadEnd::Request() const { pthread_setspecific(m_Key, this); }

}  // namespace zul
