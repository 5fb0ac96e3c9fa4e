#include "objects/CZulObjectRep.h"

#include <algorithm>

#include <zul/foundation/CZulException.h>
#include <zul/types/CZulType.h>

#include "database/Records.h"
#include "foundation/Text.h"
#include "types/KeywordKinds.h"

using namespace zul;

namespace zul {

std::optional<NativeSlot> NativeSlotOf(const CZulType& type) {
  // Predefined types have the same DIDs on every server, and no other type has theirs.
  if (type.IsNull()) return std::nullopt;
  return NativeSlotOf(type.GetDataID());
}

}  // namespace zul

namespace {

/// The characters that the object's row keeps of a text of the slot.
size_t TextWidth(NativeSlot slot) {
  const bool zip = slot == NativeSlot::HomeZip || slot == NativeSlot::WorkZip;
  return zip ? ZipText::kCharacters : NativeText::kCharacters;
}

/// A list of its own, so that a change to either copy costs no clone later.
template <class List>
List OwnCopy(const List& list) {
  List copy;
  for (const auto& element : list) copy.push_back(element);
  return copy;
}

}  // namespace

CZulObjectRep::CZulObjectRep() { m_NativeIndex.fill(kNoValue); }

CZulObjectRep::CZulObjectRep(const CZulObjectRep& other)
    : CZulRepT(other),
      m_ACL(other.m_ACL),
      m_LastModifier(other.m_LastModifier),
      m_ConflictTime(other.m_ConflictTime),
      m_Attributes(OwnCopy(other.m_Attributes)),
      m_Keywords(OwnCopy(other.m_Keywords)),
      m_Dangling(OwnCopy(other.m_Dangling)),
      m_NativeIndex(other.m_NativeIndex),
      m_NativeValues(other.m_NativeValues) {}

CZulObjectRep::~CZulObjectRep() = default;

void CZulObjectRep::Fields(WireWriter& wire) const {
  wire(m_ACL, m_ConflictTime, m_LastModifier, m_Attributes, m_Keywords);
  for (const uint8_t place : m_NativeIndex) wire(static_cast<char>(place));
  wire(static_cast<int32_t>(m_NativeValues.size()));
  for (const CZulKeyword& value : m_NativeValues) wire(value);
}

void CZulObjectRep::Fields(WireReader& wire) {
  wire(m_ACL, m_ConflictTime, m_LastModifier, m_Attributes, m_Keywords);
  for (uint8_t& place : m_NativeIndex) {
    char byte = 0;
    wire(byte);
    place = static_cast<uint8_t>(byte);
  }
  const int set =
      static_cast<int>(std::ranges::count_if(m_NativeIndex, [](uint8_t place) { return place != kNoValue; }));
  int32_t count = 0;
  wire(count);
  // Bounded before anything is taken: every value has a slot of its own.
  if (count != set) throw CZulException(Error::StreamRead);
  m_NativeValues.clear();
  m_NativeValues.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    CZulKeyword value;
    wire(value);
    m_NativeValues.push_back(value);
  }
  CheckNativeIndex();
}

void CZulObjectRep::CheckNativeIndex() const {
  std::array<bool, kNativeSlotCount> taken{};
  for (int slot = 0; slot < kNativeSlotCount; ++slot) {
    const uint8_t place = m_NativeIndex[slot];
    if (place == kNoValue) continue;
    if (place >= m_NativeValues.size() || taken[place]) throw CZulException(Error::StreamRead);
    taken[place] = true;
    const CZulKeyword& value = m_NativeValues[place];
    if (value.IsNull() || value.GetType().GetDataID() != kNativeFields[slot].typeDID) {
      throw CZulException(Error::StreamRead);
    }
  }
}

int CZulObjectRep::get_size() const {
  int size = CZulDataRep::get_size() + m_ACL.get_size() + m_LastModifier.get_size() + m_ConflictTime.get_size() +
             m_Attributes.get_size() + m_Keywords.get_size() + m_Dangling.get_size();
  for (const CZulKeyword& value : m_NativeValues) {
    size += static_cast<int>(sizeof(CZulKeyword));
    try {
      size += value.get_size();
    } catch (const CZulException&) {
      // An estimate can do without it.
    }
  }
  return size;
}

CZulKeyword CZulObjectRep::GetNative(NativeSlot slot) const {
  const uint8_t place = m_NativeIndex[Slot(slot)];
  return place == kNoValue ? CZulKeyword::NoKeyword : m_NativeValues[place];
}

CZulKeyword CZulObjectRep::AsStored(const CZulKeyword& value) {
  if (value.IsNull()) return value;
  const std::optional<NativeSlot> slot = NativeSlotOf(value.GetType());
  const CZulKeywordRep& rep = value.Rep();
  if (!slot || FamilyOf(rep.GetKind()) != Scope::StringType) return value;
  const std::u16string_view text = ValueOf<Scope::StringType>(rep).View();
  const std::u16string_view kept = CutToCharacters(text, TextWidth(*slot));
  if (kept.size() == text.size()) return value;
  return MakeKeyword(rep.GetKind(), rep.GetIndex(), CZulString(kept), rep.GetSequence());
}

bool CZulObjectRep::HoldsNative(NativeSlot slot, const CZulKeyword& value) const {
  return GetNative(slot).IsValueEqual(AsStored(value));
}

void CZulObjectRep::SetNative(NativeSlot slot, const CZulKeyword& value) {
  const CZulKeyword stored = AsStored(value);
  uint8_t& place = m_NativeIndex[Slot(slot)];
  if (place != kNoValue) {
    m_NativeValues[place].Rebind(stored);
    return;
  }
  place = static_cast<uint8_t>(m_NativeValues.size());
  m_NativeValues.push_back(stored);
}

bool CZulObjectRep::ClearNative(NativeSlot slot) {
  const uint8_t place = std::exchange(m_NativeIndex[Slot(slot)], kNoValue);
  if (place == kNoValue) return false;
  m_NativeValues.erase(m_NativeValues.begin() + place);
  for (uint8_t& other : m_NativeIndex) {
    if (other != kNoValue && other > place) --other;
  }
  return true;
}

void CZulObjectRep::ClearKeywords() {
  m_Keywords.remove_all();
  m_Dangling.remove_all();
  m_NativeIndex.fill(kNoValue);
  m_NativeValues.clear();
}

int CZulObjectRep::NextSequence(const CZulType& type) const {
  return std::max(CZulObject::CalcSequenceNumber(type, m_Keywords), CZulObject::CalcSequenceNumber(type, m_Dangling));
}
