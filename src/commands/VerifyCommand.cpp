#include "commands/VerifyCommand.h"

#include <zul/values/CZulOID.h>

namespace zul {

bool VerifyCmdRep::BeforeExecute(bool /*firstHop*/, bool direct) {
  if (!direct) return true;
  const CZulOID known = CZulOID::FindOID(m_LID, m_DID, /*mustExist=*/false);
  if (known.IsNull()) return true;
  // A deleted identifier has DID 0.
  Answer(known.GetDataID() != 0 && IsOfKind(known.GetScope()), known.GetScope(),
         known.GetLastModified(/*fetch=*/false));
  return false;
}

void VerifyCmdRep::Answer(bool exists, Scope scope, const CZulDateTime& lastModified) {
  m_Exists = exists;
  m_Scope = exists ? scope : Scope::NoScope;
  m_LastModified = exists ? lastModified : CZulDateTime::NoDate;
}

}  // namespace zul
