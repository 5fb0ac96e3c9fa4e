/*
 * Moves values between C++ types and the buffers that a statement shares with the driver. Each
 * cell pairs its data with a length, and the length SQL_NULL_DATA stands for NULL. Numbers and
 * times are copied through Store and Load, texts and bytes through Put and View, while long data
 * leaves just a pointer in the cell.
 */
#include "database/Fields.h"

#include <algorithm>
#include <cstring>

#include <zul/foundation/CZulMemoryBlock.h>
#include <zul/foundation/CZulODBCException.h>

#include "database/Failure.h"
#include "database/Odbc.h"
#include "foundation/Text.h"

namespace zul {
namespace {

// The most bytes that UTF-8 needs for one character.
constexpr size_t kLongestCharacter = 4;
constexpr size_t kDecimalSize = 64;

/// The engines give "12.500000" or "1.0e-06".
std::string PlainDecimal(std::string_view text) {
  // The exponent moves the point, and zeros fill the gap. For "-1.25e-02" the digits are "125" and
  // the point is 1 - 2 = -1, so two zeros go in front, the point becomes 1 and the result is
  // "-0.0125".
  const bool negative = text.starts_with('-');
  if (negative) text.remove_prefix(1);
  const size_t exponentMark = std::min(text.find_first_of("eE"), text.size());
  std::string_view exponent = text.substr(std::min(exponentMark + 1, text.size()));
  if (exponent.starts_with('+')) exponent.remove_prefix(1);

  std::string digits(text.substr(0, exponentMark));
  int point = static_cast<int>(std::min(digits.find('.'), digits.size())) + ParseNumber<int16_t>(exponent).value_or(0);
  std::erase(digits, '.');
  if (point < 1) digits.insert(0, 1 - std::exchange(point, 1), '0');
  digits.resize(std::max<size_t>(digits.size(), point), '0');
  digits.insert(point, 1, '.');

  // The point is still there to protect the zeros of a whole number: "1.5e3" is "1500." here and
  // ends as "1500". "-0.00" ends as "0", without its sign.
  digits.erase(digits.find_last_not_of('0') + 1);
  if (digits.ends_with('.')) digits.pop_back();
  return negative && digits != "0" ? '-' + digits : digits;
}

}  // namespace

LongValue::LongValue(const CZulMemoryBlock& block) : size(block.GetSize()), bytes(block.GetData()) {}

size_t FieldCell::SizeOf(FieldType type) {
  switch (type.kind) {
    case FieldKind::Integer: return sizeof(int32_t);
    case FieldKind::Real: return sizeof(double);
    case FieldKind::Timestamp: return sizeof(TIMESTAMP_STRUCT);
    // Room for the longest encoding and a terminator: a width of 10 takes 41 bytes.
    case FieldKind::Text: return type.width * kLongestCharacter + 1;
    case FieldKind::Decimal: return kDecimalSize;
    case FieldKind::Binary: return type.width;
    case FieldKind::Long: break;
  }
  return sizeof(const LongValue*);
}

bool FieldCell::IsNull() const { return *m_Length == SQL_NULL_DATA; }

void FieldCell::SetNull() { *m_Length = SQL_NULL_DATA; }

template <class T>
void FieldCell::Store(const T& value) {
  // Copied bytewise, since the cell is raw memory without a type. It must have at least the size
  // that SizeOf gives.
  std::memcpy(m_Data, &value, sizeof(T));
  *m_Length = sizeof(T);
}

template <class T>
T FieldCell::Load() const {
  // NULL leaves the zero value in place.
  T value{};
  if (!IsNull()) std::memcpy(&value, m_Data, sizeof(T));
  return value;
}

void FieldCell::Put(int32_t number) { Store(number); }

void FieldCell::Get(int32_t& number) const { number = Load<int32_t>(); }

void FieldCell::Put(double number) { Store(number); }

void FieldCell::Get(double& number) const { number = Load<double>(); }

// The engines have no year 0, so a time of day alone is stored on the first day of year 1. It reads back as a time on
// that day: only the kind of the value can tell the two apart.
void FieldCell::Put(const CZulDateTime& time) {
  Timestamp gmt{};
  if (!time.GetSQLTm(&gmt)) return SetNull();
  // 14:30 alone is stored as 0001-01-01 14:30:00.
  if (gmt.year == 0) gmt.year = gmt.month = gmt.day = 1;
  const auto field = [](int value) { return static_cast<SQLUSMALLINT>(value); };
  Store(TIMESTAMP_STRUCT{static_cast<SQLSMALLINT>(gmt.year), field(gmt.month), field(gmt.day), field(gmt.hour),
                         field(gmt.minute), field(gmt.second), /*fraction=*/0});
}

void FieldCell::Get(CZulDateTime& time) const {
  if (IsNull()) {
    time = CZulDateTime::NoDate;
    return;
  }
  const auto stored = Load<TIMESTAMP_STRUCT>();
  time = CZulDateTime(Timestamp{stored.year, stored.month, stored.day, stored.hour, stored.minute, stored.second});
}

void FieldCell::Put(const std::string& text) {
  std::string_view stored = text;
  // A text ends at its first null character, whereas binary data keeps such bytes.
  if (m_Type.kind == FieldKind::Text) stored = CutToCharacters(stored.substr(0, stored.find('\0')), m_Type.width);
  if (stored.empty()) return SetNull();

  const bool terminated = m_Type.kind != FieldKind::Binary;
  // Binary data may fill its cell exactly; the other kinds need one byte more, so a decimal has at
  // most 63 characters.
  if (stored.size() + terminated > SizeOf(m_Type)) {
    throw CZulODBCException(Error::ODBC, sqlstate::kTooLong, "The value is too long for its column");
  }
  std::memcpy(m_Data, stored.data(), stored.size());
  if (terminated) m_Data[stored.size()] = {};
  *m_Length = std::ssize(stored);
}

void FieldCell::Put(const CZulString& text) { Put(ToUtf8(CutToCharacters(text.View(), m_Type.width))); }

// The result points into the cell and holds until that is filled again. Text and decimals end at
// their terminator, not at the reported length.
std::string_view FieldCell::View() const {
  if (IsNull()) return {};
  const auto* characters = reinterpret_cast<const char*>(m_Data);
  // The length is that of the stored value, which another program may have made longer than the cell.
  if (m_Type.kind == FieldKind::Binary) return {characters, std::min<size_t>(*m_Length, m_Type.width)};
  return m_Type.kind == FieldKind::Text ? CutToCharacters(characters, m_Type.width) : characters;
}

void FieldCell::Get(std::string& text) const {
  text = View();
  // An empty text is left alone, or a NULL decimal would read as "0".
  if (m_Type.kind == FieldKind::Decimal && !text.empty()) text = PlainDecimal(text);
}

void FieldCell::Get(CZulString& text) const { text = IsNull() ? CZulString() : CZulString(View()); }

// The cell receives the address of `value`, which must therefore live until the statement has run.
// The special length makes the driver ask for the data during execution: 5000 bytes are announced
// as -5100. An empty value has length 0 and so differs from NULL.
void FieldCell::Put(const LongValue& value) {
  Store(&value);
  // SQLite stores nothing, and reports success, unless it is told the true length.
  *m_Length = value.size == 0 ? 0 : SQL_LEN_DATA_AT_EXEC(static_cast<SQLLEN>(value.size));
}

}  // namespace zul
