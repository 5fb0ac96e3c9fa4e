#pragma once

#include <zul/objects/CZulObject.h>
#include <zul/types/CZulKeyword.h>

#include "commands/CZulCmdRepT.h"
#include "database/CZulODBCConnection.h"
#include "database/Records.h"
#include "objects/ObjectLogEntries.h"

// The commands that remove objects or their value rows. The two that take an object away go through the queue: where
// the object's server is reached, the change is cached and the in-memory copy and its indexes follow at once; the rows
// go when the queue's writer runs the command's database part. The other four are only that database part, which other
// commands run inside their own.

/// Deletes an object on its server and everywhere it is cached. Needs the right to delete objects and the object's
/// delete right (NoDeleteAccess), and refuses a contact that describes a user (ContactBelongsToUser). The object's
/// server decides: once it has taken the delete, the first server on the way removes its copy whatever that copy's
/// own access list says. An object that its server does not know raises InvalidObject; that refusal still removes
/// the local copy, and the sender sees success. Any other refusal is passed on and leaves the local copy as it was.
class CZulObjectDeleteCmdRep final : public CZulCmdRepT<CZulObjectDeleteCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{
      .name = "CZulObjectDeleteCmdRep", .login = true, .logged = true, .fromPeers = true, .rebuiltLogged = false};

  CZulObjectDeleteCmdRep() = default;
  explicit CZulObjectDeleteCmdRep(const CZulObject& object);
  CZulObjectDeleteCmdRep(zul::LID lid, zul::DID did, zul::Scope scope);

  zul::LID GetLID() const { return m_LID; }
  zul::DID GetDID() const { return m_DID; }
  zul::Scope GetScope() const { return m_Scope; }

  void Request(auto& wire) { wire(m_LID, m_DID, m_Scope); }

  bool BeforeExecute(bool firstHop, bool direct) override;
  bool QueueRequest() override;
  /// The value rows, the object's row and its row in the conflict table. Each is gone when it is gone already.
  void Execute(CZulODBCConnection& database) override;
  bool AfterExecute(bool done, bool firstHop, bool direct) override;
  CZulLogEntry MakeLogEntry() const override;

  /// The records of a delete, by the object's key: a handle of an object that was deleted here names none any longer.
  /// A logged `destination` of 0 is the object's server. Neither looks anything up.
  static CZulLogEntry Logged(zul::LID destination, zul::LID lid, zul::DID did, zul::Scope scope);
  static CZulLogEntry Queued(zul::LID destination, zul::LID lid, zul::DID did, zul::Scope scope);

 private:
  zul::LID m_LID = 0;
  zul::DID m_DID = 0;
  zul::Scope m_Scope = zul::Scope::NoScope;
};
using CZulObjectDeleteCmd = CZulCmdT<CZulObjectDeleteCmdRep>;

/// Drops the local server's copy of another server's object: its row and the values of the owner's types. Values of
/// the local server's types and conflict copies stay, and so does the identifier. Nothing is checked or posted.
class CZulObjectDeleteLocalCmdRep final : public CZulCmdRepT<CZulObjectDeleteLocalCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulObjectDeleteLocalCmdRep", .rebuiltLogin = true};

  CZulObjectDeleteLocalCmdRep() = default;
  explicit CZulObjectDeleteLocalCmdRep(const CZulOID& object);
  CZulObjectDeleteLocalCmdRep(zul::LID lid, zul::DID did, zul::Scope scope);

  zul::LID GetLID() const { return m_LID; }
  zul::DID GetDID() const { return m_DID; }
  zul::Scope GetScope() const { return m_Scope; }

  void Request(auto& wire) { wire(m_LID, m_DID, m_Scope); }

  bool QueueRequest() override;
  void Execute(CZulODBCConnection& database) override;
  bool AfterExecute(bool done, bool firstHop, bool direct) override;

  /// The record for the command cache of `destination`. It looks nothing up.
  static CZulLogEntry Queued(zul::LID destination, zul::LID lid, zul::DID did, zul::Scope scope);

 private:
  zul::LID m_LID = 0;
  zul::DID m_DID = 0;
  zul::Scope m_Scope = zul::Scope::NoScope;
};
using CZulObjectDeleteLocalCmd = CZulCmdT<CZulObjectDeleteLocalCmdRep>;

