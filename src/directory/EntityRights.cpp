#include <zul/directory/CZulEntity.h>
#include <zul/foundation/CZulSystemUserScope.h>

bool CZulEntity::CanAdministrateServers() const { return CZulSystemUserScope::IsSystemUser(); }
