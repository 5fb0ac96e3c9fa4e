#pragma once

#include <zul/directory/CZulEntity.h>

class CZulUser;
template <class T>
class CZulObjectListT;

/// A named set of users of one server. Every server has the group Everyone, which holds all its users and cannot be
/// deleted. A deleted group cannot be undeleted.
class CZulGroup : public CZulEntity {
 public:
  static const CZulGroup NoGroup;

  constexpr CZulGroup() = default;
  explicit CZulGroup(const CZulOID& oid) : CZulEntity(oid) {}
  CZulGroup(zul::LID lid, zul::DID did) : CZulEntity(lid, did, Scope::Group) {}
  /// The group that has this name on `server`. If there is none it is made, with these rights and this contact.
  CZulGroup(const CZulServer& server, const CZulString& name, int32_t rights, const CZulContact& contact);

  static CZulGroup Everyone(const CZulServer& server);
  /// These give NoGroup when there is none. Names are compared without regard to case.
  static CZulGroup FindGroup(zul::LID lid, zul::DID did);
  static CZulGroup FindGroup(const CZulString& name, const CZulServer& server);
  static CZulGroup FindGroup(const CZulContact& contact);
  /// Always one element: what is found on the local server.
  static CZulOIDListT<CZulGroup> FindGroup(const CZulString& name);
  /// Of all servers or of one, by name.
  static CZulOIDListT<CZulGroup> GetGroups();
  static CZulOIDListT<CZulGroup> GetGroups(const CZulServer& server);

  CZulOIDListT<CZulUser> GetUsers() const;
  /// The contacts of the users, in their order; users without a contact are left out.
  CZulObjectListT<CZulContact> GetUserContacts() const;
  /// These do nothing for Everyone.
  void AddUser(const CZulUser& user) const;
  void RemoveUser(const CZulUser& user) const;
  /// Removes all members.
  void RemoveFromUsers() const;

  /// Calls CZulUser::UpdateSID for each member.
  void UpdateSIDs() const;
  void NotifyChanged() const;
  CZulString GetDecoratedName() const override;

 protected:
  bool CanName(Scope scope) const override;
};

extern template class CZulList<CZulGroup>;
extern template class CZulOIDListT<CZulGroup>;
extern template class CZulOIDReferenceT<CZulGroup>;
