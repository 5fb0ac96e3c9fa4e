#pragma once

#include <cstdint>

#include <zul/types/CZulType.h>

#include "servers/CZulLogEntryRepT.h"
#include "servers/LogHead.h"

// The records of the changes to types that are made while the type's server is off line. Each names its command, and
// replaying one sends that command again.

class CZulTypeSetNameCmdRep;
class CZulTypeSetACLCmdRep;
class CZulTypeSetOwnerCmdRep;
class CZulTypeSetLocalCmdRep;
class CZulTypeSetParentCmdRep;
class CZulTypeSetValuesCmdRep;
class CZulTypeAddValueCmdRep;
class CZulTypeRemoveValueCmdRep;
class CZulTypeDeleteCmdRep;
class CZulTypeInsertCmdRep;
class CZulTypeReplaceCmdRep;

namespace zul {

enum class TypeOp : int32_t {
  SetName = 0,
  SetACL = 1,
  SetOwner = 2,
  SetLocal = 3,
  SetParent = 4,
  SetValues = 5,
  AddValue = 6,
  RemoveValue = 7,
  Delete = 9,
  Insert = 10,
  Replace = 11,
};

struct TypeHead : LogHead {
  TypeOp op{};
  int32_t form = 0;
  /// The new flag of a set-local record, 0 in the others.
  int32_t flag = 0;
  OIDKey type{};

  void Fields(auto& wire) { wire(op, form, flag, type); }

  /// For a change to `type` that the calling thread sends to the type's server.
  static TypeHead For(const CZulType& type, int32_t flag = 0);
  /// The type that the record changes; NoType when it is no longer known, which its server then refuses.
  CZulType FindType() const;
};

/// The record of the type command `Command`: replaying it sends the command again (commands/type/TypeCommands.h).
template <class Command>
struct LoggedTypeChange;

using LoggedTypeSetName = LoggedTypeChange<CZulTypeSetNameCmdRep>;
using LoggedTypeSetACL = LoggedTypeChange<CZulTypeSetACLCmdRep>;
using LoggedTypeSetOwner = LoggedTypeChange<CZulTypeSetOwnerCmdRep>;
using LoggedTypeSetLocal = LoggedTypeChange<CZulTypeSetLocalCmdRep>;
using LoggedTypeSetParent = LoggedTypeChange<CZulTypeSetParentCmdRep>;
using LoggedTypeSetValues = LoggedTypeChange<CZulTypeSetValuesCmdRep>;
using LoggedTypeAddValue = LoggedTypeChange<CZulTypeAddValueCmdRep>;
using LoggedTypeRemoveValue = LoggedTypeChange<CZulTypeRemoveValueCmdRep>;
using LoggedTypeDelete = LoggedTypeChange<CZulTypeDeleteCmdRep>;
using LoggedTypeInsert = LoggedTypeChange<CZulTypeInsertCmdRep>;
using LoggedTypeReplace = LoggedTypeChange<CZulTypeReplaceCmdRep>;

}  // namespace zul

class CZulTypeLogEntryRep final
    : public CZulLogEntryRepT<CZulTypeLogEntryRep, zul::TypeHead, zul::LoggedTypeSetName, zul::LoggedTypeSetACL,
                              zul::LoggedTypeSetOwner, zul::LoggedTypeSetLocal, zul::LoggedTypeSetParent,
                              zul::LoggedTypeSetValues, zul::LoggedTypeAddValue, zul::LoggedTypeRemoveValue,
                              zul::LoggedTypeDelete, zul::LoggedTypeInsert, zul::LoggedTypeReplace> {
 public:
  static constexpr const char* kClassName = "CZulTypeLogEntryRep";
  ~CZulTypeLogEntryRep() override;
};
