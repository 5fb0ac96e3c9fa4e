#pragma once

#include <type_traits>
#include <variant>

#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulUser.h>
#include <zul/servers/Notification.h>
#include <zul/types/CZulType.h>
#include <zul/types/CZulValue.h>
#include <zul/values/CZulDateTime.h>

#include "commands/CZulCmdRepT.h"
#include "commands/VerifyCommand.h"
#include "database/CZulODBCConnection.h"
#include "database/Records.h"
#include "types/TypeLogEntries.h"
#include "values/OIDWire.h"

class CZulTypeRep;

namespace zul {

/// The traits of a change to a type, which users ask the type's server for.
constexpr CommandTraits TypeChangeTraits(const char* name) {
  return {.name = name, .login = true, .logged = true, .fromPeers = true, .rebuiltLogged = false};
}

/// The name as its column keeps it: 80 characters.
CZulString TypeNameOf(const CZulString& name);

/// The row of a type as its cached data says.
CZulODBCTypeRecord RowOf(const CZulType& type);
/// Caches the row as the type's data, replacing what was there.
void CacheRow(const CZulType& type, const CZulODBCTypeRecord& row);

/// `Command` declares its `kOp` and the `RecordValue` that its record holds besides the head, std::monostate for
/// none. Replaying the record sends the command again: made by the command's static `Replayed(head, value)` where it
/// has one, from the recorded type alone where the record holds no value, from the type carried whole where the value
/// is one, and otherwise from the recorded type and what the command's `FromRecord` makes of the value.
template <class Command>
struct LoggedTypeChange {
  using Value = typename Command::RecordValue;
  static constexpr TypeOp kOp = Command::kOp;

  Value value{};

  void Fields([[maybe_unused]] auto& wire) {
    if constexpr (!std::is_empty_v<Value>) wire(value);
  }
  void Replay(const TypeHead& head) const { Replayed(head).Send(head.destination); }

 private:
  CZulCmdT<Command> Replayed(const TypeHead& head) const {
    if constexpr (requires { Command::Replayed(head, value); }) {
      return Command::Replayed(head, value);
    } else if constexpr (std::is_empty_v<Value>) {
      return CZulCmdT<Command>(head.FindType());
    } else if constexpr (std::is_same_v<Value, CZulType>) {
      return CZulCmdT<Command>(value);
    } else {
      return CZulCmdT<Command>(head.FindType(), Command::FromRecord(value));
    }
  }
};

/// The log entry of the change `Command`, whose record holds `value` if the command records one.
template <class Command>
CZulLogEntry TypeLogEntry(const TypeHead& head, const auto&... value) {
  return CZulTypeLogEntryRep::Logged(head, LoggedTypeChange<Command>{value...});
}

}  // namespace zul

/// A change to one stored type, which ends where the type's server is reached: the row first, then the cached data,
/// the server's type change mark and the listeners. The first server on the way repeats it on its local copy.
///
/// A change to what is there already does nothing.
class CZulTypeChangeCmdRep : public CZulCmdRep {
 public:
  CZulTypeChangeCmdRep() = default;
  /// With NoDate for `timestamp`, the time of the change, the executing server reads its own clock.
  CZulTypeChangeCmdRep(const CZulType& type, const CZulDateTime& timestamp);

  /// The type's LID and DID.
  zul::OIDKey Key() const { return {m_LID, m_DID}; }

  void Reply(auto& wire) { wire(m_Timestamp); }

  /// What the record makes of its value for the constructor, where a command takes another thing than it records.
  static const auto& FromRecord(const auto& value) { return value; }

  bool BeforeExecute(bool firstHop, bool direct) final;
  bool AfterExecute(bool done, bool firstHop, bool direct) final;

 protected:
  /// Raises unless the effective user may make the change.
  virtual void Check(const CZulType& type) const = 0;
  virtual bool Changes(const CZulType& type) const = 0;
  virtual void Apply(CZulTypeRep& data) const = 0;
  /// Repeats the change on the local copy, with the time that it got.
  virtual void Mirror() const = 0;
  virtual zul::Notification Announcement() const { return zul::Notification::TypeChanged; }
  /// Ends what Check reserved in the table: the name that the type left, or when the change failed the one that it
  /// did not get.
  virtual void Release(const CZulType& /*type*/, const CZulString& /*formerInternalName*/, bool /*done*/) const {}
  /// Set by a Check that reserved a name.
  mutable bool m_Reserved = false;

