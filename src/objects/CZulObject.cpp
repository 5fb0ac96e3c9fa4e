#include <zul/foundation/CZulString.h>
#include <zul/objects/CZulObject.h>

#include "values/OIDTemplates.h"

using namespace zul;

template <>
const CZulClassInfo CZulListRep<CZulObject>::kClassInfo = Register("CZulListRep_CZulObject");
template class CZulList<CZulObject>;
template class CZulOIDListT<CZulObject>;
template class CZulOIDReferenceT<CZulObject>;
template class CZulStreamedCopyT<CZulObject>;

constinit const CZulObject CZulObject::NoObject;

CZulObject::~CZulObject() = default;

CZulString CZulObject::GetDecoratedName() const { return IsNull() ? "O<NoObject>" : CZulOID::GetDecoratedName(); }

bool CZulObject::CanName(Scope scope) const { return IsObjectScope(scope); }
