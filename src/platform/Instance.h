#pragma once

#include <cstdint>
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

  /// The directory in /dev/shm that holds the instance's shared-memory objects. Its name has a random part, which the
  /// instance directory keeps in "shared-name", so that nobody can take it before the instance does; it is made, under
  /// a new name, whenever it is missing, as after a restart of the machine, or belongs to a stranger. It stays until
  /// then, so that nobody can take the name while the instance is not using it either.
  static std::string SharedDirectory();
  /// The path of this instance's shared-memory object `what`, in that directory.
  static std::string SharedPathOf(const std::string& what);
  /// Removes the shared-memory objects of the instance in `directory`, whose processes must have ended.
  static void RemoveSharedObjects(const std::string& directory);
  /// Whether a file or directory of that owner, group and mode may hold the instance's shared memory: nobody else may
  /// use it, and it is of the instance's user, of this process's, or of the group of an instance shared with it.
  static bool MayTrust(uint32_t owner, uint32_t group, uint32_t mode);

  /// True when the instance directory is group-writable.
  static bool IsSharedWithGroup();
  /// True when this process's user owns the instance directory.
  static bool IsOwnedByThisUser();
  /// Gives a file, directory or shared-memory object that was just created to its owner alone, or to the group too.
  static void ApplyPermissions(int descriptor);
};

}  // namespace zul