/// Deletes one value row of an object: that of the keyword's type under the keyword's sequence.
class CZulObjectDeleteValueCmdRep final : public CZulCmdRepT<CZulObjectDeleteValueCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulObjectDeleteValueCmdRep", .rebuiltLogin = true};

  CZulObjectDeleteValueCmdRep() = default;
  CZulObjectDeleteValueCmdRep(zul::LID lid, zul::DID did, const CZulKeyword& keyword);

  zul::StoredKey GetRecord() const { return {m_LID, m_DID}; }
  zul::StoredKey GetColumn() const { return {m_ColumnLID, m_ColumnDID}; }
  uint32_t GetSequence() const { return m_Sequence; }

  void Request(auto& wire) { wire(m_LID, m_DID, m_ColumnLID, m_ColumnDID, m_Sequence); }

  void Execute(CZulODBCConnection& database) override;

 private:
  zul::LID m_LID = 0;
  zul::DID m_DID = 0;
  zul::LID m_ColumnLID = 0;
  zul::DID m_ColumnDID = 0;
  /// Stored in 16 bits.
  uint32_t m_Sequence = 0;
};
using CZulObjectDeleteValueCmd = CZulCmdT<CZulObjectDeleteValueCmdRep>;

/// Deletes every value row of an object.
class CZulObjectDeleteValuesCmdRep final : public CZulCmdRepT<CZulObjectDeleteValuesCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulObjectDeleteValuesCmdRep", .rebuiltLogin = true};

  CZulObjectDeleteValuesCmdRep() = default;
  CZulObjectDeleteValuesCmdRep(zul::LID lid, zul::DID did) : m_LID(lid), m_DID(did) {}

  zul::StoredKey GetRecord() const { return {m_LID, m_DID}; }

  void Request(auto& wire) { wire(m_LID, m_DID); }

  void Execute(CZulODBCConnection& database) override;

 private:
  zul::LID m_LID = 0;
  zul::DID m_DID = 0;
};
using CZulObjectDeleteValuesCmd = CZulCmdT<CZulObjectDeleteValuesCmdRep>;

/// Deletes the rows of every object of one server that the local database keeps as copies, with their values; with
/// `conflicts` also the conflict copies. What the local server's types add stays. The copies leave the server's index
/// too, so that the next synchronisation does not count them as held.
class CZulObjectDeleteAllCmdRep final : public CZulCmdRepT<CZulObjectDeleteAllCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulObjectDeleteAllCmdRep", .rebuiltLogin = true};

  CZulObjectDeleteAllCmdRep() = default;
  CZulObjectDeleteAllCmdRep(zul::LID server, bool conflicts) : m_Server(server), m_Conflicts(conflicts) {}

  zul::LID GetServer() const { return m_Server; }
  bool WithConflicts() const { return m_Conflicts; }

  void Request(auto& wire) { wire(m_Server, m_Conflicts); }

  void Execute(CZulODBCConnection& database) override;
  bool AfterExecute(bool done, bool firstHop, bool direct) override;

 private:
  zul::LID m_Server = 0;
  bool m_Conflicts = false;
};
using CZulObjectDeleteAllCmd = CZulCmdT<CZulObjectDeleteAllCmdRep>;

/// The value rows alone of CZulObjectDeleteAllCmdRep.
class CZulObjectDeleteAllValuesCmdRep final : public CZulCmdRepT<CZulObjectDeleteAllValuesCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulObjectDeleteAllValuesCmdRep", .rebuiltLogin = true};

  CZulObjectDeleteAllValuesCmdRep() = default;
  CZulObjectDeleteAllValuesCmdRep(zul::LID server, bool conflicts) : m_Server(server), m_Conflicts(conflicts) {}

  zul::LID GetServer() const { return m_Server; }
  bool WithConflicts() const { return m_Conflicts; }

  void Request(auto& wire) { wire(m_Server, m_Conflicts); }

  void Execute(CZulODBCConnection& database) override;

 private:
  zul::LID m_Server = 0;
  bool m_Conflicts = false;
};
using CZulObjectDeleteAllValuesCmd = CZulCmdT<CZulObjectDeleteAllValuesCmdRep>;

namespace zul {

// The records of the two commands that take an object away need nothing but its identifiers.

struct LoggedObjectDelete {
  static constexpr ObjectOp kOp = ObjectOp::Delete;

  void Fields(auto& /*wire*/) {}
  void Replay(const ObjectHead& head) const;
};

struct QueuedObjectDelete {
  static constexpr ObjectOp kOp = ObjectOp::Delete;

  void Fields(auto& /*wire*/) {}
  void Write(const ObjectHead& head, CZulODBCConnection& database) const;
};

struct QueuedObjectDeleteLocal {
  static constexpr ObjectOp kOp = ObjectOp::DeleteLocal;

  void Fields(auto& /*wire*/) {}
  void Write(const ObjectHead& head, CZulODBCConnection& database) const;
};

}  // namespace zul

// The commands of the other records, which an entry needs whole wherever one of these commands is used.
#include "commands/object/ObjectRecords.h"
