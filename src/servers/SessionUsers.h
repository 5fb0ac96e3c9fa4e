#pragma once

#include <zul/directory/CZulUser.h>

namespace zul {

/// Who a session is on one server.
struct SessionUsers {
  CZulUser real = {};
  CZulUser effective = {};

  /// Neither is Nobody.
  bool AreComplete() const { return !real.IsNull() && !effective.IsNull(); }
};

}  // namespace zul
