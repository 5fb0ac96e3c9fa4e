#pragma once

#include <cstdint>

namespace zul {

/// Removes the files of the transfer directory that no entry of a command cache or a command log names, and that
/// nobody has written or read since `unusedSince` (seconds since 1970), and returns how many went. The caches and logs
/// of every server whose file exists are read for it. A file that cannot be examined or removed stays for next time.
int RemoveUnusedTransferFiles(int64_t unusedSince);

}  // namespace zul
