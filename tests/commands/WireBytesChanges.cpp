/*
 * Stores a contact under a fixed DID and looks it up again; Contact relies on StoreContact having
 * run.
 */
#include "commands/WireBytesChanges.h"

#include "commands/object/InsertCommands.h"
#include "objects/CZulObjectRep.h"
#include "support/Sessions.h"

namespace zul::test {

void StoreContact() {
  const AsAdministrator administrator;
  const CZulObject contact = NewObjectOf(kLocal, 0, Scope::Contact);
  // Set before the insert, so that the contact is stored under the DID in kContact's bytes.
  contact.SetDataID(kContactDID);
  CZulObjectInsertCmd(contact, Locality::Local, Stamp()).Send(kLocal);
}

CZulObject Contact() { return CZulObject::FindObject(kLocal, kContactDID, /*mustExist=*/true); }

}  // namespace zul::test
