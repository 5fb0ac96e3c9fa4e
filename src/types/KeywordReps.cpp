/*
 * Implements the keyword representations: how each kind compares, hashes, sorts, dumps and travels
 * on a stream, and how keywords are made. CZulKindKeywordRep is one template for all kinds, and
 * hands whatever depends on the value to overloads chosen by the value's type. MakeKeyword turns a
 * kind known at run time into the matching instantiation. Integers, booleans and attributes then
 * pass through one process-wide table guarded by a mutex, so their representations are shared and
 * a change has to yield another keyword instead of altering the one at hand.
 */
#include <charconv>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <tuple>

#include <zul/foundation/CZulDump.h>
#include <zul/foundation/CZulException.h>
#include <zul/objects/CZulFileBlob.h>
#include <zul/types/CZulAttribute.h>

#include "foundation/Wire.h"
#include "types/CZulTypeTable.h"
#include "types/KeywordKinds.h"
#include "values/OIDWire.h"

using namespace zul;

namespace zul {

void ThrowWrongDataType(std::source_location where) { throw CZulException(Error::WrongDataType, where); }

bool SameBlob(Scope kind, const CZulOID& a, const CZulOID& b) {
  // The blob handles below are built only from identifiers that are not null and have a blob
  // scope; anything else is compared as a plain identifier.
  if (a.IsNull() || b.IsNull() || !IsBlobScope(a.GetScope()) || !IsBlobScope(b.GetScope())) return a == b;
  // The file blobs' own equality needs a file blob on both sides. If either side is another sort
  // of blob, the general blob comparison decides.
  if (kind == Scope::FileBlobType && a.GetScope() == Scope::FileBlob && b.GetScope() == Scope::FileBlob) {
    return CZulFileBlob(a) == CZulFileBlob(b);
  }
  return CZulBlob(a) == CZulBlob(b);
}

namespace {

// What differs between the families, one overload each.

template <class Value>
Value EmptyValue() {
  // Dates and ranges have constants of their own for "no value". The default constructor starts
  // from this value, which ReceiveFrom then overwrites.
  if constexpr (std::is_same_v<Value, CZulDateTime>) {
    return CZulDateTime::NoDate;
  } else if constexpr (std::is_same_v<Value, CZulDateTimeRange>) {
    return CZulDateTimeRange::NoRange;
  } else {
    return Value{};
  }
}

CZulString SortString(Scope /*kind*/, const CZulString& text) { return text; }
CZulString SortString(Scope /*kind*/, const CZulOID& oid) { return oid.GetDecoratedName(); }
CZulString SortString(Scope kind, const CZulDateTime& time) {
  if (kind == Scope::DateType) return time.GetDateSortString();
  if (kind == Scope::TimeType) return time.GetTimeSortString();
  return time.GetDateTimeSortString();
}
CZulString SortString(Scope /*kind*/, const CZulDateTimeRange& range) { return range.GetDateTimeRangeSortString(); }
CZulString SortString(Scope kind, int32_t number) {
  if (kind == Scope::BooleanType) return number != 0 ? "t" : "f";
  char text[16];
  // A sign and twelve digits, so that all numbers have the same length: 42 gives "+000000000042".
  // That is 13 characters and the terminator, which fit the 16 bytes.
  std::snprintf(text, sizeof text, "%+.12d", number);
  return text;
}
// Time blocks, floats and currencies have no sort key, so their sort strings are all equal and
// cannot order them.
CZulString SortString(Scope /*kind*/, const TimeBlock& /*block*/) { return {}; }
CZulString SortString(Scope /*kind*/, double /*number*/) { return {}; }
CZulString SortString(Scope /*kind*/, const CZulCurrency& /*money*/) { return {}; }

bool Same(const CZulString& a, const CZulString& b) { return a == b; }
bool Same(const CZulOID& a, const CZulOID& b) { return a == b; }
/// The fields as they stand, local flag and all: a local time and the same instant in GMT are two values, as their sort
/// strings are.
bool Same(const CZulDateTime& a, const CZulDateTime& b) {
  if (a.IsNull() || b.IsNull()) return a.IsNull() && b.IsNull();
  const CivilTime mine = a.Value();
  const CivilTime theirs = b.Value();
  return std::tie(mine.year, mine.month, mine.seconds, mine.local) ==
         std::tie(theirs.year, theirs.month, theirs.seconds, theirs.local);
}
bool Same(const CZulDateTimeRange& a, const CZulDateTimeRange& b) { return a == b; }
bool Same(int32_t a, int32_t b) { return a == b; }
bool Same(const TimeBlock& a, const TimeBlock& b) { return a.event == b.event; }
bool Same(double a, double b) { return !(a < b) && !(a > b); }
/// By the text: "1.0" and "1.00" are the same amount but not the same value.
bool Same(const CZulCurrency& a, const CZulCurrency& b) { return CZulString::Compare(a, b) == 0; }

// Values that Same calls equal have to get the same hash, so each overload here uses no more than
// its Same compares. A change to one of the two needs a look at the other.
size_t Hash(const CZulString& text) { return std::hash<CZulString>{}(text); }
size_t Hash(const CZulOID& oid) { return std::hash<OIDKey>{}(oid.IsNull() ? OIDKey{} : oid.GetKey()); }
size_t Hash(const CZulDateTime& time) { return time.IsNull() ? 0 : Hash(time.GetDateTimeSortString()); }
// Ranges with one start and different ends share a hash, and Same is left to tell them apart.
size_t Hash(const CZulDateTimeRange& range) { return Hash(range.GetStart()); }
size_t Hash(int32_t number) { return std::hash<int32_t>{}(number); }
// The range is left out because Same ignores it; hashing it would give two equal blocks different
// hashes.
size_t Hash(const TimeBlock& block) { return Hash(block.event); }
// 0.0 and -0.0 are equal to Same, so both are given the hash 0.
size_t Hash(double number) { return number == 0 ? 0 : std::hash<double>{}(number); }
// The cast selects the overload for text. Without it the call would choose this same function and
// never end.
size_t Hash(const CZulCurrency& money) { return Hash(static_cast<const CZulString&>(money)); }

/// The bytes that the value takes beyond the representation.
int ExtraSize(const CZulHandle& handle) { return handle.get_size(); }
int ExtraSize(const TimeBlock& block) { return block.event.get_size(); }
int ExtraSize(int32_t /*number*/) { return 0; }
int ExtraSize(double /*number*/) { return 0; }

void DumpValue(CZulDump& dump, const CZulString& text) { dump << "\"" << text.View() << "\""; }
void DumpValue(CZulDump& dump, const CZulOID& oid) { dump << oid; }
void DumpValue(CZulDump& dump, const CZulDateTime& time) { dump << time; }
void DumpValue(CZulDump& dump, const CZulDateTimeRange& range) { dump << range; }
void DumpValue(CZulDump& dump, int32_t number) { dump << number; }
void DumpValue(CZulDump& dump, const TimeBlock& block) { dump << block.event; }
void DumpValue(CZulDump& dump, double number) { dump << number; }
void DumpValue(CZulDump& dump, const CZulCurrency& money) { dump << money.View(); }

// Stream payloads. Identifiers and events travel as references, blobs whole; a reader takes only the identifier of a
// blob too, so that receiving a value changes nothing shared.

/// Seventeen significant digits, which give every double back exactly.
constexpr int kFloatDigits = 16;

void WriteValue(WireWriter& wire, Scope kind, int32_t number) {
  // A boolean travels as a bool and not as a 32-bit number, and ReadValue has to branch in the
  // same way or the rest of the stream is misread.
  if (kind == Scope::BooleanType) return wire(number != 0);
  wire(number);
}
void ReadValue(WireReader& wire, Scope kind, int32_t& number) {
  if (kind != Scope::BooleanType) return wire(number);
  bool value = false;
  wire(value);
  number = value ? 1 : 0;
}

void WriteValue(WireWriter& wire, Scope /*kind*/, double number) {
  char text[64];
  // The scientific form has one digit before the point and kFloatDigits after it, 1 + 16 = 17, so
  // 0.5 is sent as "5.0000000000000000e-01". to_chars writes no terminator, hence the byte kept
  // back for it.
  const auto end = std::to_chars(text, text + sizeof text - 1, number, std::chars_format::scientific, kFloatDigits);
  *end.ptr = '\0';
  wire(static_cast<const char*>(text));
}
void ReadValue(WireReader& wire, Scope /*kind*/, double& number) {
  char text[256] = {};
  wire.stream >> std::span<char>(text);
  const std::string_view view(text);
  // from_chars leaves the number untouched when it fails, so without the assignment the old value
  // would survive a text that is malformed or out of range.
  if (std::from_chars(view.data(), view.data() + view.size(), number).ec != std::errc{}) number = 0;
}

bool TravelsWhole(Scope kind) { return kind == Scope::MemoryBlobType || kind == Scope::FileBlobType; }

void WriteValue(WireWriter& wire, Scope kind, const CZulOID& oid) {
  // The wrapper serves reading too and so takes an identifier that is not const, which is why the
  // cast is needed for writing.
  if (TravelsWhole(kind)) return wire(InFullAsReference(const_cast<CZulOID&>(oid)));
  wire(CZulOIDReferenceT<CZulOID>(oid));
}
void ReadValue(WireReader& wire, Scope kind, CZulOID& oid) {
  if (TravelsWhole(kind)) return wire(InFullAsReference(oid));
  CZulOIDReferenceT<CZulOID> reference;
  wire(reference);
  oid.Rebind(reference);
}

void WriteValue(WireWriter& wire, Scope kind, const TimeBlock& block) {
  // The kind passed on is TimeBlockType, for which TravelsWhole is false, so the event goes as a
  // reference. The range follows it, and the reader keeps that order.
  WriteValue(wire, kind, block.event);
  wire(block.range);
}
void ReadValue(WireReader& wire, Scope kind, TimeBlock& block) {
  ReadValue(wire, kind, block.event);
  wire(block.range);
}

// The fallback for strings, dates, ranges and currencies. For the other value types the plain
// overloads above are exact matches and win over a template.
template <class Value>
void WriteValue(WireWriter& wire, Scope /*kind*/, const Value& value) {
  wire(value);
}
template <class Value>
void ReadValue(WireReader& wire, Scope /*kind*/, Value& value) {
  wire(value);
}

// Integers, booleans and attributes are interned: within a process, equal ones share one representation.

struct InternKey {
  // The kind is part of the key, so the integer 1 and the boolean true stay apart even on the same
  // type index. Two sequences of one value are separate entries as well.
  Scope kind;
  TypeIndex index;
  int32_t value;
  int32_t sequence;

