#pragma once

#include <cstdint>

#include <zul/foundation/CZulThreadData.h>

#include "platform/Process.h"
#include "servers/CZulSessionShared.h"

/// One thread's use of a session, and a link of that thread's stack of them. It is in the heap for the thread of the
/// server that works for that one.
class CZulSessionLinkRep : public zul::InSharedHeap {
 public:
  /// Null when the calling thread is not logged in.
  static CZulSessionLinkRep*& Current() { return CZulThreadData::Get()->Session(); }

  explicit CZulSessionLinkRep(const CZulSessionShared& entry) : session(entry), local(entry->LocalUsers()) {}

  const CZulSessionShared session;
  /// The thread's own copy, which it reads without a lock and may change without touching anybody else.
  zul::SessionUsers local;
  CZulSessionLinkRep* const previous = Current();
  /// The process that pushed it, which is the only one to pop it.
  const uint32_t process = zul::CurrentProcessId();
  /// It belongs to a PrivateSession.
  bool isPrivate = false;
};
