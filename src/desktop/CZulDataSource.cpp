#include <zul/desktop/CZulDataSource.h>

#include "desktop/ClipSlots.h"

using namespace zul;

std::optional<std::string> CZulDataSource::GetData(uint32_t format) const {
  const auto entry = m_Texts.find(format);
  if (entry == m_Texts.end()) return std::nullopt;
  return entry->second;
}

std::vector<uint32_t> CZulDataSource::GetFormats() const {
  std::vector<uint32_t> formats;
  for (const auto& [format, text] : m_Texts) formats.push_back(format);
  return formats;
}

bool CZulDataSource::SetClipboard() const {
  try {
    const clipboard::Open open;
    clipboard::Empty();
    for (const auto& [format, text] : m_Texts) clipboard::SetText(format, text);
    return true;
  } catch (...) {
    return false;
  }
}

CZulDataObject::CZulDataObject(const CZulDataSource& source) : m_Source(source) {}
