#pragma once

#include <type_traits>

#include <zul/foundation/CZulStream.h>

namespace zul {

// A format is written down once, as a function that names its fields in order, `wire(m_LID, m_DID, m_Name)`, and is
// called with either of these two. A field is anything that a stream takes, an enum, or a record with a `Fields` of
// its own.

template <class T, class Wire>
concept WireRecord = !std::is_polymorphic_v<T> && requires(T & record, Wire& wire) {
  record.Fields(wire);
};

struct WireWriter {
  static constexpr bool kReading = false;
  CZulStream& stream;

  void operator()(const auto&... fields) { (Write(fields), ...); }

 private:
  template <class T>
  void Write(const T& field) {
    if constexpr (std::is_enum_v<T>) {
      stream << static_cast<std::underlying_type_t<T>>(field);
    } else if constexpr (WireRecord<T, WireWriter>) {
      const_cast<T&>(field).Fields(*this);
    } else {
      stream << field;
    }
  }
};

struct WireReader {
  static constexpr bool kReading = true;
  CZulStream& stream;

  void operator()(auto&&... fields) { (Read(fields), ...); }

 private:
  template <class T>
  void Read(T& field) {
    if constexpr (std::is_enum_v<T>) {
      std::underlying_type_t<T> number{};
      stream >> number;
      field = static_cast<T>(number);
    } else if constexpr (WireRecord<T, WireReader>) {
      field.Fields(*this);
    } else {
      stream >> field;
    }
  }
};

}  // namespace zul
