#pragma once

#include <cstdint>
#include <ctime>

namespace zul {

/// The system's zone rules. Instants are seconds since 1970-01-01 00:00:00 GMT, and offsets are seconds east of
/// Greenwich. The system is asked once about each day; after that a look-up takes no lock and makes no call.
class TimeZone {
 public:
  TimeZone() = delete;

  static int32_t OffsetAt(int64_t instant);
  /// The offset that holds at present outside daylight time.
  static int32_t StandardOffset();
  /// When the local clock shows `clock`, which counts like an instant. Of a time that is shown twice `repeated` chooses
  /// the second; one that is skipped is read by the offset before the change.
  static int64_t InstantOf(int64_t clock, bool repeated);
  /// Unlike the others, this asks the system each time.
  static std::tm FieldsAt(int64_t instant);

  /// Reads the rules again. No other thread may use them meanwhile.
  static void Reload();
};

}  // namespace zul