  auto operator<=>(const InternKey&) const = default;
};

class InternTable {
 public:
  // Takes over the new representation and answers the one to use in its place. If an equal one is
  // already present, the new one is given up when the local handle goes; that handle is declared
  // before the lock, so this happens after the mutex is released.
  CZulKeyword Intern(CZulKeywordRep* fresh, int32_t value) {
    const CZulKeyword keyword(fresh);
    const InternKey key{fresh->GetKind(), fresh->GetIndex(), value, fresh->GetSequence()};
    const std::scoped_lock lock(m_Mutex);
    const auto [entry, added] = m_Entries.try_emplace(key, keyword);
    // The local handle also counts as a reference, so the entry just added has at least two and
    // survives the sweep; otherwise the entry returned below would be gone. With m_LastLive at 512
    // the first sweep comes at 1024 entries. If 900 survive, the next comes at 1800; if 100
    // survive, the floor of 512 puts it at 1024 again.
    if (added && m_Entries.size() >= 2 * m_LastLive) Sweep();
    // DeleteType takes the type from an entry's keywords; an undeleted type gets a new entry.
    if (!added && entry->second.Rep().GetIndex() != key.index) entry->second.Rebind(keyword);
    return entry->second;
  }

  size_t size() {
    const std::scoped_lock lock(m_Mutex);
    return m_Entries.size();
  }

