#pragma once

#include <string>

namespace zul {

/// What "the machine" means to the library: one directory, which holds the settings, the database and the logs, and
/// gives the shared objects their names. A process belongs to one instance, found on first use.
class Instance {
 public:
  Instance() = delete;

  static constexpr const char* kVariable = "ZUL_HOME";

  /// `$ZUL_HOME`, else "zul" in the XDG data directory: absolute, and created when missing.
  static const std::string& Directory();
  /// A relative path counts from the instance directory; an empty one is that directory.
  static std::string PathOf(const std::string& path);
  /// Where processes leave files for each other; created when missing.
  static std::string TransferDirectory();

  /// The name under which the system knows this instance's shared-memory object `what`.
  static std::string SharedName(const std::string& what);
  /// Removes the shared-memory objects of the instance in `directory`, whose processes must have ended.
  static void RemoveSharedObjects(const std::string& directory);

  /// True when the instance directory is group-writable.
  static bool IsSharedWithGroup();
  /// True when this process's user owns the instance directory.
  static bool IsOwnedByThisUser();
  /// Gives a file, directory or shared-memory object that was just created to its owner alone, or to the group too.
  static void ApplyPermissions(int descriptor);
};

}  // namespace zul
