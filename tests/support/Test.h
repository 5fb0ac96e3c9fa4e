#pragma once

// What every test file includes. docs/testing.md explains how tests run.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include <zul/foundation/CZulException.h>

#include "support/Bytes.h"
#include "support/Child.h"
#include "support/Scratch.h"
#include "support/Wait.h"

namespace zul {

inline void PrintTo(Error error, std::ostream* out) { *out << "code " << static_cast<int>(error); }

namespace test {

/// The code of the CZulException that `action` raises, if it does.
std::optional<Error> ErrorOf(auto&& action) {
  try {
    action();
  } catch (const CZulException& exception) {
    return exception.GetType();
  }
  return std::nullopt;
}

}  // namespace test
}  // namespace zul
