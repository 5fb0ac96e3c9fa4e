/*
 * Turns clipboard texts into the objects they name. A text carries just an address and positions,
 * so ReadClipText parses it, has OpenSlotAt match the address against the table of known slots,
 * and copies the chosen members out under a read lock; the address itself is never dereferenced.
 * SetText relies on the same parser when it records which slot a stored text names. The format
 * table is indexed by the id less CF_ZUL_OID, and ClipFormatIndex keeps that index in range.
 */
#include "desktop/ClipTexts.h"

#include <charconv>
#include <initializer_list>
#include <memory>

#include <zul/foundation/CZulLock.h>

#include "desktop/ClipSlots.h"

namespace zul {

namespace {

// Builds the mask that ClipFormat::Holds tests. Scopes with the values 3 and 5 give 8 | 32 = 40. A
// scope must be below 64, the width of the mask.
constexpr uint64_t Scopes(std::initializer_list<Scope> scopes) {
  uint64_t bits = 0;
  for (const Scope scope : scopes) bits |= uint64_t{1} << static_cast<int>(scope);
  return bits;
}

constexpr uint64_t kEveryScope = ~uint64_t{0};

/// A number of the form "%d" that ends the text or is followed by a blank.
std::optional<int32_t> TakeNumber(std::string_view& rest) {
  // On failure `rest` stays as it was. A minus is accepted, a plus or a leading blank is not, and
  // a value beyond 32 signed bits is an error, so an address from 2^31 upwards has to be written
  // as a negative number.
  int32_t number = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), number);
  if (error != std::errc() || (end != rest.data() + rest.size() && *end != ' ')) return std::nullopt;
  rest.remove_prefix(static_cast<size_t>(end - rest.data()));
  return number;
}

}  // namespace

// The indices are those of the formats' ids.
constinit const std::array<ClipFormat, CZulClipData::kFormatCount> kClipFormats{{
    {"ZUL OID", kEveryScope},  // and identifiers of any other scope
    {"ZUL Object", Scopes({Scope::Object, Scope::Contact, Scope::Event, Scope::Resource, Scope::MemoryBlob,
                           Scope::FileBlob, Scope::Invitation, Scope::Project, Scope::DistributionList})},
    {"ZUL Entity", Scopes({Scope::User, Scope::Group})},
    {"ZUL User", Scopes({Scope::User})},
    {"ZUL Group", Scopes({Scope::Group})},
    {"ZUL Contact", Scopes({Scope::Contact})},
    {"ZUL Distribution List", Scopes({Scope::DistributionList})},
    {"ZUL Event", Scopes({Scope::Event})},
    {"ZUL Resource", Scopes({Scope::Resource})},
    {"ZUL File Blob", Scopes({Scope::FileBlob})},
    {"ZUL Memory Blob", Scopes({Scope::MemoryBlob})},
    {"ZUL Invitation", Scopes({Scope::Invitation})},
    {"ZUL Event Repeat", Scopes({Scope::EventRepeat})},
    {"ZUL Project", Scopes({Scope::Project})},
    {"ZUL Type",
     Scopes({Scope::AttributeType, Scope::StringType, Scope::OIDType, Scope::DateTimeType, Scope::IntegerType,
             Scope::MemoryBlobType, Scope::DateTimeRangeType, Scope::FileBlobType, Scope::URLType, Scope::PhoneType,
             Scope::EMailType, Scope::BooleanType, Scope::DateType, Scope::TimeType})},
    {"ZUL Type Attribute", Scopes({Scope::AttributeType})},
    {"ZUL Type String", Scopes({Scope::StringType})},
    {"ZUL Type OID", Scopes({Scope::OIDType})},
    {"ZUL Type Datetime", Scopes({Scope::DateTimeType})},
    {"ZUL Type Integer", Scopes({Scope::IntegerType})},
    {"ZUL Type Memory Blob", Scopes({Scope::MemoryBlobType})},
    {"ZUL Type File Blob", Scopes({Scope::FileBlobType})},
    {"ZUL Type Datetime Range", Scopes({Scope::DateTimeRangeType})},
    {"ZUL Type URL", Scopes({Scope::URLType})},
    {"ZUL Type Phone", Scopes({Scope::PhoneType})},
    {"ZUL Type Email", Scopes({Scope::EMailType})},
    {"ZUL Type Boolean", Scopes({Scope::BooleanType})},
    {"ZUL Type Date", Scopes({Scope::DateType})},
    {"ZUL Type Time", Scopes({Scope::TimeType})},
}};

std::optional<int> ClipFormatIndex(uint32_t format) {
  // The first test keeps the unsigned subtraction from wrapping for ids below the range.
  if (format < CZulClipBoard::CF_ZUL_OID || format - CZulClipBoard::CF_ZUL_OID >= kClipFormats.size()) {
    return std::nullopt;
  }
  return static_cast<int>(format - CZulClipBoard::CF_ZUL_OID);
}

ClipText ParseClipText(std::string_view text) {
  // The zero that ends the text may have travelled with it.
  text = text.substr(0, text.find('\0'));
  ClipText parsed;
  parsed.address = TakeNumber(text);
  if (!parsed.address) return parsed;
  // "4096 0 2x" gives the address 4096 and the position 0: the 2 is dropped because no blank
  // follows it. Two blanks in a row end the positions too, since one blank is removed per round.
  while (text.starts_with(' ')) {
    text.remove_prefix(1);
    const std::optional<int32_t> position = TakeNumber(text);
    if (!position) break;
    parsed.positions.push_back(*position);
  }
  return parsed;
}

CZulOIDListT<CZulOID> ReadClipText(std::string_view text) {
  const ClipText parsed = ParseClipText(text);
  CZulOIDListT<CZulOID> result;
  if (!parsed.address) return result;
  // The text gives the address as "%d" of its 32 bits.
  const auto close = [](void* slot) { clipboard::CloseSlot(slot); };
  // The cast to 32 bits prevents sign extension: "-16" has to become 0xFFFFFFF0, as a 64-bit value
  // with its upper half set would match no entry.
  const std::unique_ptr<void, decltype(close)> slot(clipboard::OpenSlotAt(static_cast<uint32_t>(*parsed.address)),
                                                    close);
  if (!slot) return result;
  // Declared after `slot`, so it is released first. CloseSlot takes the clipboard's lock, which
  // must not be awaited while a slot's lock is held, and it may free the list.
  const CZulReadLock lock(slot.get());
  const auto* list = static_cast<const CZulOIDListT<CZulOID>*>(CZulSharedHeap::GetSlot(slot.get()));
  if (!list) return result;
  for (const int32_t position : parsed.positions) {
    // The first position outside the list ends the reading, but what was found before it is kept:
    // positions 0 5 1 in a list of three give the first member alone.
    if (position < 0 || position >= list->size()) break;
    result.push_back((*list)[position]);
  }
  return result;
}

}  // namespace zul
