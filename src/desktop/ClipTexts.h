#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <zul/desktop/CZulClipBoard.h>
#include <zul/desktop/CZulClipData.h>

namespace zul {

struct ClipFormat {
  const char* name;
  /// Bit n stands for the scope n.
  uint64_t scopes;

  bool Holds(Scope scope) const {
    const auto bit = static_cast<uint32_t>(scope);
    return bit < 64 && (scopes >> bit & 1) != 0;
  }
};

extern const std::array<ClipFormat, CZulClipData::kFormatCount> kClipFormats;

/// The format's index, when the id is one of ours.
std::optional<int> ClipFormatIndex(uint32_t format);
constexpr uint32_t ClipFormatId(int index) { return CZulClipBoard::CF_ZUL_OID + static_cast<uint32_t>(index); }

/// The numbers of a text as far as it has the form "address position position ...".
struct ClipText {
  std::optional<int32_t> address;
  std::vector<int32_t> positions;
};

ClipText ParseClipText(std::string_view text);

/// The members of the list that the text names, as far as the text names a live clip-data slot and positions in its
/// list. Whatever else the text holds is never followed.
CZulOIDListT<CZulOID> ReadClipText(std::string_view text);

}  // namespace zul
