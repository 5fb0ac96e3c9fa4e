#pragma once

#include <atomic>
#include <mutex>

class CZulSessionLinkRep;

/// What a process knows about itself, in its own memory.
struct CZulProcessInfo {
  std::atomic<bool> isServer = false;

  std::mutex topMutex;
  /// The login that counts as the process's: the latest of the thread that logged in first.
  const CZulSessionLinkRep* top = nullptr;
};
