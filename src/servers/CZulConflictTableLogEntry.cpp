/*
 * Applies queued changes to the conflict rows, each through statements borrowed from the database
 * connection that Write is given. The head plays no part in the writing; the queued fields alone
 * pick the rows.
 */
#include "servers/CZulConflictTableLogEntry.h"

#include <zul/servers/CZulServer.h>

#include "database/CZulODBCConnection.h"
#include "database/statements/ConflictTableStatements.h"
#include "database/statements/ObjectStatements.h"
#include "database/statements/ValueStatements.h"

namespace zul {

ConflictHead ConflictHead::For(LID destination) { return {LogHead::For(destination, CZulServer::GetLocalLID()), {}}; }

void QueuedConflictAdd::Write(const ConflictHead& /*head*/, CZulODBCConnection& database) const {
  database.Borrow<CZulODBCConflictTableAddStatement>().Execute(scope, lid, did);
  // The same LID and DID pick the object in both statements below; the scope goes into the
  // conflict row alone.
  const StoredKey object{lid, did};
  database.Borrow<CZulODBCObjectSetConflictStatement>().Execute(Locality::ConflictCopy, object);
  database.Borrow<CZulODBCObjectSetConflictValuesStatement>().Execute(Locality::ConflictCopy, object,
                                                                      Locality::RemoteCopy);
}

void QueuedConflictRemove::Write(const ConflictHead& /*head*/, CZulODBCConnection& database) const {
  // No object or value statement runs here, so this entry does not itself undo the ConflictCopy
  // locality that an add has set.
  database.Borrow<CZulODBCConflictTableRemoveStatement>().Execute(object.GetLocationID(), object.GetDataID());
}

void QueuedConflictRemoveAll::Write(const ConflictHead& /*head*/, CZulODBCConnection& database) const {
  database.Borrow<CZulODBCConflictTableRemoveAllStatement>().Execute(lid);
}

}  // namespace zul

CZulConflictTableLogEntryRep::~CZulConflictTableLogEntryRep() = default;
