#include <unordered_map>

#include <zul/foundation/CZulClassInfo.h>

#include "foundation/Crc32.h"

using namespace zul;

namespace {

/// Changes only while the library loads and unloads, so it is read without a lock.
std::unordered_map<uint32_t, const CZulClassInfo*>& ClassesByToken() {
  static std::unordered_map<uint32_t, const CZulClassInfo*> classes;
  return classes;
}

}  // namespace

CZulClassInfo::CZulClassInfo(const char* name, Factory factory)
    : m_Name(name), m_Token(Crc32(name)), m_Factory(factory) {
  ClassesByToken().try_emplace(m_Token, this);
}

CZulClassInfo::~CZulClassInfo() {
  if (FindClassInfo(m_Token) == this) ClassesByToken().erase(m_Token);
}

const CZulClassInfo* CZulClassInfo::FindClassInfo(std::string_view name) {
  const CZulClassInfo* info = FindClassInfo(Crc32(name));
  return info && info->m_Name == name ? info : nullptr;
}

const CZulClassInfo* CZulClassInfo::FindClassInfo(uint32_t token) {
  const auto& classes = ClassesByToken();
  const auto found = classes.find(token);
  return found == classes.end() ? nullptr : found->second;
}

std::vector<const CZulClassInfo*> CZulClassInfo::GetAllClassInfos() {
  std::vector<const CZulClassInfo*> infos;
  for (const auto& [token, info] : ClassesByToken()) infos.push_back(info);
  return infos;
}
