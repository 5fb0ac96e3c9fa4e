/*
 * Answers from the identifiers that this process already holds where it can, and brings the
 * server's index in line with the answer.
 */
#include "commands/VerifyCommand.h"

#include <zul/servers/CZulServer.h>
#include <zul/values/CZulOID.h>

namespace zul {

bool VerifyCmdRep::BeforeExecute(bool /*firstHop*/, bool direct) {
  if (!direct) return true;
  const CZulOID known = CZulOID::FindOID(m_LID, m_DID, /*mustExist=*/false);
  if (known.IsNull()) return true;
  // A deleted identifier has DID 0.
  Answer(known.GetDataID() != 0 && IsOfKind(known.GetScope()), known.GetScope(),
         known.GetLastModified(/*fetch=*/false));
  // False ends the phases here: the database is not asked, and what Answer has just set becomes
  // the reply.
  return false;
}

bool VerifyCmdRep::NoteInIndex(bool done) const {
  if (!done) return false;
  const CZulServer server = CZulServer::FindServer(m_LID);
  // Without a server there is no index to keep, which is no failure.
  if (server.IsNull()) return true;
  if (m_Exists) {
    server.AddOID(CZulOID::MakeOID(m_LID, m_DID, m_Scope));
  } else {
    server.RemoveOID(m_DID);
  }
  return true;
}

void VerifyCmdRep::Answer(bool exists, Scope scope, const CZulDateTime& lastModified) {
  m_Exists = exists;
  m_Scope = exists ? scope : Scope::NoScope;
  m_LastModified = exists ? lastModified : CZulDateTime::NoDate;
}

}  // namespace zul
