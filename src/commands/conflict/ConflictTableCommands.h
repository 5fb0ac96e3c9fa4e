#pragma once

#include <zul/objects/CZulObject.h>

#include "commands/CZulCmdRepT.h"
#include "foundation/SharedContainers.h"
#include "servers/LogHead.h"

// The commands that keep the conflict table and its rows in step. The conflict table sends them to the local server,
// over a slot or within the server, which hand the command itself over, so only Add and Remove write their fields.
// Add and Remove go into the command cache of the object's server, in order with the object's own changes, and change
// the shared table at once.

/// Records an object as in conflict. An object that is not cached here gets its row, but no entry in the shared table.
class CZulConflictTableAddCmdRep final : public CZulCmdRepT<CZulConflictTableAddCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulConflictTableAddCmdRep"};

  CZulConflictTableAddCmdRep() = default;
  explicit CZulConflictTableAddCmdRep(const CZulObject& object);

  void Request(auto& wire) { wire(m_Scope, m_LID, m_DID); }

  bool QueueRequest() override;
  void Execute(CZulODBCConnection& database) override;
  bool AfterExecute(bool done, bool firstHop, bool direct) override;

 private:
  zul::Scope m_Scope = zul::Scope::NoScope;
  zul::LID m_LID = 0;
  zul::DID m_DID = 0;
};
using CZulConflictTableAddCmd = CZulCmdT<CZulConflictTableAddCmdRep>;

/// Resolves a conflict with the version that the command carries: the conflict copy goes, the object is read again
/// from its server, and the chosen version is stored there. An object whose server is unknown or off line raises
/// ConflictNotRecorded; one that its server no longer has only leaves the table.
class CZulConflictTableRemoveCmdRep final : public CZulCmdRepT<CZulConflictTableRemoveCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulConflictTableRemoveCmdRep"};

  CZulConflictTableRemoveCmdRep() = default;
  /// Without `writeBack` the object only leaves the table: its server no longer has it.
  CZulConflictTableRemoveCmdRep(const CZulObject& chosen, bool writeBack);

  void Request(auto& wire) { wire(m_Chosen, m_WriteBack); }

  bool BeforeExecute(bool firstHop, bool direct) override;
  bool QueueRequest() override;
  void Execute(CZulODBCConnection& database) override;
  bool AfterExecute(bool done, bool firstHop, bool direct) override;

 private:
  zul::RecordedOID Identity() const { return zul::RecordedOID::Of(m_Chosen); }
  /// The conflict copy goes and the object is read again; false when that fails.
  bool Refresh(const CZulObject& object) const;
  void WriteBack(const CZulObject& object) const;

  CZulStreamedCopyT<CZulObject> m_Chosen;
  bool m_WriteBack = true;
};
using CZulConflictTableRemoveCmd = CZulCmdT<CZulConflictTableRemoveCmdRep>;

/// Forgets the conflicts of one server, whose record is being deleted or whose copies go. It is queued in the local
/// server's cache, since that server's cache goes with its record, and its rows go after all that was queued before,
/// the adds of that server among it.
class CZulConflictTableRemoveAllCmdRep final : public CZulCmdRepT<CZulConflictTableRemoveAllCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulConflictTableRemoveAllCmdRep"};

  CZulConflictTableRemoveAllCmdRep() = default;
  explicit CZulConflictTableRemoveAllCmdRep(zul::LID lid);

  void Execute(CZulODBCConnection& database) override;
  bool AfterExecute(bool done, bool firstHop, bool direct) override;
  bool QueueRequest() override;

 private:
  zul::LID m_LID = 0;
};
using CZulConflictTableRemoveAllCmd = CZulCmdT<CZulConflictTableRemoveAllCmdRep>;

/// Reads every conflict row of the local database.
class CZulConflictTableLoadCmdRep final : public CZulCmdRepT<CZulConflictTableLoadCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulConflictTableLoadCmdRep"};

  CZulConflictTableLoadCmdRep() = default;

  const zul::SharedVector<zul::RecordedOID>& Rows() const { return m_Rows; }

  void Execute(CZulODBCConnection& database) override;

 private:
  zul::SharedVector<zul::RecordedOID> m_Rows;
};
using CZulConflictTableLoadCmd = CZulCmdT<CZulConflictTableLoadCmdRep>;
