#pragma once

#include <zul/servers/CZulServer.h>

#include "commands/CZulCmdRepT.h"

/// A command about one server record: a row of ZULServers and the data cached from it. The record's LID is that of the
/// server that holds the row, not that of the server that it describes.
///
/// Where it executes, it runs Check, and then Prepare, Execute and Finish under the record's write lock. That is taken
/// before the database connection, of which the lock's holder may need one.
class CZulServerCmdRep : public CZulCmdRep {
 public:
  CZulServerCmdRep() = default;
  explicit CZulServerCmdRep(const CZulServer& server);

  /// The record's LID and DID.
  zul::OIDKey RecordKey() const { return {m_RecordLID, m_RecordDID}; }

  void Request(auto& wire) { wire(m_RecordLID, m_RecordDID); }

  bool BeforeExecute(bool firstHop, bool direct) override;
  bool AfterExecute(bool done, bool firstHop, bool direct) override;

 protected:
  /// Raises InvalidServer when there is no such record.
  virtual CZulServer Record() const;

  /// Raises unless the request is allowed.
  virtual void Check() const {}
  /// False when there is nothing to execute.
  virtual bool Prepare(const CZulServer& /*server*/) { return true; }
  /// Brings the cached data in line with the rows.
  virtual void Finish(const CZulServer& /*server*/) {}

  zul::LID m_RecordLID = 0;
  zul::DID m_RecordDID = 0;

 private:
  CZulServer m_Locked;
};

namespace zul {

/// The server whose own LID is `lid`; raises InvalidServer when none is known.
CZulServer ServerOf(LID lid);

/// Raises CannotManageServers unless the session's effective user on `lid` may.
void RequireServerRight(LID lid);

}  // namespace zul
