#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// What a drag offers: a text for each format, in this process's memory. The application's toolkit carries the texts
/// to the drop target, which reads them through a CZulDataObject.
class CZulDataSource {
 public:
  void Empty() { m_Texts.clear(); }
  /// Replaces the format's text.
  void CacheData(uint32_t format, std::string text) { m_Texts.insert_or_assign(format, std::move(text)); }

  bool IsDataAvailable(uint32_t format) const { return m_Texts.contains(format); }
  std::optional<std::string> GetData(uint32_t format) const;
  /// In ascending order.
  std::vector<uint32_t> GetFormats() const;

  /// Puts the texts of CZulClipBoard's formats on the instance's clipboard in place of all that it holds; the clipboard
  /// keeps no others. CZulOleData::SetClipboard keeps the list that they name alive.
  bool SetClipboard() const;

 private:
  std::map<uint32_t, std::string> m_Texts;
};

/// What a drop target receives: the texts of a drag, as the toolkit delivered them. They come from outside, so a
/// reader must not trust them.
class CZulDataObject {
 public:
  CZulDataObject() = default;
  /// A drop that comes from this process.
  explicit CZulDataObject(const CZulDataSource& source);

  /// Sets the format's text as delivered.
  void SetData(uint32_t format, std::string_view text) { m_Source.CacheData(format, std::string(text)); }
  bool IsDataAvailable(uint32_t format) const { return m_Source.IsDataAvailable(format); }
  std::optional<std::string> GetData(uint32_t format) const { return m_Source.GetData(format); }

 private:
  CZulDataSource m_Source;
};
