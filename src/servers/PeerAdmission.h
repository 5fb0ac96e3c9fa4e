#pragma once

#include <optional>
#include <string>

#include <zul/foundation/CZulList.h>
#include <zul/foundation/CZulString.h>

namespace zul {

/// Which other servers may connect. The protocol carries no credentials, so this is all that keeps a stranger from
/// acting as any user: loopback and the addresses in "IP Addresses from which to accept connections" are served, unless
/// "IP Addresses from which to block connections" names them.
struct PeerAdmission {
  CZulList<CZulString> blocked;
  CZulList<CZulString> accepted;

  /// From the settings, as they are now.
  static PeerAdmission FromSettings();

  /// The name of the setting that refuses the address, or nothing when it is admitted.
  std::optional<std::string> Refusal(const std::string& address, bool isLoopback) const;
};

}  // namespace zul