  void SweepNow() {
    const std::scoped_lock lock(m_Mutex);
    Sweep();
  }

  void Clear() {
    const std::scoped_lock lock(m_Mutex);
    // Keywords still held elsewhere live on, but they are no longer found here: an equal one made
    // later gets a representation of its own.
    m_Entries.clear();
  }

 private:
  /// A representation that only the table holds cannot be reached by anybody else, so it cannot gain a reference.
  void Sweep() {
    std::erase_if(m_Entries, [](const auto& entry) { return entry.second.Rep().ReferenceCount() == 1; });
    m_LastLive = std::max<size_t>(m_Entries.size(), kFirstSweep);
  }

  static constexpr size_t kFirstSweep = 512;

  std::mutex m_Mutex;
  std::map<InternKey, CZulKeyword> m_Entries;
  size_t m_LastLive = kFirstSweep;
};

InternTable& Interned() {
  static InternTable* table = new InternTable;  // outlives the static keywords of other files
  return *table;
}

}  // namespace

size_t InternedKeywordCount() { return Interned().size(); }
void SweepInternedKeywords() { Interned().SweepNow(); }
void ReleaseInternedKeywords() { Interned().Clear(); }

template <Scope kKind>
CZulKeyword MakeKindKeyword(TypeIndex index, const FamilyValue<kKind>& value, int sequence) {
  auto* rep = new CZulKindKeywordRep<kKind>(index, value, sequence);
  if constexpr (IsInternedKind(kKind)) {
    // The key uses the value as the representation stores it, not the argument. A boolean made
    // from 5 is stored as 1 and must meet the entry for 1.
    return Interned().Intern(rep, rep->GetValue());
  } else {
    return CZulKeyword(rep);
  }
}

template <class Value>
CZulKeyword MakeKeyword(Scope kind, TypeIndex index, const Value& value, int sequence) {
  CZulKeyword result;
  const auto make = [&]<Scope kKind>(std::integral_constant<Scope, kKind>) {
    // Each row of kKeywordKinds is tried, but only rows whose family holds exactly this Value are
    // compiled. An integer kind given a double therefore matches no row and the result stays Null.
    if constexpr (std::is_same_v<FamilyValue<kKind>, Value>) {
      if (kind == kKind) result.Rebind(MakeKindKeyword<kKind>(index, value, sequence));
    }
  };
  [&]<size_t... kRow>(std::index_sequence<kRow...>) {
    (make(std::integral_constant<Scope, kKeywordKinds[kRow].kind>{}), ...);
  }
  (std::make_index_sequence<std::size(kKeywordKinds)>{});
  return result;
}

// The template's body is visible only here, so callers elsewhere can link only to these. A family
// with a new value type needs its own line.
template CZulKeyword MakeKeyword(Scope, TypeIndex, const CZulString&, int);
template CZulKeyword MakeKeyword(Scope, TypeIndex, const CZulOID&, int);
template CZulKeyword MakeKeyword(Scope, TypeIndex, const CZulDateTime&, int);
template CZulKeyword MakeKeyword(Scope, TypeIndex, const CZulDateTimeRange&, int);
template CZulKeyword MakeKeyword(Scope, TypeIndex, const int32_t&, int);
template CZulKeyword MakeKeyword(Scope, TypeIndex, const TimeBlock&, int);
template CZulKeyword MakeKeyword(Scope, TypeIndex, const double&, int);
template CZulKeyword MakeKeyword(Scope, TypeIndex, const CZulCurrency&, int);

/// The attribute of the type at `index`, shared by all attributes of that type in this process.
CZulKeyword InternAttribute(TypeIndex index) { return Interned().Intern(new CZulAttributeRep(index), 0); }

}  // namespace zul

