#pragma once

#include <mutex>
#include <optional>
#include <set>
#include <string>

#include <zul/foundation/CZulList.h>
#include <zul/foundation/CZulString.h>

#include "platform/SettingsStore.h"
#include "platform/Socket.h"

namespace zul {

/// Which other servers may connect. The protocol carries no credentials, so this is all that keeps a stranger from
/// acting as any user: loopback and the addresses in "IP Addresses from which to accept connections" are served, unless
/// "IP Addresses from which to block connections" names them. Addresses are compared as addresses, whatever their
/// spelling, and an entry that names a loopback address stands for all of loopback (127.0.0.0/8 and ::1), since a
/// peer on this machine can connect from any of them. An entry that is no address names nobody.
class PeerAdmission {
 public:
  PeerAdmission(const CZulList<CZulString>& blocked, const CZulList<CZulString>& accepted);

  /// From the settings, as they are now.
  static PeerAdmission FromSettings();

  /// The name of the setting that refuses the address, or nothing when it is admitted.
  std::optional<std::string> Refusal(const IPAddress& peer) const;

 private:
  std::set<IPAddress> m_Blocked;
  bool m_BlocksLoopback = false;
  std::set<IPAddress> m_Accepted;
};

/// The admission of the settings as the file holds them: read once, and again only when the file has changed, so that
/// a long list costs nothing per connection. Any thread may ask.
class CurrentAdmission {
 public:
  std::optional<std::string> Refusal(const IPAddress& peer);

 private:
  std::mutex m_Mutex;
  std::optional<SettingsStore::Version> m_Version;
  std::optional<PeerAdmission> m_Admission;
};

}  // namespace zul
