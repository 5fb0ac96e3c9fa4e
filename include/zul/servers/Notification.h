#pragma once

#include <cstdint>

namespace zul {

/// What a listener can be told, named after the operation of CZulNotify that it calls. `|` makes a mask.
enum class Notification : uint32_t {
  None = 0,
  ObjectInserted = 0x0000'0001,
  ObjectDeleted = 0x0000'0002,
  ObjectChanged = 0x0000'0004,
  ObjectAclChanged = 0x0000'0008,
  TypeInserted = 0x0000'0010,
  TypeDeleted = 0x0000'0020,
  TypeChanged = 0x0000'0040,
  TypeAclChanged = 0x0000'0080,
  UserInserted = 0x0000'0100,
  UserDeleted = 0x0000'0200,
  UserChanged = 0x0000'0400,
  GroupInserted = 0x0000'1000,
  GroupDeleted = 0x0000'2000,
  GroupChanged = 0x0000'4000,
  ServerInserted = 0x0001'0000,
  ServerDeleted = 0x0002'0000,
  ServerChanged = 0x0004'0000,
  ServerSynced = 0x0008'0000,
  AttributeStyleInserted = 0x0010'0000,
  AttributeStyleDeleted = 0x0020'0000,
  AttributeStyleChanged = 0x0040'0000,
  LocalServerDown = 0x0100'0000,
  LongOperation = 0x0200'0000,
  /// Never posted. In a mask it counts as part of LongOperation.
  LongOperationReserved = 0x0400'0000,
  LoginChanged = 0x0800'0000,
  ConflictOccurred = 0x1000'0000,
  PreferencesChanged = 0x2000'0000,
  All = 0xFFFF'FFFF,
};

constexpr Notification operator|(Notification left, Notification right) {
  return Notification{static_cast<uint32_t>(left) | static_cast<uint32_t>(right)};
}

constexpr Notification operator~(Notification mask) { return Notification{~static_cast<uint32_t>(mask)}; }

constexpr bool Overlap(Notification left, Notification right) {
  return (static_cast<uint32_t>(left) & static_cast<uint32_t>(right)) != 0;
}

}  // namespace zul
