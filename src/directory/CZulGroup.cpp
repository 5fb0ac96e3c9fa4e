#include <zul/directory/CZulGroup.h>
#include <zul/foundation/CZulString.h>

#include "values/OIDTemplates.h"

using namespace zul;

template <>
const CZulClassInfo CZulListRep<CZulGroup>::kClassInfo = Register("CZulListRep_CZulGroup");
template class CZulList<CZulGroup>;
template class CZulOIDListT<CZulGroup>;
template class CZulOIDReferenceT<CZulGroup>;

constinit const CZulGroup CZulGroup::NoGroup;

CZulString CZulGroup::GetDecoratedName() const { return IsNull() ? "G<NoGroup>" : CZulOID::GetDecoratedName(); }

bool CZulGroup::CanName(Scope scope) const { return scope == Scope::Group; }
