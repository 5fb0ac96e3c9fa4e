#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Descriptor.h"

namespace zul {

/// A named piece of memory that the processes of the instance share. A process may have only one of these objects for
/// a name at a time. Failures are `std::system_error`s.
class SharedMemory {
 public:
  /// Processes raise numbered flags on the memory. The kernel lowers them when a process ends, however it ends.
  using Flag = int;

  /// Opens the memory, a file in the instance's directory in /dev/shm, which is empty if it did not exist. Refuses one
  /// that others than the instance may use.
  explicit SharedMemory(const std::string& what);

  size_t Size() const;
  /// Takes no storage yet.
  void Resize(size_t size);
  /// Takes storage for a range, so that touching it cannot fault. False when the system has none left.
  bool Reserve(size_t offset, size_t size) noexcept;
  /// False when the memory is shorter than that.
  bool ReadStart(void* buffer, size_t size) const;
  /// Maps it exactly there, for the rest of the process's life. Null when the range is not available.
  void* MapAt(uintptr_t address, size_t size) noexcept;
  /// Maps `size` bytes from `offset` on at that address, in place of whatever was there. False when that fails.
  bool MapOver(uintptr_t address, size_t offset, size_t size) noexcept;

  /// Frees the name for new memory. Those who have this one keep it.
  void Remove();
  bool IsRemoved() const;

  void Raise(Flag flag);
  /// Waits until no other process has the flag raised, and keeps the others from raising it.
  void RaiseAlone(Flag flag);
  void Lower(Flag flag);
  bool IsRaisedByOthers(Flag flag) const;

 private:
  std::string m_Path;
  Descriptor m_Descriptor;
};

}  // namespace zul
