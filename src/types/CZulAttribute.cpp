/*
 * Builds category keywords and keeps their display styles. A CZulAttribute starts from a name, a
 * predefined id or a type; each way ends in a type whose table index selects the interned keyword
 * that the handle binds to. Styles are not part of the type: they are per-user registry values in
 * a section derived from the server and the type's name. Reading, writing and deleting share that
 * section, and the font value alone decides whether styles exist.
 */
#include <cstring>

#include <zul/foundation/CZulException.h>
#include <zul/foundation/CZulMemoryBlock.h>
#include <zul/foundation/CZulRegistry.h>
#include <zul/servers/CZulServer.h>
#include <zul/types/CZulAttributeList.h>

#include "foundation/CZulListRep.h"
#include "types/CZulTypeTable.h"
#include "types/KeywordKinds.h"

using namespace zul;

// The language wants this specialisation declared before the list is instantiated below.
template <>
const CZulClassInfo CZulListRep<CZulAttribute>::kClassInfo = Register("CZulListRep_CZulAttribute");
template class CZulList<CZulAttribute>;

namespace {

static_assert(sizeof(FontStyle) == 60, "a font is stored as 60 bytes");

constexpr const char* kFont = "Font";
constexpr const char* kTextColour = "ColorText";
constexpr const char* kBackgroundColour = "ColorBkGrd";

CZulKeyword InternedAttribute(const CZulType& type) {
  // A null type passes and is interned like the others; a type of another scope throws.
  if (!type.IsNull() && type.GetScope() != Scope::AttributeType) ThrowWrongDataType();
  return InternAttribute(CZulTypeTable::ReserveIndex(type));
}

/// Names may hold anything, so each character that could end or split a section is written as "%XX".
void AppendEscaped(std::string& section, const CZulString& name) {
  for (const char character : name.ToUtf8()) {
    // The percent sign is escaped too, so that different names stay different: "A/B" becomes
    // "A%2FB", while "A%2FB" becomes "A%252FB". The cast keeps UTF-8 bytes from 0x80 on, negative
    // where char is signed, from counting as control characters.
    if (static_cast<unsigned char>(character) < 0x20 || std::strchr("%/\\[]=#\"", character)) {
      char escape[4];
      std::snprintf(escape, sizeof escape, "%%%02X", static_cast<unsigned char>(character));
      section += escape;
    } else {
      section += character;
    }
  }
}

}  // namespace

CZulAttribute::CZulAttribute() : CZulKeyword(new CZulAttributeRep) {}

CZulAttribute::CZulAttribute(const CZulString& name, const CZulServer& server, const CZulType& parent,
                             const CZulACL& acl) {
  Rebind(InternedAttribute(TypeByName(name, Scope::AttributeType, server, parent, acl)));
}

CZulAttribute::CZulAttribute(Predefined id, const CZulServer& server) {
  Rebind(InternedAttribute(TypeOfPredefined(server, id)));
}

CZulAttribute::CZulAttribute(const CZulType& type) { Rebind(InternedAttribute(type)); }

namespace {

/// The settings section of a category's style.
CZulString StyleSection(const CZulType& type) {
  const CZulServer server = type.GetServer();
  std::string section = "Attributes/";
  if (server == CZulServer::LocalServer) {
    section += "LocalServer";
  } else {
    AppendEscaped(section, server.GetName());
  }
  section += '/';
  AppendEscaped(section, type.GetName());
  return CZulString(section);
}

}  // namespace

// The three outputs are written only when the result is true.
bool CZulAttribute::GetStyles(FontStyle& font, uint32_t& textColour, uint32_t& backgroundColour) const {
  if (IsNull() || GetType().IsNull()) return false;
  const CZulString section = StyleSection(GetType());
  const CZulMemoryBlock stored = CZulRegistry::GetBinary(section, kFont, /*perUser=*/true);
  if (stored.GetSize() == 0) return false;
  font = FontStyle{};
  // A block of another size leaves the default font, yet the colours are still read and the call
  // succeeds.
  if (stored.GetSize() == sizeof font) std::memcpy(&font, stored.GetData(), sizeof font);
  textColour = static_cast<uint32_t>(CZulRegistry::GetInt(section, kTextColour, /*perUser=*/true));
  backgroundColour = static_cast<uint32_t>(CZulRegistry::GetInt(section, kBackgroundColour, /*perUser=*/true));
  return true;
}

bool CZulAttribute::SetStyles(const FontStyle& font, uint32_t textColour, uint32_t backgroundColour) const {
  const CZulType type = GetType();
  if (type.IsNull() || !type.IsValid()) return false;
  const CZulString section = StyleSection(type);
  CZulRegistry::SetBinary(section, kFont, CZulMemoryBlock(&font, sizeof font), /*perUser=*/true);
  // The casts keep all 32 bits: 0xFF0000FF is stored as -16776961 and GetStyles turns it back.
  CZulRegistry::SetInt(section, kTextColour, static_cast<int32_t>(textColour), /*perUser=*/true);
  CZulRegistry::SetInt(section, kBackgroundColour, static_cast<int32_t>(backgroundColour), /*perUser=*/true);
  // Comes after the writes, so that whoever reads the styles on being notified finds the new ones.
  type.NotifyChanged();
  return true;
}

void CZulAttribute::DeleteStyles() const {
  const CZulType type = GetType();
  if (type.IsNull() || !type.IsValid()) return;
  const CZulString section = StyleSection(type);
  for (const char* name : {kFont, kTextColour, kBackgroundColour}) {
    CZulRegistry::DeleteValue(section, name, /*perUser=*/true);
  }
}

bool CZulAttribute::CanHold(const CZulRep& rep) const { return dynamic_cast<const CZulAttributeRep*>(&rep) != nullptr; }

// Counts only the visible categories of the given server. None at all gives UnfiledAdd, Unfiled
// beside two others gives UnfiledRemove, and Unfiled alone or others alone give UnfiledNoChange.
CZulAttributeList::UnfiledStatus CZulAttributeList::CheckUnfiled(const CZulServer& server) const {
  const LID lid = server.GetServerLID(true);
  const DID unfiled = CZulKeyword::GetKeywordDIDFromID(Predefined::Unfiled);
  bool hasUnfiled = false;
  int others = 0;
  for (const CZulAttribute& attribute : *this) {
    const CZulType type = attribute.GetType();
    if (type.IsNull() || type.GetLocationID() != lid || type.IsInternal()) continue;
    // The DID alone is enough here, as types of other locations were skipped above.
    if (type.GetDataID() == unfiled) {
      hasUnfiled = true;
    } else {
      ++others;
    }
  }
  if (others == 0 && !hasUnfiled) return UnfiledAdd;
  if (others > 0 && hasUnfiled) return UnfiledRemove;
  return UnfiledNoChange;
}

int CZulAttributeList::get_size() const { return size() * static_cast<int>(sizeof(CZulAttribute)); }
