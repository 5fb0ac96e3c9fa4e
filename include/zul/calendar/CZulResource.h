#pragma once

#include <cstdint>

#include <zul/objects/CZulBlockable.h>

class CZulDump;
class CZulString;

/// A bookable thing, such as a projector, a car or a room: a blockable with a name, a location and a contact, each a
/// value of the object, changed as any value is.
class CZulResource : public CZulBlockable {
 public:
  enum ResourceType : int32_t { GeneralResource = 0, ConferenceRoom = 1 };

  constexpr CZulResource() = default;
  /// Creates a general resource on `server`, stored before it returns. NoACL stands for the effective user's default
  /// list.
  CZulResource(const CZulServer& server, const CZulACL& acl);
  /// With `saveAsNew` a new resource with a copy of the contents; otherwise the same one.
  CZulResource(const CZulResource& other, bool saveAsNew);
  explicit CZulResource(const CZulObject& object) : CZulBlockable(object) {}
  explicit CZulResource(const CZulOID& oid) : CZulBlockable(oid) {}
  CZulResource(const CZulResource& other) = default;
  CZulResource& operator=(const CZulResource& other) = default;
  ~CZulResource() override;

  CZulString GetName() const;
  void SetName(const CZulString& name) const;
  CZulString GetLocation() const;
  void SetLocation(const CZulString& location) const;
  /// The contact who looks after the resource; its user gets the resource's invitations. An empty identifier when
  /// none is set.
  CZulOID GetContact() const;
  /// NoOID removes it.
  void SetContact(const CZulOID& contact) const;
  ResourceType GetResourceType() const;

 protected:
  CZulResource(ResourceType type, const CZulServer& server, const CZulACL& acl);
  void SetResourceType(ResourceType type) const;

  bool CanName(Scope scope) const override;
};

CZulDump& operator<<(CZulDump& dump, const CZulResource& resource);

extern template class CZulList<CZulResource>;
extern template class CZulOIDListT<CZulResource>;
