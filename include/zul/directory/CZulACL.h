#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <zul/directory/CZulACE.h>
#include <zul/foundation/CZulHandle.h>

class CZulACL;
class CZulACLRep;
class CZulGroup;
class CZulString;
class CZulUser;

namespace zul {
void GatherMasks(const CZulACL& acl, DID user, std::span<const DID> groups, uint8_t& permit, uint8_t& deny);
}

/// An access list: an owner, and entries that permit and deny kinds of access to users and groups of one server.
///
/// It is a value, copied on write: a change reaches a stored thing only when the list is set on it. NoACL reads as an
/// empty list without an owner, and its first change makes it one.
class CZulACL : public CZulHandle {
 public:
  using AccessType = CZulACE::AccessType;
  using AccessState = CZulACE::AccessState;

  static const CZulACL NoACL;

  /// Empty and without an owner, or with false NoACL.
  CZulACL() : CZulACL(true) {}
  constexpr explicit CZulACL(bool create) {
    if (create) Create();
  }
  explicit CZulACL(CZulACLRep* rep);
  /// As MakeACL; `text` may be null.
  CZulACL(const CZulUser& owner, const char* text, bool intern);
  CZulACL(const CZulACL& other) = default;
  CZulACL& operator=(const CZulACL& other) = default;
  ~CZulACL() override;

  /// Undoes Encode; an empty text gives no entries, and a damaged one raises StreamRead. With `intern`, equal lists of
  /// one owner share their storage.
  static CZulACL MakeACL(const CZulUser& owner, std::string_view text, bool intern);
  /// The entries as the database stores them. The owner is not part of the text.
  std::string Encode() const;
  /// The same with a terminator, in at most kMaxEncodedSize bytes.
  void Encode(unsigned char* out) const;
  static constexpr int kMaxEncodedSize = 1527;

  CZulUser GetOwner() const;
  void SetOwner(const CZulUser& owner);

  /// A change that would make more entries raises ACLFull and changes nothing.
  static constexpr int MaxACEs() { return 127; }
  /// In the order of their SIDs.
  CZulList<CZulACE> GetACEs() const;
  void SetACEs(const CZulList<CZulACE>& entries);
  void ClearACEList();
  /// Goes in front of an entry that the entity has already; only an entity's first entry counts. `did` is ignored.
  void AddACE(zul::DID did, const CZulACE& entry);
  /// False when the entity has no entry.
  bool RemoveACE(zul::DID did);

  /// The entity's own masks, 0 without an entry. `permit` chooses one of the two.
  uint8_t GetAccess(const CZulEntity& entity, bool permit) const;
  void GetEntityPrivileges(const CZulEntity& entity, uint8_t& permit, uint8_t& deny) const;
  /// Adds `bits` to one mask and takes them off the other.
  void SetAccess(const CZulEntity& entity, bool permit, uint8_t bits);
  /// An entry that is left without any bit is removed.
  void ClearAccess(const CZulEntity& entity, bool permit, uint8_t bits);

  /// SetAccess, or with `on` false ClearAccess.
  void Permit(const CZulEntity& entity, AccessType type, bool on = true);
  void Deny(const CZulEntity& entity, AccessType type, bool on = true);
  void PermitRead(const CZulEntity& entity, bool on = true) { Permit(entity, CZulACE::Read, on); }
  void PermitModify(const CZulEntity& entity, bool on = true) { Permit(entity, CZulACE::Modify, on); }
  void PermitDelete(const CZulEntity& entity, bool on = true) { Permit(entity, CZulACE::Delete, on); }
  void PermitModifyAccess(const CZulEntity& entity, bool on = true) { Permit(entity, CZulACE::ModifyAccess, on); }
  void PermitTakeOwnership(const CZulEntity& entity, bool on = true) { Permit(entity, CZulACE::TakeOwnership, on); }
  void PermitCreate(const CZulEntity& entity, bool on = true) { Permit(entity, CZulACE::Create, on); }
  void DenyRead(const CZulEntity& entity, bool on = true) { Deny(entity, CZulACE::Read, on); }
  void DenyModify(const CZulEntity& entity, bool on = true) { Deny(entity, CZulACE::Modify, on); }
  void DenyDelete(const CZulEntity& entity, bool on = true) { Deny(entity, CZulACE::Delete, on); }
  void DenyModifyAccess(const CZulEntity& entity, bool on = true) { Deny(entity, CZulACE::ModifyAccess, on); }
  void DenyTakeOwnership(const CZulEntity& entity, bool on = true) { Deny(entity, CZulACE::TakeOwnership, on); }
  void DenyCreate(const CZulEntity& entity, bool on = true) { Deny(entity, CZulACE::Create, on); }

