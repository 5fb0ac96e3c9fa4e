#pragma once

#include <cstdint>
#include <type_traits>
#include <variant>

#include <zul/directory/CZulACL.h>
#include <zul/foundation/CZulString.h>
#include <zul/types/CZulType.h>
#include <zul/types/CZulValue.h>

#include "servers/CZulLogEntryRepT.h"
#include "servers/LogHead.h"

// The records of the changes to types that are made while the type's server is off line. Replaying one sends its
// command again.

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
};

/// The operation `kOperation` with its value, if it has one.
template <TypeOp kOperation, class Value = std::monostate>
struct LoggedTypeChange {
  static constexpr TypeOp kOp = kOperation;

  Value value{};

  void Fields([[maybe_unused]] auto& wire) {
    if constexpr (!std::is_empty_v<Value>) wire(value);
  }
  void Replay(const TypeHead& head) const;
};

using LoggedTypeSetName = LoggedTypeChange<TypeOp::SetName, CZulString>;
using LoggedTypeSetACL = LoggedTypeChange<TypeOp::SetACL, CZulACL>;
using LoggedTypeSetOwner = LoggedTypeChange<TypeOp::SetOwner, RecordedOID>;
using LoggedTypeSetLocal = LoggedTypeChange<TypeOp::SetLocal>;
using LoggedTypeSetParent = LoggedTypeChange<TypeOp::SetParent, RecordedOID>;
using LoggedTypeSetValues = LoggedTypeChange<TypeOp::SetValues, CZulList<CZulValue>>;
using LoggedTypeAddValue = LoggedTypeChange<TypeOp::AddValue, CZulValue>;
using LoggedTypeRemoveValue = LoggedTypeChange<TypeOp::RemoveValue, CZulValue>;
using LoggedTypeDelete = LoggedTypeChange<TypeOp::Delete>;
/// The whole type, so that the insert can be repeated from nothing.
using LoggedTypeInsert = LoggedTypeChange<TypeOp::Insert, CZulType>;
using LoggedTypeReplace = LoggedTypeChange<TypeOp::Replace, CZulType>;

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
