#pragma once

#include <string>

#include "support/Middleman.h"
#include "support/PeerServers.h"

namespace zul::test {

/// A knows B only through a `Middleman`, and syncs with it every second. Arne works on A, and on B as Ingrid, whom B
/// trusts from elsewhere. SetUp stores a first object on B, which also brings A its block of B's DIDs, so that a test
/// can spoil the very next reply.
class RelayedPeerTest : public PeerServerTest {
 public:
  /// In a client of A: Arne's session, as Ingrid on B.
  static void AsIngrid(LID bergen);
  /// In a client of A: Arne stores an object of B's with that company. Returns its DID.
  static DID StoreOnBergen(LID bergen, std::string company);

 protected:
  void SetUp() override;

  Middleman m_Middleman{m_B.Port()};
  /// The path of A's log for B.
  std::string m_Log;
};

}  // namespace zul::test
