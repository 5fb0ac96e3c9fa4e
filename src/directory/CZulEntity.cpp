#include <zul/directory/CZulEntity.h>

#include "values/OIDTemplates.h"

using namespace zul;

template <>
const CZulClassInfo CZulListRep<CZulEntity>::kClassInfo = Register("CZulListRep_CZulEntity");
template class CZulList<CZulEntity>;
template class CZulOIDListT<CZulEntity>;
template class CZulOIDReferenceT<CZulEntity>;

bool CZulEntity::CanName(Scope scope) const { return IsEntityScope(scope); }
