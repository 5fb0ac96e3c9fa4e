/*
 * Implements the typed keyword handles: one template, instantiated once per kind near the end, and
 * a time block handle that also takes a range. A value goes in through ToFamily, which gives it
 * its family's form, and MakeKeyword, which joins it to a kind and a type index; ValueOf and
 * FromFamily bring it out again. Constructors that take a value settle the type first and only
 * then rebind the handle. Equals, Compare and the interned operator< ask the base class whether
 * two keywords match before they read the other's value as this kind, so that check must stay in
 * front.
 */
#include <compare>

#include <zul/foundation/CZulException.h>
#include <zul/objects/CZulFileBlob.h>
#include <zul/servers/CZulServer.h>
#include <zul/types/Keywords.h>

#include "types/CZulTypeTable.h"
#include "types/KeywordKinds.h"

using namespace zul;

namespace {

// A handle's value and its family's form of it.

template <Scope kKind, class Value>
FamilyValue<kKind> ToFamily(const Value& value) {
  // A plain value of this family is only the event, so the range starts as NoRange. Assignment
  // puts the old range back afterwards.
  if constexpr (std::is_same_v<FamilyValue<kKind>, TimeBlock>) {
    return TimeBlock{value, CZulDateTimeRange::NoRange};
  } else {
    return FamilyValue<kKind>(value);
  }
}

template <class Value, class Family>
Value FromFamily(const Family& value) {
  if constexpr (std::is_same_v<Family, TimeBlock>) {
    return value.event;
  } else if constexpr (std::is_same_v<Value, bool>) {
    // The family form of a bool is a number, and any number but 0 reads as true: a stored 2 gives
    // true.
    return value != 0;
  } else {
    return Value(value);
  }
}

/// Accepts NoType, which leaves a keyword without a type.
void RequireKind(Scope kind, const CZulType& type) {
  if (!type.IsNull() && !Accepts(kind, type.GetScope())) ThrowWrongDataType();
}

/// The order of two values of the kind; NoDate comes first.
template <Scope kKind, class Family>
std::partial_ordering Order(const Family& a, const Family& b) {
  if constexpr (kKind == Scope::DateType || kKind == Scope::TimeType) {
    // Nulls are settled before GetDate or GetTime is asked. The operands are swapped on purpose:
    // with only a null this is false <=> true, which is less, and two nulls are equal.
    if (a.IsNull() || b.IsNull()) return b.IsNull() <=> a.IsNull();
    if constexpr (kKind == Scope::DateType) return a.GetDate() <=> b.GetDate();
    if constexpr (kKind == Scope::TimeType) return a.GetTime() <=> b.GetTime();
  } else if constexpr (std::is_same_v<Family, CZulString>) {
    // Compare gives a number whose sign is the order, and comparing that with 0 turns it into an
    // ordering.
    return CZulString::Compare(a, b) <=> 0;
  } else {
    // For doubles a NaN makes this unordered, which is why the function returns a partial
    // ordering. Each of <, <=, > and >= against 0 is then false.
    return a <=> b;
  }
}

}  // namespace

template <Scope kKind, class Value, class Base>
CZulKeywordT<kKind, Value, Base>::CZulKeywordT() : Base(CZulKeyword(new CZulKindKeywordRep<kKind>)) {}

template <Scope kKind, class Value, class Base>
CZulKeywordT<kKind, Value, Base>::CZulKeywordT(const CZulKeyword& other) : Base(other) {}

template <Scope kKind, class Value, class Base>
CZulKeywordT<kKind, Value, Base>::CZulKeywordT(const CZulKeywordT& other) : Base(other) {}

template <Scope kKind, class Value, class Base>
CZulKeywordT<kKind, Value, Base>::CZulKeywordT(const CZulString& name, const Value& value, const CZulServer& server,
                                               const CZulType& parent, const CZulACL& acl)
    : Base(CZulKeyword::NoKeyword) {
  // The type has to be found before the keyword can be made, so the handle starts as NoKeyword and
  // is rebound in the body. The keyword gets the type's index in the type table, not the type
  // itself.
  const CZulType type = TypeByName(name, kKind, server, parent, acl);
  this->Rebind(MakeKeyword(kKind, CZulTypeTable::ReserveIndex(type), ToFamily<kKind>(value)));
}

// Delegates to the constructor below, so a predefined type also passes through RequireKind and is
// refused if its kind does not fit the handle.
template <Scope kKind, class Value, class Base>
CZulKeywordT<kKind, Value, Base>::CZulKeywordT(Predefined id, const Value& value, const CZulServer& server)
    : CZulKeywordT(TypeOfPredefined(server, id), value) {}

template <Scope kKind, class Value, class Base>
CZulKeywordT<kKind, Value, Base>::CZulKeywordT(const CZulType& type, const Value& value)
    : Base(CZulKeyword::NoKeyword) {
  // Checked before an index is reserved, so a refused type takes no place in the table through
  // this call.
  RequireKind(kKind, type);
  this->Rebind(MakeKeyword(kKind, CZulTypeTable::ReserveIndex(type), ToFamily<kKind>(value)));
}

