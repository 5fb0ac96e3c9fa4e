#include "servers/CZulGlobalData.h"

#include "foundation/SharedObject.h"
#include "servers/CZulProcessInfo.h"

using namespace zul;

namespace {

constinit SharedObject<CZulGlobalData> shared("ZUL_SHARED_GLOBAL_DATA");
constinit CZulProcessInfo processInfo;

}  // namespace

std::atomic<bool>& CZulGlobalData::UsersLoaded() { return shared->m_Users.loaded; }

std::atomic<bool>& CZulGlobalData::GroupsLoaded() { return shared->m_Groups.loaded; }

std::atomic<bool>& CZulGlobalData::TypesLoaded() { return shared->m_Types.loaded; }

CZulMutex& CZulGlobalData::UserMutex() { return shared->m_Users.mutex; }

CZulMutex& CZulGlobalData::GroupMutex() { return shared->m_Groups.mutex; }

CZulMutex& CZulGlobalData::TypeMutex() { return shared->m_Types.mutex; }

CZulNotifySet& CZulGlobalData::NotifyReps() { return shared->m_Listeners; }

int32_t CZulGlobalData::NextSID() { return shared->m_NextSID++; }

CZulProcessInfo* CZulGlobalData::GetProcessInfo() { return &processInfo; }

void CZulGlobalData::Destroy() { shared.Close(); }
