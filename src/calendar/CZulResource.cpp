/*
 * Stores a resource's name, location, contact and type as keywords on the object itself, each
 * found by its predefined type, so the getters and setters share no state but the object.
 */
#include <zul/calendar/CZulResource.h>
#include <zul/foundation/CZulDump.h>

#include "calendar/ValueFields.h"
#include "values/OIDTemplates.h"

using namespace zul;

// Stands ahead of the instantiations below, since C++ requires a specialization to be declared
// before any use that would instantiate the general template.
template <>
const CZulClassInfo CZulListRep<CZulResource>::kClassInfo = Register("CZulListRep_CZulResource");
template class CZulList<CZulResource>;
template class CZulOIDListT<CZulResource>;

CZulResource::CZulResource(const CZulServer& server, const CZulACL& acl) : CZulResource(GeneralResource, server, acl) {}

CZulResource::CZulResource(ResourceType type, const CZulServer& server, const CZulACL& acl)
    : CZulBlockable(Scope::Resource, server, acl) {
  // Runs in the body because the type is written to the object that the base constructor sets up.
  SetResourceType(type);
}

CZulResource::CZulResource(const CZulResource& other, bool saveAsNew) : CZulBlockable(other, saveAsNew) {}

CZulResource::~CZulResource() = default;

bool CZulResource::CanName(Scope scope) const { return scope == Scope::Resource; }

CZulString CZulResource::GetName() const { return ReadText(*this, Predefined::Resource_Name); }
void CZulResource::SetName(const CZulString& name) const { WriteText(*this, Predefined::Resource_Name, name); }
CZulString CZulResource::GetLocation() const { return ReadText(*this, Predefined::Resource_Location); }
void CZulResource::SetLocation(const CZulString& location) const {
  WriteText(*this, Predefined::Resource_Location, location);
}

// The NoOID keyword serves only as the pattern to search with; with no contact stored, the result
// is a default CZulOID.
CZulOID CZulResource::GetContact() const {
  const CZulKeyword found =
      GetFirstKeyword(CZulOIDKeyword(Predefined::Resource_Contact, CZulOID::NoOID, ServerOf(*this)));
  return found.IsNull() ? CZulOID() : CZulOIDKeyword(found).GetValue();
}

void CZulResource::SetContact(const CZulOID& contact) const {
  const CZulOIDKeyword value(Predefined::Resource_Contact, contact, ServerOf(*this));
  // NoOID clears the contact by removal, so that no keyword naming nothing is stored.
  if (contact == CZulOID::NoOID) return RemoveKeywords(value);
  ReplaceKeyword(value);
}

// The stored integer is cast unchecked, so a number without an enumerator reaches the caller as it
// is.
CZulResource::ResourceType CZulResource::GetResourceType() const {
  return static_cast<ResourceType>(ReadInt(*this, Predefined::Resource_Type));
}

void CZulResource::SetResourceType(ResourceType type) const { WriteInt(*this, Predefined::Resource_Type, type); }

CZulDump& operator<<(CZulDump& dump, const CZulResource& resource) {
  if (!dump.IsVerbose()) return dump << resource.GetName() << ", ";
  // Brief holds while the contact is written; the return below restores verbose, the only mode
  // that gets this far.
  dump << brief << "CZulResource: "
       << "Name: " << resource.GetName() << ", "
       << "Location: " << resource.GetLocation() << ", "
       << "Contact: " << resource.GetContact();
  return dump << verbose;
}