template <Scope kKind, class Value, class Base>
CZulKeywordT<kKind, Value, Base>::~CZulKeywordT() = default;

template <Scope kKind, class Value, class Base>
CZulKeywordT<kKind, Value, Base>& CZulKeywordT<kKind, Value, Base>::operator=(const CZulKeyword& other) {
  this->Rebind(other);
  return *this;
}

template <Scope kKind, class Value, class Base>
CZulKeywordT<kKind, Value, Base>& CZulKeywordT<kKind, Value, Base>::operator=(const CZulKeywordT& other) {
  this->Rebind(other);
  return *this;
}

// Gives the keyword a new value but keeps its kind and type index. Strings and interned kinds are
// rebound to a new keyword; the other families change the value in a rep obtained through
// OwnRepAs.
template <Scope kKind, class Value, class Base>
CZulKeywordT<kKind, Value, Base>& CZulKeywordT<kKind, Value, Base>::operator=(const Value& value) {
  using Family = FamilyValue<kKind>;
  const CZulKeywordRep& rep = this->Rep();
  const Family& current = ValueOf<kKind>(rep);
  Family next = ToFamily<kKind>(value);
  // The assigned value carries no range, so without this line setting a new event would wipe the
  // block's time range.
  if constexpr (std::is_same_v<Family, TimeBlock>) next.range = current.range;
  if constexpr (std::is_same_v<Family, CZulString> || IsInternedKind(kKind)) {
    // A new value makes a new keyword, which is not stored yet.
    if constexpr (IsInternedKind(kKind)) {
      // Assigning an equal value keeps the present keyword. Booleans are compared by truth, not by
      // number: with 5 stored, assigning true gives 1, both are nonzero, and nothing changes.
      if (rep.GetKind() == Scope::BooleanType ? (next != 0) == (current != 0) : next == current) return *this;
    }
    // The kind comes from the rep, not from kKind, because a handle may hold a keyword of a
    // derived kind. A URL keyword assigned through its string base must remain a URL.
    this->Rebind(MakeKeyword(rep.GetKind(), rep.GetIndex(), next));
  } else {
    this->template OwnRepAs<CZulValueKeywordRep<Family>>()->SetValueInPlace(next);
  }
  return *this;
}

template <Scope kKind, class Value, class Base>
Value CZulKeywordT<kKind, Value, Base>::GetValue() const {
  return FromFamily<Value>(ValueOf<kKind>(this->Rep()));
}

template <Scope kKind, class Value, class Base>
CZulKeywordT<kKind, Value, Base>::operator Value() const {
  return GetValue();
}

// Two null keywords are equal and a null one never equals another. Keywords that the base class
// does not match raise WrongDataType instead of giving false, so callers cannot use this to probe
// for a kind.
template <Scope kKind, class Value, class Base>
bool CZulKeywordT<kKind, Value, Base>::Equals(const CZulKeyword& other) const {
  if (this->IsNull() || other.IsNull()) return this->IsNull() && other.IsNull();
  if (!CZulKeyword::Equals(other)) ThrowWrongDataType();
  const auto& mine = ValueOf<kKind>(this->Rep());
  const auto& theirs = ValueOf<kKind>(other.Rep());
  if constexpr (kKind == Scope::DateType || kKind == Scope::TimeType || kKind == Scope::CurrencyType) {
    // Order looks only at the part that the kind stands for: two date keywords for the same day
    // are equal even if one value says 09:00 and the other 17:00.
    return Order<kKind>(mine, theirs) == 0;
  } else if constexpr (std::is_same_v<FamilyValue<kKind>, TimeBlock>) {
    // Only the events count; blocks with the same event and different ranges are equal.
    return mine.event == theirs.event;
  } else if constexpr (std::is_same_v<FamilyValue<kKind>, double>) {
    // Written with < and > instead of ==, so a NaN, which is neither below nor above anything,
    // compares equal to every number.
    return !(mine < theirs) && !(mine > theirs);
  } else if constexpr (IsBlobKind(kKind) || kKind == Scope::DateTimeType) {
    return this->IsValueEqual(other);
  } else {
    return mine == theirs;
  }
}

template <Scope kKind, class Value, class Base>
bool CZulKeywordT<kKind, Value, Base>::operator<(const CZulKeyword& other) const {
  if constexpr (IsInternedKind(kKind)) {
    // Nulls and keywords that do not match fall back to the base order instead of raising, so
    // mixed keywords can still be ordered.
    if (this->IsNull() || other.IsNull() || !CZulKeyword::Equals(other)) return CZulKeyword::operator<(other);
    const int32_t mine = ValueOf<kKind>(this->Rep());
    const int32_t theirs = ValueOf<kKind>(other.Rep());
    if (mine != theirs) return mine < theirs;
    // The sequence breaks ties: value 3 with sequence 1 comes before value 3 with sequence 2,
    // although Equals calls the two equal.
    return this->GetSequence() < other.GetSequence();
  } else if constexpr (IsOrderedKind(kKind)) {
    // Unlike the interned branch, this one raises WrongDataType for a null or a keyword that does
    // not match.
    return Compare(other) < 0;
  } else {
    return CZulKeyword::operator<(other);
  }
}