  /// Raises InvalidType when the type is unknown on its server.
  CZulType Type() const;
  /// Raises CannotModifyTypes unless the effective user may modify types or owns this one; and TypeInUse for a
  /// predefined type, when `predefined` says so.
  void RequireModifyRight(const CZulType& type, bool predefinedToo) const;

  /// The log entry of the change `Command` to the type, whose record holds `value` if the command records one.
  template <class Command>
  CZulLogEntry Recorded(const auto&... value) const {
    return zul::TypeLogEntry<Command>(zul::TypeHead::For(Type()), value...);
  }

  /// Runs a zul::TypeUpdate on the type's row.
  template <class Statement>
  void Store(CZulODBCConnection& database, const auto&... values) const {
    database.Borrow<Statement>().Execute(values..., m_Timestamp, m_LID, m_DID);
  }

  zul::LID m_LID = 0;
  zul::DID m_DID = 0;
  CZulDateTime m_Timestamp = CZulDateTime::NoDate;
};

/// Renames a type and gives it the internal name of the new name. A predefined type keeps its name.
class CZulTypeSetNameCmdRep final : public CZulCmdRepT<CZulTypeSetNameCmdRep, CZulTypeChangeCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits = zul::TypeChangeTraits("CZulTypeSetNameCmdRep");
  static constexpr zul::TypeOp kOp = zul::TypeOp::SetName;
  using RecordValue = CZulString;

  CZulTypeSetNameCmdRep() = default;
  CZulTypeSetNameCmdRep(const CZulType& type, const CZulString& name,
                        const CZulDateTime& timestamp = CZulDateTime::NoDate);

  void Request(auto& wire) { wire(m_LID, m_DID, m_Timestamp, m_Name); }
  void Execute(CZulODBCConnection& database) override;
  CZulLogEntry MakeLogEntry() const override;

 private:
  void Check(const CZulType& type) const override;
  bool Changes(const CZulType& type) const override;
  void Apply(CZulTypeRep& data) const override;
  void Mirror() const override;
  void Release(const CZulType& type, const CZulString& formerInternalName, bool done) const override;

  CZulString m_Name;
};
using CZulTypeSetNameCmd = CZulCmdT<CZulTypeSetNameCmdRep>;

/// Gives a type to another owner. The owner travels whole, but only its identity is taken from the request.
class CZulTypeSetOwnerCmdRep final : public CZulCmdRepT<CZulTypeSetOwnerCmdRep, CZulTypeChangeCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits = zul::TypeChangeTraits("CZulTypeSetOwnerCmdRep");
  static constexpr zul::TypeOp kOp = zul::TypeOp::SetOwner;
  using RecordValue = zul::RecordedOID;

  CZulTypeSetOwnerCmdRep() = default;
  CZulTypeSetOwnerCmdRep(const CZulType& type, const CZulUser& owner,
                         const CZulDateTime& timestamp = CZulDateTime::NoDate);

  static CZulUser FromRecord(const zul::RecordedOID& owner) { return CZulUser(owner.MakeOID()); }

  const CZulUser& Owner() const { return m_Owner; }

  void Request(auto& wire) { wire(m_LID, m_DID, m_Timestamp, zul::InFullAsReference(m_Owner)); }
  void Execute(CZulODBCConnection& database) override;
  CZulLogEntry MakeLogEntry() const override;

 private:
  void Check(const CZulType& type) const override;
  bool Changes(const CZulType& type) const override;
  void Apply(CZulTypeRep& data) const override;
  void Mirror() const override;

  CZulUser m_Owner;
};
using CZulTypeSetOwnerCmd = CZulCmdT<CZulTypeSetOwnerCmdRep>;

