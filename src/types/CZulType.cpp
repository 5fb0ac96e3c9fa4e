#include <zul/foundation/CZulString.h>
#include <zul/types/CZulType.h>

#include "values/OIDTemplates.h"

using namespace zul;

template <>
const CZulClassInfo CZulListRep<CZulType>::kClassInfo = Register("CZulListRep_CZulType");
template class CZulList<CZulType>;
template class CZulOIDListT<CZulType>;
template class CZulOIDReferenceT<CZulType>;
template class CZulStreamedCopyT<CZulType>;

constinit const CZulType CZulType::NoType;

CZulString CZulType::GetDecoratedName() const { return IsNull() ? "T<0@0>" : CZulOID::GetDecoratedName(); }

bool CZulType::CanName(Scope scope) const { return IsTypeScope(scope); }
