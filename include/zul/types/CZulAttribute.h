#pragma once

#include <array>
#include <cstdint>

#include <zul/types/CZulKeyword.h>

namespace zul {

/// A font, as an application describes it. The library stores these fields and interprets none.
struct FontStyle {
  /// In the application's units; 0 is the default size.
  int32_t height = 0;
  int32_t width = 0;
  /// In tenths of a degree.
  int32_t escapement = 0;
  int32_t orientation = 0;
  /// 400 is normal and 700 bold.
  int32_t weight = 400;
  uint8_t italic = 0;
  uint8_t underline = 0;
  uint8_t strikeOut = 0;
  uint8_t characterSet = 0;
  uint8_t outputPrecision = 0;
  uint8_t clipPrecision = 0;
  uint8_t quality = 0;
  uint8_t pitchAndFamily = 0;
  /// Terminated; empty for the desktop's own font.
  std::array<char, 32> faceName{};

  bool operator==(const FontStyle&) const = default;
};

}  // namespace zul

/// A keyword without a value: a category under which an object is filed. A type that is no category raises
/// WrongDataType.
class CZulAttribute : public CZulKeyword {
 public:
  /// Without a type, but not NoKeyword.
  CZulAttribute();
  CZulAttribute(const CZulKeyword& other) : CZulKeyword(other) {}
  /// Creates the category on the server if there is none of that name, as the keywords' constructors by name do.
  CZulAttribute(const CZulString& name, const CZulServer& server, const CZulType& parent, const CZulACL& acl);
  CZulAttribute(Predefined id, const CZulServer& server);
  explicit CZulAttribute(const CZulType& type);

  /// How the category is shown. It is kept in the user's settings under the names of the server and the type, so
  /// renaming either loses it. False when there is none; colours are 0x00BBGGRR.
  bool GetStyles(zul::FontStyle& font, uint32_t& textColour, uint32_t& backgroundColour) const;
  /// False unless the type is valid. Listeners hear of it as a change of the type.
  bool SetStyles(const zul::FontStyle& font, uint32_t textColour, uint32_t backgroundColour) const;
  void DeleteStyles() const;

 protected:
  bool CanHold(const CZulRep& rep) const override;
};

extern template class CZulList<CZulAttribute>;
