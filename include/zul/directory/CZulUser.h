#pragma once

#include <cstdint>

#include <zul/directory/CZulACE.h>
#include <zul/directory/CZulEntity.h>

class CZulACL;
class CZulGroup;

/// An account on a server. Every server has the user Administrator, who cannot be deleted. Nor can users delete
/// themselves: what a deleted user owned passes to the one who deletes. A deleted user cannot be undeleted.
class CZulUser : public CZulEntity {
 public:
  static const CZulUser Nobody;

  constexpr CZulUser() = default;
  explicit CZulUser(const CZulOID& oid) : CZulEntity(oid) {}
  CZulUser(zul::LID lid, zul::DID did) : CZulEntity(lid, did, Scope::User) {}
  /// The user who has this name on `server`. If there is none it is made from the other arguments, of which the last
  /// three may be empty. The new user's contact is at home in the contact of the caller's user on the default remote
  /// server, when there is one.
  CZulUser(const CZulServer& server, const CZulString& name, int32_t rights, const CZulContact& contact,
           const CZulServer& defaultRemoteServer, const CZulACL& defaultACL);
  /// A new user who may log in remotely, has all rights but TakeOwnership and AdministrateEntities, and whose objects
  /// Everyone may read. Its new contact takes the first two words of the name as first and last name. A name that is
  /// taken gives that user with `orExisting`, and otherwise raises InvalidUserName.
  static CZulUser MakeUser(const CZulServer& server, const CZulString& name, bool orExisting);

  static CZulUser Administrator(const CZulServer& server);
  /// These give Nobody when there is none. Names are compared without regard to case.
  static CZulUser FindUser(zul::LID lid, zul::DID did);
  static CZulUser FindUser(const CZulString& name, const CZulServer& server);
  static CZulUser FindUser(const CZulContact& contact);
  /// Always one element: what is found on the local server.
  static CZulOIDListT<CZulUser> FindUser(const CZulString& name);
  /// Of all servers or of one, by name.
  static CZulOIDListT<CZulUser> GetUsers();
  static CZulOIDListT<CZulUser> GetUsers(const CZulServer& server);

  /// Everyone comes last.
  CZulOIDListT<CZulGroup> GetGroups() const;
  void RemoveFromGroups() const;

  /// Those who may act as this user. They are of the same server, and users need no right to choose their own.
  CZulOIDListT<CZulUser> GetProxies() const;
  void AddProxy(const CZulUser& proxy) const;
  void RemoveProxy(const CZulUser& proxy) const;
  /// Whether `other` may act as this user, as each may for themselves.
  bool CanProxy(const CZulUser& other) const;
  /// Those as whom this user may act, beginning with this user.
  CZulOIDListT<CZulUser> GetProxiableUsers() const;

  /// The access list of the user's new objects; NoACL for Nobody.
  CZulACL GetDefaultACL() const;
  /// NoServer when there is none, or it has been deleted.
  CZulServer GetDefaultRemoteServer() const;
  bool GetRemoteLoginAllowed() const;
  /// These three take the user or an administrator of entities, and each raises its own code otherwise:
  /// CannotChangeDefaultACL, CannotChangeDefaultServer, CannotAlterEntity.
  void SetDefaultACL(const CZulACL& acl) const;
  void SetDefaultRemoteServer(const CZulServer& server) const;
  void SetRemoteLoginAllowed(bool allowed) const;

  /// The user's server keeps only a salted hash of the password; the text goes there inside the command and nowhere
  /// else. The user or an administrator of entities may set it (CannotChangePassword), never while the server is off
  /// line.
  void SetPassword(const CZulString& password) const;
  /// Asks the user's server, and on success the user counts as verified on this machine until its last session ends.
  /// Raises InvalidUser for Nobody.
  bool CheckPassword(const CZulString& password) const;
  /// Whether the user may log in without giving the password again.
  bool IsVerified() const;
  /// Whether a logged-in user must still give the password to count as verified. Only an administrator of entities
  /// may change it (CannotChangeVerification).
  bool GetPromptForVerification() const;
  void SetPromptForVerification(bool prompt) const;

  /// Where the user is at home: the home contact of the user's contact, or that contact itself when it names none.
  /// Empty when the user has no contact.
  CZulContact GetHomeContact() const;
  /// Gives the user's contact its home contact; does nothing when the user has no contact.
  void SetHomeContact(const CZulContact& home) const;

  void NotifyChanged() const;
  CZulString GetDecoratedName() const override;

  // The rest is for the library.

  /// The number under which access lists remember their answer for this user. No other user of the instance has it, and
  /// UpdateSID retires it. Take it before working out the answer. Neither takes a lock.
  int GetSID() const;
  void UpdateSID() const;
  /// What the entries of the user's groups say. A deny decides, and `state` is the answer when they say nothing.
  CZulACE::AccessState CheckUserGroups(CZulACE::AccessState state, CZulACE::AccessType type, const CZulACL* acl) const;
  /// Adds the masks of those entries to `permit` and `deny`.
  void CacheUserGroupsPermissions(uint8_t& permit, uint8_t& deny, const CZulACL& acl) const;

  /// The set through which equal lists of one owner share their storage. FindACL gives the set's own list, or NoACL.
  /// These two never load the user's data.
  CZulACL FindACL(const CZulACL& acl) const;
  void AddACL(const CZulACL& acl) const;
  // These two change only what is cached, and tell whether there was anything to remove.
  bool RemoveFromDefaultACL(const CZulUser& other) const;
  bool RemoveProxyInternal(const CZulUser& proxy) const;

 protected:
  bool CanName(Scope scope) const override;

 private:
  friend class CZulSessionSharedRep;

  /// A user stays verified for as long as a session holds a reference.
  void AddSessionRef() const;
  void RemoveSessionRef() const;
};

extern template class CZulList<CZulUser>;
extern template class CZulOIDListT<CZulUser>;
extern template class CZulOIDReferenceT<CZulUser>;
