#include <zul/directory/CZulEntity.h>
#include <zul/foundation/CZulSystemUserScope.h>

int32_t CZulEntity::GetEffectiveRights() const { return CZulSystemUserScope::IsSystemUser() ? kAllRights : 0; }

bool CZulEntity::operator<(const CZulEntity& other) const { return CZulOID::operator<(other); }