// The representations that every keyword shares.

CZulKeyword CZulKeywordRep::SetSequence(int /*sequence*/) { return CZulKeyword(this); }

// A keyword without a value equals nothing by value, not even itself.
bool CZulKeywordRep::IsValueEqual(const CZulKeywordRep& /*other*/) const { return false; }

CZulKeyword CZulKeywordRep::SetType(const CZulType& type) {
  // The type changes in this very object, so every handle on it sees the new type. Interned
  // keywords override this for that reason.
  m_Index = ReserveIndex(type);
  return CZulKeyword(this);
}

int CZulKeywordRep::get_size() const {
  const int size = CZulSharedHeap::get_size(this);
  // When the heap reports no size, sizeof gives that of this base class, without what derived
  // classes add.
  return size > 0 ? size : static_cast<int>(sizeof(*this));
}

void CZulKeywordRep::Dump(CZulDump& dump) const {
  const BriefScope scope(dump, "CZulKeyword: ");
  DumpType(dump);
}

CZulType CZulKeywordRep::TypeOf(TypeIndex index) { return CZulTypeTable::FindByIndex(index); }

TypeIndex CZulKeywordRep::ReserveIndex(const CZulType& type) { return CZulTypeTable::ReserveIndex(type); }

void CZulKeywordRep::DumpType(CZulDump& dump) const { dump << CZulOIDReferenceT<CZulType>(TypeOf(m_Index)); }

