#include <zul/directory/CZulACL.h>
#include <zul/foundation/CZulDump.h>
#include <zul/objects/CZulProject.h>

#include "values/OIDTemplates.h"

using namespace zul;

template <>
const CZulClassInfo CZulListRep<CZulProject>::kClassInfo = Register("CZulListRep_CZulProject");
template class CZulList<CZulProject>;
template class CZulOIDListT<CZulProject>;
template class CZulOIDReferenceT<CZulProject>;

CZulProject::CZulProject(const CZulServer& server) : CZulObject(Scope::Project, server, CZulACL::NoACL) {}

CZulProject::CZulProject(const CZulProject& src, bool saveAsNew)
    : CZulObject(src, saveAsNew, /*onLocalServer=*/false, /*copyTimeBlocking=*/true) {}

CZulProject::~CZulProject() = default;

bool CZulProject::CanName(Scope scope) const { return scope == Scope::Project; }

CZulDump& operator<<(CZulDump& dump, const CZulProject& project) {
  if (dump.IsVerbose()) dump << "CZulProject: " << brief << verbose;
  return dump << static_cast<const CZulOID&>(project);
}
