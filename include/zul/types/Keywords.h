#pragma once

#include <compare>

#include <zul/types/CZulKeyword.h>
#include <zul/values/CZulCurrency.h>
#include <zul/values/CZulDateTime.h>
#include <zul/values/CZulDateTimeRange.h>

namespace zul {

/// The kinds of one family convert to each other. A family goes by its most general kind.
constexpr Scope FamilyOf(Scope kind) {
  using enum Scope;
  if (kind == URLType || kind == PhoneType || kind == EMailType) return StringType;
  if (kind == DateType || kind == TimeType) return DateTimeType;
  return kind == BooleanType ? IntegerType : kind;
}

constexpr bool IsOrderedKind(Scope kind) {
  using enum Scope;
  const Scope family = FamilyOf(kind);
  return family == StringType || family == DateTimeType || family == IntegerType || family == FloatType ||
         family == CurrencyType;
}

}  // namespace zul

/// A keyword of one kind. It needs a type of its own scope, or, for the most general kind of a family, of any scope of
/// that family; another type raises WrongDataType.
///
/// Such a handle can hold any keyword, also NoKeyword. Reading or assigning the value raises WrongDataType unless the
/// keyword is of the handle's family.
template <zul::Scope kKind, class Value, class Base = CZulKeyword>
class CZulKeywordT : public Base {
 public:
  /// An empty value without a type. The by-type constructors take NoType too.
  CZulKeywordT();
  CZulKeywordT(const CZulKeyword& other);
  CZulKeywordT(const CZulKeywordT& other);
  /// Creates the type on the server if there is none of that name, with that access list, which names the owner; NoACL
  /// stands for the effective user's default list. A type of that name and another scope raises WrongDataType.
  CZulKeywordT(const CZulString& name, const Value& value, const CZulServer& server, const CZulType& parent,
               const CZulACL& acl);
  CZulKeywordT(zul::Predefined id, const Value& value, const CZulServer& server);
  CZulKeywordT(const CZulType& type, const Value& value);
  ~CZulKeywordT() override;

  CZulKeywordT& operator=(const CZulKeyword& other);
  CZulKeywordT& operator=(const CZulKeywordT& other);
  /// A text, or another integer, also takes the sequence back to -1.
  CZulKeywordT& operator=(const Value& value);

  Value GetValue() const;
  operator Value() const;

  /// What `==` does: it compares the values, and raises WrongDataType when the types differ. The date kind ignores the
  /// time of day, the time kind the date, and the time block its range. A date-time equals only the same fields in the
  /// same zone, local or GMT; a blob is equal as CZulBlob's `==` says, also to another blob of the same contents.
  bool Equals(const CZulKeyword& other) const;

  /// By value; different types and NoKeyword raise WrongDataType. Only `<` of integers and booleans never does: it goes
  /// by type, value and sequence. The kinds without an order keep the `<` of CZulKeyword.
  bool operator<(const CZulKeyword& other) const;
  bool operator<=(const CZulKeyword& other) const requires(zul::IsOrderedKind(kKind));
  bool operator>(const CZulKeyword& other) const requires(zul::IsOrderedKind(kKind));
  bool operator>=(const CZulKeyword& other) const requires(zul::IsOrderedKind(kKind));

  /// Loads the blob anew.
  void Fetch() const requires(kKind == zul::Scope::MemoryBlobType || kKind == zul::Scope::FileBlobType);
  /// The name of the file whose contents the blob took, as CZulFileBlob's GetFileName gives it.
  CZulString GetFilename() const requires(kKind == zul::Scope::FileBlobType);

 private:
  std::partial_ordering Compare(const CZulKeyword& other) const;
};

using CZulStringKeyword = CZulKeywordT<zul::Scope::StringType, CZulString>;
using CZulURLKeyword = CZulKeywordT<zul::Scope::URLType, CZulString, CZulStringKeyword>;
using CZulEMailKeyword = CZulKeywordT<zul::Scope::EMailType, CZulString, CZulStringKeyword>;
using CZulPhoneKeyword = CZulKeywordT<zul::Scope::PhoneType, CZulString, CZulStringKeyword>;
using CZulOIDKeyword = CZulKeywordT<zul::Scope::OIDType, CZulOID>;
using CZulDateTimeKeyword = CZulKeywordT<zul::Scope::DateTimeType, CZulDateTime>;
using CZulDateKeyword = CZulKeywordT<zul::Scope::DateType, CZulDateTime, CZulDateTimeKeyword>;
using CZulTimeKeyword = CZulKeywordT<zul::Scope::TimeType, CZulDateTime, CZulDateTimeKeyword>;
using CZulDateTimeRangeKeyword = CZulKeywordT<zul::Scope::DateTimeRangeType, CZulDateTimeRange>;
using CZulIntKeyword = CZulKeywordT<zul::Scope::IntegerType, int>;
using CZulBooleanKeyword = CZulKeywordT<zul::Scope::BooleanType, bool>;
/// The blob kinds and the time block hold plain identifiers of their blobs and events.
using CZulMemoryBlobKeyword = CZulKeywordT<zul::Scope::MemoryBlobType, CZulOID>;
using CZulFileBlobKeyword = CZulKeywordT<zul::Scope::FileBlobType, CZulOID>;
using CZulFloatKeyword = CZulKeywordT<zul::Scope::FloatType, double>;
/// Its comparisons go by the amount, but IsValueEqual by the text.
using CZulCurrencyKeyword = CZulKeywordT<zul::Scope::CurrencyType, CZulCurrency>;

extern template class CZulKeywordT<zul::Scope::StringType, CZulString>;
extern template class CZulKeywordT<zul::Scope::URLType, CZulString, CZulStringKeyword>;
extern template class CZulKeywordT<zul::Scope::EMailType, CZulString, CZulStringKeyword>;
extern template class CZulKeywordT<zul::Scope::PhoneType, CZulString, CZulStringKeyword>;
extern template class CZulKeywordT<zul::Scope::OIDType, CZulOID>;
extern template class CZulKeywordT<zul::Scope::DateTimeType, CZulDateTime>;
extern template class CZulKeywordT<zul::Scope::DateType, CZulDateTime, CZulDateTimeKeyword>;
extern template class CZulKeywordT<zul::Scope::TimeType, CZulDateTime, CZulDateTimeKeyword>;
extern template class CZulKeywordT<zul::Scope::DateTimeRangeType, CZulDateTimeRange>;
extern template class CZulKeywordT<zul::Scope::IntegerType, int>;
extern template class CZulKeywordT<zul::Scope::BooleanType, bool>;
extern template class CZulKeywordT<zul::Scope::MemoryBlobType, CZulOID>;
extern template class CZulKeywordT<zul::Scope::FileBlobType, CZulOID>;
extern template class CZulKeywordT<zul::Scope::TimeBlockType, CZulOID>;
extern template class CZulKeywordT<zul::Scope::FloatType, double>;
extern template class CZulKeywordT<zul::Scope::CurrencyType, CZulCurrency>;

/// An event and the time that it blocks. Two blocks of one event are equal whatever their ranges.
class CZulTimeBlockKeyword : public CZulKeywordT<zul::Scope::TimeBlockType, CZulOID> {
 public:
  using CZulKeywordT::CZulKeywordT;
  using CZulKeywordT::operator=;
  CZulTimeBlockKeyword(const CZulType& type, const CZulOID& event, const CZulDateTimeRange& range);

  CZulOID GetEvent() const;
  CZulDateTimeRange GetTimeBlock() const;
};
