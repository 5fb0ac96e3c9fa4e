#pragma once

#include <cstdint>

namespace zul {

/// A text of the library's string table, for CZulString::LoadString. Many are formats for CZulString::sprintf.
/// The messages of the exceptions have ids too, from 100 to 578, but are reached by their zul::Error.
enum class StringId : uint32_t {
  // Messages and prompts
  ExceptionDetails = 568,
  ServerTimeoutTitle = 1000,
  ServerTimeout = 1001,
  LoginRetry = 1002,
  LoginPrompt = 1003,
  CopySuffix = 1004,
  ErrorOccurred = 1005,
  ExecutingCommand = 1012,
  ExecutingCommandOnServer = 1013,
  CreatingRepeatingEvents = 1056,
  UnexpectedError = 1059,

  // Kinds of access
  AccessRead = 1030,
  AccessModify = 1031,
  AccessDelete = 1032,
  AccessModifyAccess = 1033,
  AccessTakeOwnership = 1034,
  AccessCreate = 1035,

  // Why access is permitted or not
  NoExplicitPermission = 1036,
  ProhibitedForGroups = 1038,
  PermittedForEntity = 1039,
  PermittedForGroups = 1040,
  PermittedForOwner = 1042,
  NoUserNotPermitted = 1043,
  NoGroupNotPermitted = 1044,
  UserLacksRight = 1045,
  GroupsLackRight = 1046,
  NotGrantedToEntity = 1060,
  NotGrantedToEntityOrGroups = 1061,
  NotGrantedToEntityOrGroup = 1064,
  PermittedForGroup = 1065,
  ProhibitedForGroup = 1066,
};

}  // namespace zul