CZulKeyword CZulMultivaluedKeywordRep::SetSequence(int sequence) {
  if (sequence == m_Sequence) return CZulKeyword(this);
  // Other handles may share this representation, so the new sequence goes into a copy.
  auto* clone = static_cast<CZulMultivaluedKeywordRep*>(Clone());
  clone->m_Sequence = sequence;
  return CZulKeyword(clone);
}

void CZulMultivaluedKeywordRep::Dump(CZulDump& dump) const {
  const BriefScope scope(dump, "CZulMultivaluedKeywordRep: ");
  DumpType(dump);
  dump << " " << m_Sequence;
}

// Attributes of a type share one representation, so another attribute is answered and this one
// keeps its type.
CZulKeyword CZulAttributeRep::SetType(const CZulType& type) { return CZulAttribute(type); }

void CZulAttributeRep::Dump(CZulDump& dump) const {
  const BriefScope scope(dump, "CZulAttribute: ");
  DumpType(dump);
}

// The kinds.

template <Scope kKind>
CZulKindKeywordRep<kKind>::CZulKindKeywordRep() : CZulKindKeywordRep(0, EmptyValue<Value>()) {}

template <Scope kKind>
CZulKindKeywordRep<kKind>::CZulKindKeywordRep(TypeIndex index, const Value& value, int sequence)
    : CZulKindKeywordRep::CZulRepT(index, value) {
  // Any nonzero number becomes 1, so that all true values compare, hash and intern alike.
  if constexpr (kKind == Scope::BooleanType) this->m_Value = value != 0 ? 1 : 0;
  this->m_Sequence = IsMultivalued() ? sequence : 0;
}

template <Scope kKind>
CZulKeyword CZulKindKeywordRep<kKind>::SetSequence(int sequence) {
  if (!IsMultivalued() || sequence == this->m_Sequence) return CZulKeyword(this);
  if constexpr (IsInternedKind(kKind)) {
    // A changed copy would stand outside the table and break the sharing, so the table supplies
    // the keyword for the new sequence.
    return MakeKindKeyword<kKind>(this->GetIndex(), this->m_Value, sequence);
  } else {
    auto* clone = new CZulKindKeywordRep(*this);
    clone->m_Sequence = sequence;
    return CZulKeyword(clone);
  }
}

template <Scope kKind>
CZulString CZulKindKeywordRep<kKind>::GetSortString() const {
  return SortString(kKind, this->m_Value);
}

template <Scope kKind>
bool CZulKindKeywordRep<kKind>::IsValueEqual(const CZulKeywordRep& other) const {
  // Kinds of one family hold the same Value type, and that makes the cast below valid. It also
  // lets a URL equal a plain string of the same text.
  if (FamilyOf(other.GetKind()) != FamilyOf(kKind) || !IsValueKind(other.GetKind())) return false;
  const Value& theirs = static_cast<const CZulValueKeywordRep<Value>&>(other).GetValue();
  if constexpr (IsBlobKind(kKind)) {
    return SameBlob(kKind, this->m_Value, theirs);
  } else {
    return Same(this->m_Value, theirs);
  }
}

template <Scope kKind>
size_t CZulKindKeywordRep<kKind>::ValueHash() const {
  // Blobs of other identifiers are equal when their contents are, which a hash of the identifier cannot tell.
  if constexpr (IsBlobKind(kKind)) {
    return 0;
  } else {
    return Hash(this->m_Value);
  }
}

template <Scope kKind>
CZulKeyword CZulKindKeywordRep<kKind>::SetType(const CZulType& type) {
  if constexpr (IsInternedKind(kKind)) {
    // A null type is accepted, which takes the type away. An integer keyword may take a boolean
    // type, since integers head the family, but a boolean keyword may not take an integer type.
    if (!type.IsNull() && !Accepts(kKind, type.GetScope())) ThrowWrongDataType();
    // The kind and the value are kept, but the sequence goes back to -1, or to 0 for a boolean.
    return MakeKindKeyword<kKind>(CZulKeywordRep::ReserveIndex(type), this->m_Value, -1);
  } else {
    return CZulKeywordRep::SetType(type);
  }
}

