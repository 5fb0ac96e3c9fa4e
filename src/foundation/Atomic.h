#pragma once

#include <atomic>

namespace zul {

/// A number or flag that is changed under a lock and may be read without it. Unlike std::atomic it can be copied, and
/// can stand in a list of wire fields.
template <class T>
class Atomic {
 public:
  constexpr Atomic(T value = {}) : m_Value(value) {}
  Atomic(const Atomic& other) : m_Value(other.Get()) {}
  Atomic& operator=(const Atomic& other) {
    m_Value.store(other.Get(), std::memory_order_release);
    return *this;
  }

  T Get() const { return m_Value.load(std::memory_order_acquire); }
  operator T() const { return Get(); }

  template <class Wire>
  void Fields(Wire& wire) {
    T value = Get();
    wire(value);
    if constexpr (Wire::kReading) *this = value;
  }

 private:
  std::atomic<T> m_Value;
};

}  // namespace zul
