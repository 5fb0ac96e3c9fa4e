#pragma once

#include <algorithm>
#include <cstddef>
#include <source_location>
#include <type_traits>

#include <zul/types/Keywords.h>

#include "types/CZulKeywordRep.h"

// The kinds of keyword that hold a value. Each kind has a representation of its own, which holds the value in the form
// of its family, so that the kinds of one family read each other's values.

namespace zul {

[[noreturn]] void ThrowWrongDataType(std::source_location where = std::source_location::current());

constexpr bool IsBlobKind(Scope kind) { return kind == Scope::MemoryBlobType || kind == Scope::FileBlobType; }

/// The equality of the blob kinds, which is the blobs' own: the same blob, or stored blobs of the same contents. A
/// value that names no blob equals only the same identifier.
bool SameBlob(Scope kind, const CZulOID& a, const CZulOID& b);

/// An event and the time that it blocks; two are the same value when they name the same event.
struct TimeBlock {
  CZulOID event;
  CZulDateTimeRange range = CZulDateTimeRange::NoRange;
};

template <Scope kFamily>
struct FamilyValueOf;
template <>
struct FamilyValueOf<Scope::StringType> : std::type_identity<CZulString> {};
template <>
struct FamilyValueOf<Scope::OIDType> : std::type_identity<CZulOID> {};
template <>
struct FamilyValueOf<Scope::DateTimeType> : std::type_identity<CZulDateTime> {};
template <>
struct FamilyValueOf<Scope::DateTimeRangeType> : std::type_identity<CZulDateTimeRange> {};
template <>
struct FamilyValueOf<Scope::IntegerType> : std::type_identity<int32_t> {};
template <>
struct FamilyValueOf<Scope::MemoryBlobType> : std::type_identity<CZulOID> {};
template <>
struct FamilyValueOf<Scope::FileBlobType> : std::type_identity<CZulOID> {};
template <>
struct FamilyValueOf<Scope::TimeBlockType> : std::type_identity<TimeBlock> {};
template <>
struct FamilyValueOf<Scope::FloatType> : std::type_identity<double> {};
template <>
struct FamilyValueOf<Scope::CurrencyType> : std::type_identity<CZulCurrency> {};

/// What a representation of the kind holds.
template <Scope kKind>
using FamilyValue = typename FamilyValueOf<FamilyOf(kKind)>::type;

/// One row for each kind that holds a value.
struct KeywordKind {
  Scope kind;
  /// The registered class of its representation.
  const char* className;
  /// For a text kind, the registered class under whose name it travels, as strings do; a reader of either name builds
  /// the kind itself. Null for the other kinds.
  const char* bufferName;
  const char* label;
};

inline constexpr KeywordKind kKeywordKinds[] = {
    {Scope::StringType, "CZulStringKeywordRep", "CZulStringKeywordRepBuffer", "CZulStringKeyword: "},
    {Scope::URLType, "CZulURLKeywordRep", "CZulURLKeywordRepBuffer", "CZulURLKeywordRep: "},
    {Scope::EMailType, "CZulEMailKeywordRep", "CZulEMailKeywordRepBuffer", "CZulEMailKeywordRep: "},
    {Scope::PhoneType, "CZulPhoneKeywordRep", "CZulPhoneKeywordRepBuffer", "CZulPhoneKeywordRep: "},
    {Scope::OIDType, "CZulOIDKeywordRep", nullptr, "CZulOIDKeyword: "},
    {Scope::DateTimeType, "CZulDateTimeKeywordRep", nullptr, "CZulDateTimeKeyword: "},
    {Scope::DateType, "CZulDateKeywordRep", nullptr, "CZulDateKeywordRep: "},
    {Scope::TimeType, "CZulTimeKeywordRep", nullptr, "CZulTimeKeywordRep: "},
    {Scope::DateTimeRangeType, "CZulDateTimeRangeKeywordRep", nullptr, "CZulDateTimeRangeKeyword: "},
    {Scope::IntegerType, "CZulIntKeywordRep", nullptr, "CZulIntKeyword: "},
    {Scope::BooleanType, "CZulBooleanKeywordRep", nullptr, "CZulBooleanKeywordRep: "},
    {Scope::MemoryBlobType, "CZulMemoryBlobKeywordRep", nullptr, "CZulMemoryBlobKeyword: "},
    {Scope::FileBlobType, "CZulFileBlobKeywordRep", nullptr, "CZulFileBlobKeyword: "},
    {Scope::TimeBlockType, "CZulTimeBlockKeywordRep", nullptr, "CZulTimeBlockKeyword: "},
    {Scope::FloatType, "CZulFloatKeywordRep", nullptr, "CZulFloatKeyword: "},
    {Scope::CurrencyType, "CZulCurrencyKeywordRep", nullptr, "CZulCurrencyKeyword: "},
};

constexpr const KeywordKind& DescribeKind(Scope kind) {
  return *std::ranges::find(kKeywordKinds, kind, &KeywordKind::kind);
}

constexpr bool IsValueKind(Scope kind) {
  return std::ranges::find(kKeywordKinds, kind, &KeywordKind::kind) != std::end(kKeywordKinds);
}

/// Whether a keyword of `kind` may have a type of `scope`: its own, or for the head of a family any of the family.
constexpr bool Accepts(Scope kind, Scope scope) {
  return scope == kind || (FamilyOf(kind) == kind && FamilyOf(scope) == kind && IsValueKind(scope));
}

/// Integers and booleans are interned, and keep their scope when their type changes.
constexpr bool IsInternedKind(Scope kind) { return FamilyOf(kind) == Scope::IntegerType; }

}  // namespace zul

