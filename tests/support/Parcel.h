#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace zul::test {

/// Carries values between two runs of the test program: plain data, its functions, and strings, vectors and pairs.
class Parcel {
 public:
  explicit Parcel(std::string bytes = {}) : m_Bytes(std::move(bytes)) {}
  const std::string& Contents() const { return m_Bytes; }

  template <class T>
  void Put(const T& value) {
    if constexpr (kIsFunction<T>) {
      Put(reinterpret_cast<uintptr_t>(value) - Origin());
    } else if constexpr (kIsSequence<T>) {
      Put(value.size());
      for (const typename T::value_type& element : value) Put(element);
    } else if constexpr (kIsPair<T>) {
      Put(value.first);
      Put(value.second);
    } else {
      static_assert(std::is_trivially_copyable_v<T> && !std::is_pointer_v<T> && !std::is_same_v<T, std::string_view>,
                    "this type means nothing in another process");
      if (!std::is_empty_v<T>) m_Bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
  }

  template <class T>
  T Take() {
    T value{};
    if constexpr (kIsFunction<T>) {
      value = reinterpret_cast<T>(Take<uintptr_t>() + Origin());
    } else if constexpr (kIsSequence<T>) {
      for (auto count = Take<size_t>(); count > 0; --count) value.push_back(Take<typename T::value_type>());
    } else if constexpr (kIsPair<T>) {
      value = {Take<typename T::first_type>(), Take<typename T::second_type>()};
    } else if constexpr (!std::is_empty_v<T>) {
      m_Taken += m_Bytes.copy(reinterpret_cast<char*>(&value), sizeof value, m_Taken);
    }
    return value;
  }

 private:
  template <class T>
  static constexpr bool kIsFunction = std::is_function_v<std::remove_pointer_t<T>>;
  template <class T>
  static constexpr bool kIsSequence = requires {
    typename T::allocator_type;
  };
  template <class T>
  static constexpr bool kIsPair = requires {
    typename T::first_type;
  };

  /// Each run has the program at another address, so functions travel as their distance from this one.
  static uintptr_t Origin() { return reinterpret_cast<uintptr_t>(&Origin); }

  std::string m_Bytes;
  size_t m_Taken = 0;
};

}  // namespace zul::test
