#include <zul/desktop/CZulClipBoard.h>
#include <zul/desktop/CZulClipData.h>
#include <zul/desktop/CZulDataSource.h>
#include <zul/desktop/CZulOleData.h>

#include "desktop/ClipTexts.h"

using namespace zul;

CZulOleData::CZulOleData() : m_ClipData(std::make_unique<CZulClipData>()) {}

CZulOleData::CZulOleData(const CZulOleData& other)
    : m_ClipData(std::make_unique<CZulClipData>(other.m_ClipData->GetNumber())) {
  try {
    m_ClipData->Attach();
  } catch (...) {
    // SetDataSource attaches again.
  }
}

CZulOleData& CZulOleData::operator=(const CZulOleData& other) {
  if (this == &other) return *this;
  try {
    m_ClipData->SetNumber(other.m_ClipData->GetNumber());
    m_ClipData->Attach();
  } catch (...) {
    // SetDataSource attaches again.
  }
  return *this;
}

CZulOleData::~CZulOleData() = default;

bool CZulOleData::SetDataSource(CZulDataSource* source, const CZulOIDListT<CZulOID>& list, bool empty) {
  if (empty) source->Empty();
  try {
    const CZulClipData::Texts texts = m_ClipData->BuildTexts(list);
    for (int index = 0; index < CZulClipData::kFormatCount; ++index) {
      if (!texts[index].empty()) source->CacheData(ClipFormatId(index), texts[index]);
    }
    return true;
  } catch (...) {
    source->Empty();
    return false;
  }
}

CZulOIDListT<CZulOID> CZulOleData::GetOleData(const CZulDataObject* object, uint32_t format) {
  if (!ClipFormatIndex(format)) return {};
  try {
    const std::optional<std::string> text = object->GetData(format);
    return text ? ReadClipText(*text) : CZulOIDListT<CZulOID>();
  } catch (...) {
    return {};
  }
}

void CZulOleData::SetClipboard() { CZulClipBoard::SetClipData(m_ClipData.get()); }