template <Scope kKind>
int CZulKindKeywordRep<kKind>::get_size() const {
  return CZulKeywordRep::get_size() + ExtraSize(this->m_Value);
}

template <Scope kKind>
void CZulKindKeywordRep<kKind>::Dump(CZulDump& dump) const {
  const BriefScope scope(dump, DescribeKind(kKind).label);
  this->DumpType(dump);
  dump << " = ";
  DumpValue(dump, this->m_Value);
  if constexpr (kKind == Scope::FileBlobType) dump << zul::endl;
}

namespace {

template <Scope kKind>
CZulClassInfo BufferEntry() {
  return {DescribeKind(kKind).bufferName, []() -> CZulStreamable* { return new CZulKindKeywordRep<kKind>; }};
}

}  // namespace

// Only the text kinds define this member. SendTo names it inside the branch for kTravelsAsBuffer,
// which is dropped for the other kinds, so they need no definition.
template <>
const CZulClassInfo CZulStringKeywordRep::kBufferClassInfo = BufferEntry<Scope::StringType>();
template <>
const CZulClassInfo CZulURLKeywordRep::kBufferClassInfo = BufferEntry<Scope::URLType>();
template <>
const CZulClassInfo CZulEMailKeywordRep::kBufferClassInfo = BufferEntry<Scope::EMailType>();
template <>
const CZulClassInfo CZulPhoneKeywordRep::kBufferClassInfo = BufferEntry<Scope::PhoneType>();

template <Scope kKind>
void CZulKindKeywordRep<kKind>::SendTo(CZulStream& stream) const {
  if constexpr (kTravelsAsBuffer) {
    // What the base writes, under the buffer's name.
    stream << &kBufferClassInfo;
    WireWriter type{stream};
    // The call is qualified so that only the base's fields are written, as the value follows
    // separately below. Fields also serves reading and is not const, hence the cast.
    const_cast<CZulKindKeywordRep&>(*this).CZulKeywordRep::Fields(type);
  } else {
    CZulKeywordRep::SendTo(stream);
  }
  WireWriter wire{stream};
  // Booleans have no sequence on the wire. ReceiveFrom applies the same test, and both put the
  // sequence before the value.
  if (IsMultivalued()) wire(this->m_Sequence);
  WriteValue(wire, kKind, this->m_Value);
}

template <Scope kKind>
void CZulKindKeywordRep<kKind>::ReceiveFrom(CZulStream& stream) {
  CZulKeywordRep::ReceiveFrom(stream);
  WireReader wire{stream};
  if (IsMultivalued()) wire(this->m_Sequence);
  ReadValue(wire, kKind, this->m_Value);
  // A type of the wrong scope would let a value be read as another kind's.
  const CZulType type = CZulKeywordRep::TypeOf(this->GetIndex());
  // The check needs the type index that the base has read, and it comes after the value, so the
  // whole keyword has been consumed when it throws. A null type passes.
  if (!type.IsNull() && !Accepts(kKind, type.GetScope())) throw CZulException(Error::StreamRead);
}

// The members are defined in this file alone, so each row of kKeywordKinds needs its line here. A
// new kind takes a row there and a line here.
template class CZulKindKeywordRep<Scope::StringType>;
template class CZulKindKeywordRep<Scope::URLType>;
template class CZulKindKeywordRep<Scope::EMailType>;
template class CZulKindKeywordRep<Scope::PhoneType>;
template class CZulKindKeywordRep<Scope::OIDType>;
template class CZulKindKeywordRep<Scope::DateTimeType>;
template class CZulKindKeywordRep<Scope::DateType>;
template class CZulKindKeywordRep<Scope::TimeType>;
template class CZulKindKeywordRep<Scope::DateTimeRangeType>;
template class CZulKindKeywordRep<Scope::IntegerType>;
template class CZulKindKeywordRep<Scope::BooleanType>;
template class CZulKindKeywordRep<Scope::MemoryBlobType>;
template class CZulKindKeywordRep<Scope::FileBlobType>;
template class CZulKindKeywordRep<Scope::TimeBlockType>;
template class CZulKindKeywordRep<Scope::FloatType>;
template class CZulKindKeywordRep<Scope::CurrencyType>;
