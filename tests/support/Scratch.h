#pragma once

#include <string>

#include "platform/Process.h"

namespace zul::test {

/// Names the directory that all processes of one test share, and that is removed after it.
inline constexpr const char* kTestDirectoryVariable = "ZUL_TEST_DIRECTORY";

/// A path for a file of the test's own, outside every instance.
std::string ScratchPath(const std::string& name);

/// The environment that puts a child into a further instance. The same name gives the same instance.
Environment OtherInstance(const std::string& name);

/// The harness's own folders in a test's directory.
namespace folder {
inline constexpr const char* kInstances = "instances";
inline constexpr const char* kDatabases = "databases";      ///< a mark for each one made in the cluster
inline constexpr const char* kCalls = "calls";              ///< arguments and results of children
inline constexpr const char* kFailures = "failures";        ///< reports that no parent has taken yet
inline constexpr const char* kAbandoned = "abandoned";      ///< a mark for each child that broke off
inline constexpr const char* kCheckpoints = "checkpoints";  ///< a mark for each checkpoint reached
}  // namespace folder

/// The path of `name` in one of these folders, which is created when missing.
std::string HarnessPath(const char* folder, const std::string& name = {});

}  // namespace zul::test
