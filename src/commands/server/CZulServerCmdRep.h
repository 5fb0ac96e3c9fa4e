#pragma once

#include <zul/servers/CZulServer.h>

#include "commands/CZulCmdRepT.h"

/// A command about one server record: a row of ZULServers and the data cached from it. The record's LID is that of the
/// server that holds the row, not that of the server that it describes.
class CZulServerCmdRep : public CZulCmdRep {
 public:
  CZulServerCmdRep() = default;
  explicit CZulServerCmdRep(const CZulServer& server);

  void Request(auto& wire) { wire(m_RecordLID, m_RecordDID); }

  bool AfterExecute(bool done, bool firstHop, bool direct) override;

 protected:
  /// Raises InvalidServer when there is no such record.
  virtual CZulServer Record() const;

  /// Keeps others from the record until AfterExecute. Taken in BeforeExecute, so that nobody holds a database
  /// connection while waiting for a lock whose holder needs one.
  void Lock(const CZulServer& server);

  zul::LID m_RecordLID = 0;
  zul::DID m_RecordDID = 0;
};

namespace zul {

/// The server whose own LID is `lid`; raises InvalidServer when none is known.
CZulServer ServerOf(LID lid);

/// Raises CannotManageServers unless the session's effective user on `lid` may.
void RequireServerRight(LID lid);

}  // namespace zul