/// Gives a type another access list. The owner stays.
class CZulTypeSetACLCmdRep final : public CZulCmdRepT<CZulTypeSetACLCmdRep, CZulTypeChangeCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits = zul::TypeChangeTraits("CZulTypeSetACLCmdRep");
  static constexpr zul::TypeOp kOp = zul::TypeOp::SetACL;
  using RecordValue = CZulACL;

  CZulTypeSetACLCmdRep() = default;
  CZulTypeSetACLCmdRep(const CZulType& type, const CZulACL& acl, const CZulDateTime& timestamp = CZulDateTime::NoDate);

  void Request(auto& wire) { wire(m_LID, m_DID, m_Timestamp, m_ACL); }
  void Execute(CZulODBCConnection& database) override;
  CZulLogEntry MakeLogEntry() const override;

 private:
  void Check(const CZulType& type) const override;
  bool Changes(const CZulType& type) const override;
  void Apply(CZulTypeRep& data) const override;
  void Mirror() const override;
  zul::Notification Announcement() const override { return zul::Notification::TypeAclChanged; }

  CZulACL m_ACL;
};
using CZulTypeSetACLCmd = CZulCmdT<CZulTypeSetACLCmdRep>;

class CZulTypeSetLocalCmdRep final : public CZulCmdRepT<CZulTypeSetLocalCmdRep, CZulTypeChangeCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits = zul::TypeChangeTraits("CZulTypeSetLocalCmdRep");
  static constexpr zul::TypeOp kOp = zul::TypeOp::SetLocal;
  using RecordValue = std::monostate;

  CZulTypeSetLocalCmdRep() = default;
  CZulTypeSetLocalCmdRep(const CZulType& type, bool isLocal, const CZulDateTime& timestamp = CZulDateTime::NoDate);
  /// The record holds no value: the new flag is in its head.
  static CZulCmdT<CZulTypeSetLocalCmdRep> Replayed(const zul::TypeHead& head, std::monostate value);

  void Request(auto& wire) { wire(m_LID, m_DID, m_Timestamp, m_IsLocal); }
  void Execute(CZulODBCConnection& database) override;
  CZulLogEntry MakeLogEntry() const override;

 private:
  void Check(const CZulType& type) const override;
  bool Changes(const CZulType& type) const override;
  void Apply(CZulTypeRep& data) const override;
  void Mirror() const override;

  bool m_IsLocal = false;
};
using CZulTypeSetLocalCmd = CZulCmdT<CZulTypeSetLocalCmdRep>;

/// Files a type under another; NoType for none. A parent of its own descendants raises InvalidType.
class CZulTypeSetParentCmdRep final : public CZulCmdRepT<CZulTypeSetParentCmdRep, CZulTypeChangeCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits = zul::TypeChangeTraits("CZulTypeSetParentCmdRep");
  static constexpr zul::TypeOp kOp = zul::TypeOp::SetParent;
  using RecordValue = zul::RecordedOID;

  CZulTypeSetParentCmdRep() = default;
  CZulTypeSetParentCmdRep(const CZulType& type, const CZulType& parent,
                          const CZulDateTime& timestamp = CZulDateTime::NoDate);

  /// The recorded parent as the table knows it now; NoType for none.
  static CZulType FromRecord(const zul::RecordedOID& parent);

  zul::OIDKey Parent() const { return m_Parent; }

  void Request(auto& wire) { wire(m_LID, m_DID, m_Timestamp, m_Parent); }
  void Execute(CZulODBCConnection& database) override;
  CZulLogEntry MakeLogEntry() const override;

 private:
  void Check(const CZulType& type) const override;
  bool Changes(const CZulType& type) const override;
  void Apply(CZulTypeRep& data) const override;
  void Mirror() const override;

  /// The parent's LID and DID, both 0 for none.
  zul::OIDKey m_Parent;
};
using CZulTypeSetParentCmd = CZulCmdT<CZulTypeSetParentCmdRep>;

