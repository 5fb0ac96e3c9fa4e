#pragma once

#include <atomic>
#include <mutex>

class CZulSessionLinkRep;

/// The sessions of a process, as far as they concern the process as a whole.
struct CZulSessionContext {
  std::atomic<bool> isServer = false;

  std::mutex topMutex;
  /// The login that counts as the process's: the latest of the thread that logged in first.
  const CZulSessionLinkRep* top = nullptr;
};

/// What a process knows about itself, in its own memory.
struct CZulProcessInfo {
  CZulSessionContext sessions;
};
