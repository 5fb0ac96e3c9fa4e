#include <zul/foundation/CZulDump.h>
#include <zul/objects/CZulBlockable.h>
#include <zul/objects/CZulContact.h>

#include "objects/CZulBlockableOIDRep.h"
#include "objects/ObjectListTemplates.h"
#include "values/OIDTemplates.h"

using namespace zul;

template <>
const CZulClassInfo CZulListRep<CZulBlockable>::kClassInfo = Register("CZulListRep_CZulBlockable");
template class CZulList<CZulBlockable>;
template class CZulOIDListT<CZulBlockable>;
template class CZulOIDReferenceT<CZulBlockable>;
template class CZulObjectListT<CZulBlockable>;

namespace {

const OIDKind kBlockables = OIDKind::Of<CZulBlockableOIDRep>({Scope::Contact, Scope::Resource}, &CZulObject::Verify);

}  // namespace

CZulBlockableOIDRep::CZulBlockableOIDRep() = default;

CZulBlockableOIDRep::CZulBlockableOIDRep(const CZulBlockableOIDRep& other) = default;

CZulBlockableOIDRep::~CZulBlockableOIDRep() = default;

void CZulBlockableOIDRep::DumpClass(CZulDump& dump) const {
  if (GetScope() != Scope::Contact) return CZulObjectOIDRep::DumpClass(dump);
  dump << CZulContact(CZulOID(Self()));
}

CZulBlockable::CZulBlockable(Scope scope, const CZulServer& server, const CZulACL& acl)
    : CZulObject(scope, server, acl) {}

CZulBlockable::CZulBlockable(const CZulBlockable& other, bool saveAsNew)
    : CZulObject(other, saveAsNew, /*onLocalServer=*/false, /*copyTimeBlocking=*/true) {}

CZulBlockable::CZulBlockable(CZulBlockableOIDRep* rep) : CZulObject(rep) {}

CZulBlockable::~CZulBlockable() = default;

bool CZulBlockable::CanName(Scope scope) const { return IsBlockableScope(scope); }