/// Stores a new type, or a deleted one again under the DID that it had. The choice list is not stored with it.
class CZulTypeInsertCmdRep final : public CZulCmdRepT<CZulTypeInsertCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits = zul::TypeChangeTraits("CZulTypeInsertCmdRep");
  static constexpr zul::TypeOp kOp = zul::TypeOp::Insert;
  using RecordValue = CZulType;

  CZulTypeInsertCmdRep() = default;
  explicit CZulTypeInsertCmdRep(const CZulType& type, const CZulDateTime& timestamp = CZulDateTime::NoDate);
  /// The record carries the whole type, so that the insert can be repeated from nothing, at the type's own time.
  static CZulCmdT<CZulTypeInsertCmdRep> Replayed(const zul::TypeHead& head, const CZulType& type);

  const CZulType& GetType() const { return m_Type; }
  /// The DID and the time that the type's server gave it; the first server gives them to the type once it is stored.
  zul::DID GivenDID() const { return m_DID; }
  const CZulDateTime& Timestamp() const { return m_Timestamp; }

  void Request(auto& wire) { wire(m_Type, m_Timestamp); }
  void Reply(auto& wire) { wire(m_DID, m_Timestamp); }

  bool BeforeExecute(bool firstHop, bool direct) override;
  void Execute(CZulODBCConnection& database) override;
  bool AfterExecute(bool done, bool firstHop, bool direct) override;
  CZulLogEntry MakeLogEntry() const override;
  /// The record is made once the type has its DID, so that its server stores it under the DID that the changes logged
  /// after it name.
  void Log() override;

 private:
  bool IsInOurCopy() const;

  CZulType m_Type;
  CZulDateTime m_Timestamp = CZulDateTime::NoDate;
  zul::DID m_DID = 0;
  bool m_Reserved = false;
};
using CZulTypeInsertCmd = CZulCmdT<CZulTypeInsertCmdRep>;

/// Deletes a type and its choice list. One that objects carry, or a predefined one, raises TypeInUse.
class CZulTypeDeleteCmdRep final : public CZulCmdRepT<CZulTypeDeleteCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits = zul::TypeChangeTraits("CZulTypeDeleteCmdRep");
  static constexpr zul::TypeOp kOp = zul::TypeOp::Delete;
  using RecordValue = std::monostate;

  CZulTypeDeleteCmdRep() = default;
  explicit CZulTypeDeleteCmdRep(const CZulType& type);

  zul::OIDKey Key() const { return {m_LID, m_DID}; }

  void Request(auto& wire) { wire(m_LID, m_DID); }

  bool BeforeExecute(bool firstHop, bool direct) override;
  void Execute(CZulODBCConnection& database) override;
  bool AfterExecute(bool done, bool firstHop, bool direct) override;
  CZulLogEntry MakeLogEntry() const override;

 private:
  zul::LID m_LID = 0;
  zul::DID m_DID = 0;
};
using CZulTypeDeleteCmd = CZulCmdT<CZulTypeDeleteCmdRep>;

/// Deletes our copy of a type that its server has deleted, with every value that objects have of it. Nothing is
/// checked.
class CZulTypeDeleteLocalCmdRep final : public CZulCmdRepT<CZulTypeDeleteLocalCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulTypeDeleteLocalCmdRep", .rebuiltLogin = true};

  CZulTypeDeleteLocalCmdRep() = default;
  explicit CZulTypeDeleteLocalCmdRep(const CZulType& type);

  zul::OIDKey Key() const { return {m_LID, m_DID}; }

  void Request(auto& wire) { wire(m_LID, m_DID); }

  void Execute(CZulODBCConnection& database) override;
  bool AfterExecute(bool done, bool firstHop, bool direct) override;

 private:
  zul::LID m_LID = 0;
  zul::DID m_DID = 0;
};
using CZulTypeDeleteLocalCmd = CZulCmdT<CZulTypeDeleteLocalCmdRep>;