/// The value of a keyword, in the form of its family.
template <class Value>
class CZulValueKeywordRep : public CZulKeywordRep {
 public:
  CZulValueKeywordRep(zul::TypeIndex index, const Value& value) : CZulKeywordRep(index), m_Value(value) {}

  const Value& GetValue() const { return m_Value; }
  void SetValueInPlace(const Value& value) { m_Value = value; }

 protected:
  Value m_Value;
};

/// The representation of one kind.
template <zul::Scope kKind>
class CZulKindKeywordRep final
    : public CZulRepT<CZulKindKeywordRep<kKind>, CZulValueKeywordRep<zul::FamilyValue<kKind>>> {
 public:
  using Value = zul::FamilyValue<kKind>;
  static constexpr const char* kClassName = zul::DescribeKind(kKind).className;
  static constexpr bool kTravelsAsBuffer = zul::DescribeKind(kKind).bufferName != nullptr;
  /// Defined for the text kinds alone.
  static const CZulClassInfo kBufferClassInfo;

  CZulKindKeywordRep();
  CZulKindKeywordRep(zul::TypeIndex index, const Value& value, int sequence = -1);

  zul::Scope GetKind() const override { return kKind; }
  bool IsMultivalued() const override { return kKind != zul::Scope::BooleanType; }
  int GetSequence() const override { return IsMultivalued() ? this->m_Sequence : 0; }
  CZulKeyword SetSequence(int sequence) override;
  CZulString GetSortString() const override;
  bool IsValueEqual(const CZulKeywordRep& other) const override;
  size_t ValueHash() const override;
  CZulKeyword SetType(const CZulType& type) override;

  int get_size() const override;
  void Dump(CZulDump& dump) const override;
  void SendTo(CZulStream& stream) const override;
  void ReceiveFrom(CZulStream& stream) override;
};

using CZulStringKeywordRep = CZulKindKeywordRep<zul::Scope::StringType>;
using CZulURLKeywordRep = CZulKindKeywordRep<zul::Scope::URLType>;
using CZulEMailKeywordRep = CZulKindKeywordRep<zul::Scope::EMailType>;
using CZulPhoneKeywordRep = CZulKindKeywordRep<zul::Scope::PhoneType>;
using CZulOIDKeywordRep = CZulKindKeywordRep<zul::Scope::OIDType>;
using CZulDateTimeKeywordRep = CZulKindKeywordRep<zul::Scope::DateTimeType>;
using CZulDateKeywordRep = CZulKindKeywordRep<zul::Scope::DateType>;
using CZulTimeKeywordRep = CZulKindKeywordRep<zul::Scope::TimeType>;
using CZulDateTimeRangeKeywordRep = CZulKindKeywordRep<zul::Scope::DateTimeRangeType>;
using CZulIntKeywordRep = CZulKindKeywordRep<zul::Scope::IntegerType>;
using CZulBooleanKeywordRep = CZulKindKeywordRep<zul::Scope::BooleanType>;
using CZulMemoryBlobKeywordRep = CZulKindKeywordRep<zul::Scope::MemoryBlobType>;
using CZulFileBlobKeywordRep = CZulKindKeywordRep<zul::Scope::FileBlobType>;
using CZulTimeBlockKeywordRep = CZulKindKeywordRep<zul::Scope::TimeBlockType>;
using CZulFloatKeywordRep = CZulKindKeywordRep<zul::Scope::FloatType>;
using CZulCurrencyKeywordRep = CZulKindKeywordRep<zul::Scope::CurrencyType>;

