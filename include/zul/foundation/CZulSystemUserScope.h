#pragma once

#include <zul/foundation/CZulThreadData.h>

/// Within it the thread acts as the system user: every check of rights passes, and its commands carry that mark.
class CZulSystemUserScope : public zul::ThreadScope<&CZulThreadData::SystemUserDepth> {
 public:
  using ThreadScope::ThreadScope;

  static bool IsSystemUser() { return ThreadDepth() != 0; }
};
