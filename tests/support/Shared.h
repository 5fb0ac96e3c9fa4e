#pragma once

#include "foundation/SharedObject.h"

namespace zul::test {

/// The one `T` that the processes of a test share. A test may use this for only one type.
template <class T>
T& Shared() {
  static constinit SharedObject<T> object("TEST");
  return object.Get();
}

}  // namespace zul::test
