#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <zul/foundation/CZulString.h>
#include <zul/values/CZulDateTime.h>

// What a parameter or a column can be: an integer, bool or enum, double, CZulDateTime, one of the types below, an
// optional of any of these, or a record whose `Fields` names more of them. An empty text and NoDate are stored as NULL.
// NULL is read as an empty optional, or else as zero, an empty text or NoDate.

class CZulMemoryBlock;

namespace zul {

/// A text column. What exceeds `kWidth` characters is cut off when it is stored.
template <uint32_t kWidth, class String = CZulString>
struct Text : String {
  static constexpr uint32_t kCharacters = kWidth;

  Text() = default;
  Text(const std::convertible_to<String> auto& text) : String(text) {}
};

/// A binary column. More than `kSize` bytes are refused.
template <uint32_t kSize>
struct Binary : std::string {
  Binary() = default;
  Binary(const std::convertible_to<std::string> auto& bytes) : std::string(bytes) {}
};

/// An access-control list in its text form; the longest has 127 entries.
using EncodedACL = Binary<1527>;

/// Sign, digits and point. It is read back without an exponent and without zeros at either end: "-12.5", "0.25", "3".
struct Decimal {
  std::string text;
};

/// Data of any length. As a parameter it only refers to its bytes.
struct LongValue {
  /// Fills the whole block with the next bytes, or throws.
  using Source = std::function<void(std::span<std::byte> block)>;
  using Sink = std::function<void(std::span<const std::byte> block)>;

  LongValue() = default;
  LongValue(std::string_view text) : size(text.size()), bytes(text.data()) {}
  LongValue(const CZulMemoryBlock& block);
  LongValue(size_t totalSize, Source blocks) : size(totalSize), source(std::move(blocks)) {}

  size_t size = 0;
  const void* bytes = nullptr;
  Source source;
};

enum class FieldKind : uint8_t { Integer, Real, Timestamp, Text, Decimal, Binary, Long };

struct FieldType {
  FieldKind kind;
  uint32_t width = 0;
};

/// One value in the memory that a statement shares with the driver.
class FieldCell {
 public:
  FieldCell(FieldType type, std::byte* data, int64_t* length) : m_Type(type), m_Data(data), m_Length(length) {}

  /// The bytes that a value of `type` needs at most.
  static size_t SizeOf(FieldType type);

  bool IsNull() const;
  void SetNull();

  void Put(int32_t number);
  void Put(double number);
  void Put(const CZulDateTime& time);
  void Put(const std::string& text);
  void Put(const CZulString& text);
  void Put(const LongValue& value);

  void Get(int32_t& number) const;
  void Get(double& number) const;
  void Get(CZulDateTime& time) const;
  void Get(std::string& text) const;
  void Get(CZulString& text) const;

 private:
  template <class T>
  void Store(const T& value);
  template <class T>
  T Load() const;
  std::string_view View() const;

  FieldType m_Type;
  std::byte* m_Data;
  int64_t* m_Length;
};

/// How values of `T` are stored: `kType`, `Put` and `Get`.
template <class T>
struct Field;

/// For a `T` that is, or derives from, something that a cell takes as it is.
template <class Stored, FieldKind kKind, uint32_t kWidth = 0>
struct PlainField {
  static constexpr FieldType kType{kKind, kWidth};
  static void Put(FieldCell cell, const Stored& value) { cell.Put(value); }
  static void Get(FieldCell cell, Stored& value) { cell.Get(value); }
};

template <>
struct Field<double> : PlainField<double, FieldKind::Real> {};
template <>
struct Field<CZulDateTime> : PlainField<CZulDateTime, FieldKind::Timestamp> {};
template <uint32_t kWidth, class String>
struct Field<Text<kWidth, String>> : PlainField<String, FieldKind::Text, kWidth> {};
template <uint32_t kSize>
struct Field<Binary<kSize>> : PlainField<std::string, FieldKind::Binary, kSize> {};

template <>
struct Field<Decimal> {
  static constexpr FieldType kType{FieldKind::Decimal};
  static void Put(FieldCell cell, const Decimal& value) { cell.Put(value.text); }
  static void Get(FieldCell cell, Decimal& value) { cell.Get(value.text); }
};

template <>
struct Field<LongValue> {
  static constexpr FieldType kType{FieldKind::Long};
  static void Put(FieldCell cell, const LongValue& value) { cell.Put(value); }
};

template <class T>
concept StoredAsInteger = (std::is_integral_v<T> || std::is_enum_v<T>)&&sizeof(T) <= sizeof(int32_t);

/// Unsigned values keep their bits: PostgreSQL has only signed integers.
template <StoredAsInteger T>
struct Field<T> {
  static constexpr FieldType kType{FieldKind::Integer};
  static void Put(FieldCell cell, T value) { cell.Put(static_cast<int32_t>(value)); }
  static void Get(FieldCell cell, T& value) {
    int32_t number = 0;
    cell.Get(number);
    value = static_cast<T>(number);
  }
};

template <class T>
struct Field<std::optional<T>> {
  static constexpr FieldType kType = Field<T>::kType;
  static void Put(FieldCell cell, const std::optional<T>& value) {
    value ? Field<T>::Put(cell, *value) : cell.SetNull();
  }
  static void Get(FieldCell cell, std::optional<T>& value) {
    cell.IsNull() ? value.reset() : Field<T>::Get(cell, value.emplace());
  }
};

/// Calls `action` for each field in order, going into records.
template <class Action>
struct FieldWalker {
  Action action;

  template <class... T>
  void operator()(T&... fields) {
    (Walk(fields), ...);
  }

 private:
  template <class T>
  void Walk(T& field) {
    if constexpr (requires { Field<T>::kType; }) {
      action(field);
    } else {
      field.Fields(*this);
    }
  }
};

}  // namespace zul