template <Scope kKind, class Value, class Base>
bool CZulKeywordT<kKind, Value, Base>::operator<=(const CZulKeyword& other) const requires(zul::IsOrderedKind(kKind)) {
  return Compare(other) <= 0;
}

template <Scope kKind, class Value, class Base>
bool CZulKeywordT<kKind, Value, Base>::operator>(const CZulKeyword& other) const requires(zul::IsOrderedKind(kKind)) {
  return Compare(other) > 0;
}

template <Scope kKind, class Value, class Base>
bool CZulKeywordT<kKind, Value, Base>::operator>=(const CZulKeyword& other) const requires(zul::IsOrderedKind(kKind)) {
  return Compare(other) >= 0;
}

template <Scope kKind, class Value, class Base>
void CZulKeywordT<kKind, Value, Base>::Fetch() const
    requires(kKind == zul::Scope::MemoryBlobType || kKind == zul::Scope::FileBlobType) {
  // Repeats the constraint, because clang 14 compiles this body for every kind in the instantiations below.
  if constexpr (kKind == zul::Scope::MemoryBlobType || kKind == zul::Scope::FileBlobType) GetValue().Fetch();
}

template <Scope kKind, class Value, class Base>
CZulString CZulKeywordT<kKind, Value, Base>::GetFilename() const requires(kKind == zul::Scope::FileBlobType) {
  if constexpr (kKind == zul::Scope::FileBlobType) {
    return CZulFileBlob(GetValue()).GetFileName();
  } else {
    // Needed only so that the body compiles for the other kinds; the constraint keeps callers from
    // reaching it.
    return {};
  }
}

template <Scope kKind, class Value, class Base>
std::partial_ordering CZulKeywordT<kKind, Value, Base>::Compare(const CZulKeyword& other) const {
  // There is no order to report for a null, so this raises even when both sides are null, where
  // Equals would return true.
  if (this->IsNull() || other.IsNull() || !CZulKeyword::Equals(other)) ThrowWrongDataType();
  if constexpr (IsOrderedKind(kKind)) {
    return Order<kKind>(ValueOf<kKind>(this->Rep()), ValueOf<kKind>(other.Rep()));
  } else {
    ThrowWrongDataType();
  }
}

// The member bodies live in this file, so a kind that is used elsewhere needs its line here or it
// will not link.
template class CZulKeywordT<Scope::StringType, CZulString>;
// These three derive from the string handle, so each can be passed where a string keyword is
// expected. The date and time handles below do the same with the date-time handle.
template class CZulKeywordT<Scope::URLType, CZulString, CZulStringKeyword>;
template class CZulKeywordT<Scope::EMailType, CZulString, CZulStringKeyword>;
template class CZulKeywordT<Scope::PhoneType, CZulString, CZulStringKeyword>;
template class CZulKeywordT<Scope::OIDType, CZulOID>;
template class CZulKeywordT<Scope::DateTimeType, CZulDateTime>;
template class CZulKeywordT<Scope::DateType, CZulDateTime, CZulDateTimeKeyword>;
template class CZulKeywordT<Scope::TimeType, CZulDateTime, CZulDateTimeKeyword>;
template class CZulKeywordT<Scope::DateTimeRangeType, CZulDateTimeRange>;
template class CZulKeywordT<Scope::IntegerType, int>;
template class CZulKeywordT<Scope::BooleanType, bool>;
template class CZulKeywordT<Scope::MemoryBlobType, CZulOID>;
template class CZulKeywordT<Scope::FileBlobType, CZulOID>;
template class CZulKeywordT<Scope::TimeBlockType, CZulOID>;
template class CZulKeywordT<Scope::FloatType, double>;
template class CZulKeywordT<Scope::CurrencyType, CZulCurrency>;

// Builds the TimeBlock directly, because going through ToFamily would replace the range with
// NoRange.
CZulTimeBlockKeyword::CZulTimeBlockKeyword(const CZulType& type, const CZulOID& event, const CZulDateTimeRange& range)
    : CZulKeywordT(CZulKeyword::NoKeyword) {
  RequireKind(Scope::TimeBlockType, type);
  Rebind(MakeKeyword(Scope::TimeBlockType, CZulTypeTable::ReserveIndex(type), TimeBlock{event, range}));
}

CZulOID CZulTimeBlockKeyword::GetEvent() const { return GetValue(); }

// Reads the stored block itself, since GetValue hands out only the event.
CZulDateTimeRange CZulTimeBlockKeyword::GetTimeBlock() const { return ValueOf<Scope::TimeBlockType>(Rep()).range; }
