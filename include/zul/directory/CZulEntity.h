#pragma once

#include <cstdint>

#include <zul/values/CZulOID.h>

class CZulContact;

/// A user or a group: a name, a contact, and the rights that say what it may do at all on its server.
///
/// Each setter is stored before it returns. It takes the right AdministrateEntities, and raises NotWhileOffLine while
/// the entity's server is off line.
class CZulEntity : public CZulOID {
 public:
  enum AccessType : int32_t {
    CreateObject = 0x001,
    ReadObject = 0x002,
    ModifyObject = 0x004,
    DeleteObject = 0x008,
    ProtectObject = 0x010,
    TakeOwnership = 0x020,
    AdministrateServers = 0x040,
    AdministrateEntities = 0x080,
    CreateType = 0x100,
    ModifyType = 0x200,
    DeleteType = 0x400,
    ProtectType = 0x800,
  };
  static constexpr int32_t kAllRights = 0xFFF;
  /// Longer names are cut.
  static constexpr int kMaxNameLength = 80;

  constexpr CZulEntity() = default;
  explicit CZulEntity(const CZulOID& oid) : CZulOID(oid) {}
  CZulEntity(zul::LID lid, zul::DID did, Scope scope) : CZulOID(lid, did, scope) {}

  /// Asks the server `lid` whether it has such a user or group.
  static bool Verify(zul::LID lid, zul::DID did);

  CZulString GetName() const;
  /// Among the users of a server, and among its groups, no two names differ only in case.
  void SetName(const CZulString& name) const;

  /// Empty for none.
  CZulContact GetContact() const;
  /// The contact must be on the entity's server. Users need no right to set their own.
  void SetContact(const CZulContact& contact) const;

  /// Its own; 0 for an empty handle.
  int32_t GetRights() const;
  void SetRights(int32_t rights) const;
  /// A user also has the rights of its groups and of Everyone. In a CZulSystemUserScope everybody has all.
  int32_t GetEffectiveRights() const;

  bool TestRight(AccessType right) const { return (GetEffectiveRights() & right) != 0; }
  void GrantRight(AccessType right) const { SetRights(GetRights() | right); }
  /// Only takes away its own right, not what a group gives.
  void DenyRight(AccessType right) const { SetRights(GetRights() & ~right); }

  bool CanCreateObject() const { return TestRight(CreateObject); }
  bool CanReadObject() const { return TestRight(ReadObject); }
  bool CanModifyObject() const { return TestRight(ModifyObject); }
  bool CanDeleteObject() const { return TestRight(DeleteObject); }
  bool CanProtectObject() const { return TestRight(ProtectObject); }
  bool CanTakeOwnership() const { return TestRight(TakeOwnership); }
  bool CanAdministrateServers() const { return TestRight(AdministrateServers); }
  bool CanAdministrateEntities() const { return TestRight(AdministrateEntities); }
  bool CanCreateType() const { return TestRight(CreateType); }
  bool CanModifyType() const { return TestRight(ModifyType); }
  bool CanDeleteType() const { return TestRight(DeleteType); }
  bool CanProtectType() const { return TestRight(ProtectType); }

  void PermitCreateObject() const { GrantRight(CreateObject); }
  void PermitReadObject() const { GrantRight(ReadObject); }
  void PermitModifyObject() const { GrantRight(ModifyObject); }
  void PermitDeleteObject() const { GrantRight(DeleteObject); }
  void PermitProtectObject() const { GrantRight(ProtectObject); }
  void PermitTakeOwnership() const { GrantRight(TakeOwnership); }
  void PermitAdministrateServers() const { GrantRight(AdministrateServers); }
  void PermitAdministrateEntities() const { GrantRight(AdministrateEntities); }
  void PermitCreateType() const { GrantRight(CreateType); }
  void PermitModifyType() const { GrantRight(ModifyType); }
  void PermitDeleteType() const { GrantRight(DeleteType); }
  void PermitProtectType() const { GrantRight(ProtectType); }

  void DenyCreateObject() const { DenyRight(CreateObject); }
  void DenyReadObject() const { DenyRight(ReadObject); }
  void DenyModifyObject() const { DenyRight(ModifyObject); }
  void DenyDeleteObject() const { DenyRight(DeleteObject); }
  void DenyProtectObject() const { DenyRight(ProtectObject); }
  void DenyTakeOwnership() const { DenyRight(TakeOwnership); }
  void DenyAdministrateServers() const { DenyRight(AdministrateServers); }
  void DenyAdministrateEntities() const { DenyRight(AdministrateEntities); }
  void DenyCreateType() const { DenyRight(CreateType); }
  void DenyModifyType() const { DenyRight(ModifyType); }
  void DenyDeleteType() const { DenyRight(DeleteType); }
  void DenyProtectType() const { DenyRight(ProtectType); }

  /// By the LID, then by the decorated name. Empty handles come first.
  bool operator<(const CZulEntity& other) const;

 protected:
  bool CanName(Scope scope) const override;
};

extern template class CZulList<CZulEntity>;
extern template class CZulOIDListT<CZulEntity>;
extern template class CZulOIDReferenceT<CZulEntity>;
