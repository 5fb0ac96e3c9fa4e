// What sessions ask of a user. Without a user table nobody is verified, and nobody may log in remotely.

#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulString.h>

CZulString CZulEntity::GetName() const { return GetDecoratedName(); }

bool CZulUser::GetRemoteLoginAllowed() const { return false; }

bool CZulUser::IsVerified() const { return false; }

void CZulUser::AddSessionRef() const {}

void CZulUser::RemoveSessionRef() const {}