  /// What the entity's own entry says. A deny beats a permit.
  AccessState CheckEntityIterator(const CZulEntity& entity, AccessType type) const;

  /// The system user and the owner are always permitted. Anyone else needs a permit, and no deny, among the entries of
  /// the user, the user's groups and Everyone. Never Unspecified.
  AccessState Test(const CZulUser& user, AccessType type) const;
  bool CanRead(const CZulUser& user) const { return Test(user, CZulACE::Read) == CZulACE::Permitted; }
  bool CanModify(const CZulUser& user) const { return Test(user, CZulACE::Modify) == CZulACE::Permitted; }
  bool CanDelete(const CZulUser& user) const { return Test(user, CZulACE::Delete) == CZulACE::Permitted; }
  bool CanModifyAccess(const CZulUser& user) const { return Test(user, CZulACE::ModifyAccess) == CZulACE::Permitted; }
  bool CanTakeOwnership(const CZulUser& user) const { return Test(user, CZulACE::TakeOwnership) == CZulACE::Permitted; }
  bool CanCreate(const CZulUser& user) const { return Test(user, CZulACE::Create) == CZulACE::Permitted; }

  /// By the group's own entry alone. Never Unspecified.
  AccessState Test(const CZulGroup& group, AccessType type) const;
  bool CanRead(const CZulGroup& group) const { return Test(group, CZulACE::Read) == CZulACE::Permitted; }
  bool CanModify(const CZulGroup& group) const { return Test(group, CZulACE::Modify) == CZulACE::Permitted; }
  bool CanDelete(const CZulGroup& group) const { return Test(group, CZulACE::Delete) == CZulACE::Permitted; }
  bool CanModifyAccess(const CZulGroup& group) const {
    return Test(group, CZulACE::ModifyAccess) == CZulACE::Permitted;
  }
  bool CanTakeOwnership(const CZulGroup& group) const {
    return Test(group, CZulACE::TakeOwnership) == CZulACE::Permitted;
  }
  bool CanCreate(const CZulGroup& group) const { return Test(group, CZulACE::Create) == CZulACE::Permitted; }

  /// The kinds of access that the entries give the user. The list remembers the answer for the last user who asked,
  /// until the list or that user's groups change.
  uint8_t GetEffectivePrivileges(const CZulUser& user) const;
  /// The same, worked out anew.
  uint8_t CalculateEffectivePrivileges(const CZulUser& user) const;
  void ClearCache() const;

  /// Says in words why the entity has this access, or has not.
  CZulString ExplainPermission(AccessType type, const CZulEntity& entity) const;

  /// The owners and the entries are compared. NoACL equals only itself, and comes first.
  bool operator==(const CZulACL& other) const;
  bool operator<(const CZulACL& other) const;

 protected:
  bool CanHold(const CZulRep& rep) const override;

 private:
  friend void zul::GatherMasks(const CZulACL& acl, zul::DID user, std::span<const zul::DID> groups, uint8_t& permit,
                               uint8_t& deny);

  void Create();
  bool IsOwnedBy(const CZulUser& user) const;
  const CZulACLRep& Rep() const;
  /// The representation, for a change: this handle's own, and with its cache cleared.
  CZulACLRep& Edit();
  void Intern();
};
