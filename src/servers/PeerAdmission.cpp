/*
 * Decides whether a peer's address may connect, from two sets of addresses parsed out of the
 * settings. A PeerAdmission is built from the lists and then only answers; CurrentAdmission keeps
 * one behind a mutex and rebuilds it when the version of the settings changes. A refusal is the
 * name of the setting behind it, and an empty optional means admission.
 */
#include "servers/PeerAdmission.h"

#include <algorithm>

#include <zul/foundation/CZulRegistry.h>

namespace zul {
namespace {

std::string SettingName(CZulRegistry::REGISTRY_STRING_LIST id) { return CZulRegistry::GetHKEY(id).name.ToUtf8(); }

std::set<IPAddress> AddressesOf(const CZulList<CZulString>& list) {
  std::set<IPAddress> addresses;
  for (const CZulString& entry : list) {
    if (const std::optional<IPAddress> address = IPAddress::Parse(entry.ToUtf8())) addresses.insert(*address);
  }
  return addresses;
}

}  // namespace

PeerAdmission::PeerAdmission(const CZulList<CZulString>& blocked, const CZulList<CZulString>& accepted)
    : m_Blocked(AddressesOf(blocked)), m_Accepted(AddressesOf(accepted)) {
  m_BlocksLoopback = std::ranges::any_of(m_Blocked, &IPAddress::IsLoopback);
}

PeerAdmission PeerAdmission::FromSettings() {
  return {CZulRegistry::Get(CZulRegistry::BlockedAddresses, /*cached=*/false),
          CZulRegistry::Get(CZulRegistry::AcceptedAddresses, /*cached=*/false)};
}

std::optional<std::string> PeerAdmission::Refusal(const IPAddress& peer) const {
  const bool isLoopback = peer.IsLoopback();
  if (m_Blocked.contains(peer) || (isLoopback && m_BlocksLoopback)) return SettingName(CZulRegistry::BlockedAddresses);
  if (isLoopback || m_Accepted.contains(peer)) return std::nullopt;
  return SettingName(CZulRegistry::AcceptedAddresses);
}

/// The version is taken before the file is read: a change in between is read again at the next connection.
std::optional<std::string> CurrentAdmission::Refusal(const IPAddress& peer) {
  const std::lock_guard lock(m_Mutex);
  const std::optional<SettingsStore::Version> version = SettingsStore::VersionOf(SettingsStore::Root::Machine);
  // Without a version no change could be noticed, so the settings are then read at each call.
  if (!m_Admission || !version || version != m_Version) {
    m_Version = version;
    m_Admission.emplace(PeerAdmission::FromSettings());
  }
  return m_Admission->Refusal(peer);
}

}  // namespace zul
