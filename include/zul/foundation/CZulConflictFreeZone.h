#pragma once

#include <zul/foundation/CZulThreadData.h>

/// Commands that the thread builds within it are marked as free of conflicts.
class CZulConflictFreeZone : public zul::ThreadScope<&CZulThreadData::ConflictFreeZoneDepth> {
 public:
  using ThreadScope::ThreadScope;

  static bool IsConflictFreeZone() { return ThreadDepth() != 0; }
};