/// Caches a type's row as its data. The choice list comes with a command of its own.
class CZulTypeFetchCmdRep final : public CZulCmdRepT<CZulTypeFetchCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulTypeFetchCmdRep", .fromPeers = true};

  CZulTypeFetchCmdRep() = default;
  explicit CZulTypeFetchCmdRep(const CZulType& type);

  zul::OIDKey Key() const { return {m_LID, m_DID}; }
  const CZulType& GetType() const { return m_Type; }

  void Request(auto& wire) { wire(m_LID, m_DID); }
  void Reply(auto& wire) { wire(m_Type); }

  void Execute(CZulODBCConnection& database) override;

 private:
  zul::LID m_LID = 0;
  zul::DID m_DID = 0;
  CZulType m_Type;
};
using CZulTypeFetchCmd = CZulCmdT<CZulTypeFetchCmdRep>;

/// Whether a type exists, and when it last changed.
class CZulTypeVerifyCmdRep final : public CZulCmdRepT<CZulTypeVerifyCmdRep, zul::VerifyCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulTypeVerifyCmdRep", .fromPeers = true};

  using CZulCmdRepT::CZulCmdRepT;

  void Execute(CZulODBCConnection& database) override;
  bool AfterExecute(bool done, bool firstHop, bool direct) override;

 private:
  bool IsOfKind(zul::Scope scope) const override { return zul::IsTypeScope(scope); }
};
using CZulTypeVerifyCmd = CZulCmdT<CZulTypeVerifyCmdRep>;

/// Fills the type table with the types of every server that the local database holds.
class CZulTypeTableLoadCmdRep final : public CZulCmdRepT<CZulTypeTableLoadCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulTypeTableLoadCmdRep"};

  const CZulOIDListT<CZulType>& Types() const { return m_Types; }

  void Reply(auto& wire) { wire(zul::ListById(m_Types)); }

  void Execute(CZulODBCConnection& database) override;
  bool AfterExecute(bool done, bool firstHop, bool direct) override;
  void DumpFields(CZulDump& dump) const override;
  /// Puts the loaded types into the table of types; the server calls it when it loads them straight from the database.
  void EnterLoaded() const;

 private:
  CZulOIDListT<CZulType> m_Types;
};
using CZulTypeTableLoadCmd = CZulCmdT<CZulTypeTableLoadCmdRep>;

/// Rewrites a type's row from the type that it carries, which has the data that its server is to keep.
class CZulTypeReplaceCmdRep final : public CZulCmdRepT<CZulTypeReplaceCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits = zul::TypeChangeTraits("CZulTypeReplaceCmdRep");
  static constexpr zul::TypeOp kOp = zul::TypeOp::Replace;
  using RecordValue = CZulType;

  CZulTypeReplaceCmdRep() = default;
  explicit CZulTypeReplaceCmdRep(const CZulType& type, const CZulDateTime& timestamp = CZulDateTime::NoDate);

  const CZulType& GetType() const { return m_Type; }

  void Request(auto& wire) { wire(m_Type, m_Timestamp); }
  void Reply(auto& wire) { wire(m_Timestamp); }

  bool BeforeExecute(bool firstHop, bool direct) override;
  void Execute(CZulODBCConnection& database) override;
  bool AfterExecute(bool done, bool firstHop, bool direct) override;
  CZulLogEntry MakeLogEntry() const override;

 private:
  CZulType m_Type;
  CZulDateTime m_Timestamp = CZulDateTime::NoDate;
  CZulList<CZulValue> m_Choices;
  bool m_Reserved = false;
};
using CZulTypeReplaceCmd = CZulCmdT<CZulTypeReplaceCmdRep>;

/// Deletes all types of one server, with their choice lists, from the local database and the table.
class CZulTypeTableDeleteAllCmdRep final : public CZulCmdRepT<CZulTypeTableDeleteAllCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulTypeTableDeleteAllCmdRep", .rebuiltLogin = true};

  CZulTypeTableDeleteAllCmdRep() = default;
  explicit CZulTypeTableDeleteAllCmdRep(zul::LID lid) : m_LID(lid) {}

  void Request(auto& wire) { wire(m_LID); }

  void Execute(CZulODBCConnection& database) override;
  bool AfterExecute(bool done, bool firstHop, bool direct) override;
  void DumpFields(CZulDump& dump) const override;

 private:
  zul::LID m_LID = 0;
};
using CZulTypeTableDeleteAllCmd = CZulCmdT<CZulTypeTableDeleteAllCmdRep>;
