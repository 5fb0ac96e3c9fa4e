#pragma once

#include <string_view>

class CZulException;

namespace zul {

/// SQL states that mean the same on every engine, because the dialect maps the engine's own to them.
namespace sqlstate {
inline constexpr std::string_view kCannotConnect = "08001";
inline constexpr std::string_view kConnectionLost = "08S01";
inline constexpr std::string_view kTooLong = "22001";
inline constexpr std::string_view kDuplicateKey = "23000";
inline constexpr std::string_view kReadOnly = "25006";
inline constexpr std::string_view kBusy = "40001";
inline constexpr std::string_view kFull = "53100";
inline constexpr std::string_view kStorage = "58030";
inline constexpr std::string_view kGeneral = "S1000";
}  // namespace sqlstate

enum class Failure {
  DuplicateKey,
  /// The request is not at fault and may succeed later: a deadlock, or a busy, full, damaged or lost database.
  Transient,
  /// A refusal, or an exception that is not the database's.
  Other,
};

Failure Classify(const CZulException& exception);

}  // namespace zul
