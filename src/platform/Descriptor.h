/*
 * Holds one descriptor number with a single owner at a time: moving hands the number on and leaves
 * -1 behind.
 */
#pragma once

#include <utility>

namespace zul {

/// Owns a file descriptor.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int number) : m_Number(number) {}
  Descriptor(Descriptor&& other) noexcept : m_Number(other.Release()) {}
  // `other` is a copy by move, so after the swap its destructor closes the old number.
  Descriptor& operator=(Descriptor other) noexcept {
    std::swap(m_Number, other.m_Number);
    return *this;
  }
  ~Descriptor();

  explicit operator bool() const { return m_Number != kNone; }
  int Get() const { return m_Number; }
  int Release() { return std::exchange(m_Number, kNone); }

 private:
  static constexpr int kNone = -1;
  int m_Number = kNone;
};

}  // namespace zul