namespace zul {

/// A keyword of `kind` on the type at `index`, interned where the kind is; Null when `kind` holds no such value.
template <class Value>
CZulKeyword MakeKeyword(Scope kind, TypeIndex index, const Value& value, int sequence = -1);

/// The representation's value, when it is of the family of `kind`; else WrongDataType.
template <Scope kKind>
const FamilyValue<kKind>& ValueOf(const CZulKeywordRep& rep) {
  if (FamilyOf(rep.GetKind()) != FamilyOf(kKind) || !IsValueKind(rep.GetKind())) ThrowWrongDataType();
  return static_cast<const CZulValueKeywordRep<FamilyValue<kKind>>&>(rep).GetValue();
}

/// Calls `visit(kind, value)` with the representation's value in the form of its family; does nothing for a kind
/// without a value.
template <class Visitor>
void VisitValue(const CZulKeywordRep& rep, Visitor&& visit) {
  const auto as = [&]<Scope kFamily>(std::integral_constant<Scope, kFamily>) {
    using Value = typename FamilyValueOf<kFamily>::type;
    visit(rep.GetKind(), static_cast<const CZulValueKeywordRep<Value>&>(rep).GetValue());
  };
  if (!IsValueKind(rep.GetKind())) return;
  switch (FamilyOf(rep.GetKind())) {
    case Scope::StringType: return as(std::integral_constant<Scope, Scope::StringType>{});
    case Scope::OIDType: return as(std::integral_constant<Scope, Scope::OIDType>{});
    case Scope::DateTimeType: return as(std::integral_constant<Scope, Scope::DateTimeType>{});
    case Scope::DateTimeRangeType: return as(std::integral_constant<Scope, Scope::DateTimeRangeType>{});
    case Scope::IntegerType: return as(std::integral_constant<Scope, Scope::IntegerType>{});
    case Scope::MemoryBlobType: return as(std::integral_constant<Scope, Scope::MemoryBlobType>{});
    case Scope::FileBlobType: return as(std::integral_constant<Scope, Scope::FileBlobType>{});
    case Scope::TimeBlockType: return as(std::integral_constant<Scope, Scope::TimeBlockType>{});
    case Scope::FloatType: return as(std::integral_constant<Scope, Scope::FloatType>{});
    case Scope::CurrencyType: return as(std::integral_constant<Scope, Scope::CurrencyType>{});
    default: return;
  }
}

/// The server's type of that name, or a new one of the owner of `acl`, NoACL standing for the effective user.
/// Raises InvalidServer, and WrongDataType when the name is taken by a type of another scope.
CZulType TypeByName(const CZulString& name, Scope scope, const CZulServer& server, const CZulType& parent,
                    const CZulACL& acl);

/// The server's own type of that predefined keyword; raises InvalidServer and InvalidPredefinedKeyword.
CZulType TypeOfPredefined(const CZulServer& server, Predefined id);

/// The attribute of the type at `index`, which all attributes of that type share in this process.
CZulKeyword InternAttribute(TypeIndex index);

/// For the library: how many keywords this process holds interned, and a sweep that frees those that only the table
/// still holds. The table sweeps itself whenever it has doubled since the last time.
size_t InternedKeywordCount();
void SweepInternedKeywords();
/// Lets go of every interned keyword, as a process does when it stops using the library.
void ReleaseInternedKeywords();

}  // namespace zul
