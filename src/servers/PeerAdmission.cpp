#include "servers/PeerAdmission.h"

#include <algorithm>

#include <zul/foundation/CZulRegistry.h>

namespace zul {
namespace {

bool Names(const CZulList<CZulString>& list, const std::string& address) {
  return std::ranges::any_of(list, [&](const CZulString& entry) { return entry.ToUtf8() == address; });
}

std::string SettingName(CZulRegistry::REGISTRY_STRING_LIST id) { return CZulRegistry::GetHKEY(id).name.ToUtf8(); }

}  // namespace

PeerAdmission PeerAdmission::FromSettings() {
  return {.blocked = CZulRegistry::Get(CZulRegistry::BlockedAddresses, /*cached=*/false),
          .accepted = CZulRegistry::Get(CZulRegistry::AcceptedAddresses, /*cached=*/false)};
}

std::optional<std::string> PeerAdmission::Refusal(const std::string& address, bool isLoopback) const {
  if (Names(blocked, address)) return SettingName(CZulRegistry::BlockedAddresses);
  if (isLoopback || Names(accepted, address)) return std::nullopt;
  return SettingName(CZulRegistry::AcceptedAddresses);
}

}  // namespace zul
