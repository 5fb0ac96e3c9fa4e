#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulString.h>

#include "values/OIDTemplates.h"

using namespace zul;

template <>
const CZulClassInfo CZulListRep<CZulUser>::kClassInfo = Register("CZulListRep_CZulUser");
template class CZulList<CZulUser>;
template class CZulOIDListT<CZulUser>;
template class CZulOIDReferenceT<CZulUser>;

constinit const CZulUser CZulUser::Nobody;

CZulString CZulUser::GetDecoratedName() const { return IsNull() ? "U<Nobody>" : CZulOID::GetDecoratedName(); }

bool CZulUser::CanName(Scope scope) const { return scope == Scope::User; }
