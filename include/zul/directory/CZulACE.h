#pragma once

#include <cstdint>

#include <zul/foundation/CZulList.h>
#include <zul/values/Scope.h>

class CZulDump;
class CZulEntity;
class CZulStream;

/// An entry of an access list: what one user or group is permitted, and what it is denied. It does not know the
/// entity's server, which is that of the list.
class CZulACE {
 public:
  /// The bits of both masks.
  enum AccessType : uint8_t {
    Read = 0x01,
    Modify = 0x02,
    Delete = 0x04,
    ModifyAccess = 0x08,
    TakeOwnership = 0x10,
    Create = 0x20,
  };
  enum AccessState : int32_t { Permitted = 0, Denied = 1, Unspecified = 2 };

  static constexpr uint8_t kAllAccess = 0x3F;
  /// A SID is the entity's DID, with this bit for a user.
  static constexpr uint32_t kUserBit = 0x80000000;
  static constexpr int kEncodedSize = 12;

  constexpr CZulACE() = default;
  constexpr CZulACE(uint32_t sid, uint8_t permit, uint8_t deny) : m_Permit(permit), m_Deny(deny), m_SID(sid) {}
  CZulACE(const CZulEntity& entity, uint8_t permit, uint8_t deny);

  uint32_t GetSID() const { return m_SID; }
  void SetSID(const CZulEntity& entity);
  zul::DID GetDataID() const { return m_SID & ~kUserBit; }
  bool IsUser() const { return (m_SID & kUserBit) != 0; }
  /// Empty when the server `lid` has no such user or group.
  CZulEntity GetEntity(zul::LID lid) const;

  uint8_t GetPermitMask() const { return m_Permit; }
  uint8_t GetDenyMask() const { return m_Deny; }
  void SetPermitMask(uint8_t mask) { m_Permit = mask; }
  void SetDenyMask(uint8_t mask) { m_Deny = mask; }
  void SetPermitMaskBits(uint8_t bits) { m_Permit |= bits; }
  void SetDenyMaskBits(uint8_t bits) { m_Deny |= bits; }
  void ClearPermitMaskBits(uint8_t bits) { m_Permit &= ~bits; }
  void ClearDenyMaskBits(uint8_t bits) { m_Deny &= ~bits; }

  /// Each looks at its own mask alone.
  AccessState TestPermit(AccessType type) const { return m_Permit & type ? Permitted : Unspecified; }
  AccessState TestDeny(AccessType type) const { return m_Deny & type ? Denied : Unspecified; }

  void AddPermitRead() { SetPermitMaskBits(Read); }
  void AddDenyRead() { SetDenyMaskBits(Read); }
  void RemovePermitRead() { ClearPermitMaskBits(Read); }
  void RemoveDenyRead() { ClearDenyMaskBits(Read); }
  AccessState TestPermitRead() const { return TestPermit(Read); }
  AccessState TestDenyRead() const { return TestDeny(Read); }

  void AddPermitModify() { SetPermitMaskBits(Modify); }
  void AddDenyModify() { SetDenyMaskBits(Modify); }
  void RemovePermitModify() { ClearPermitMaskBits(Modify); }
  void RemoveDenyModify() { ClearDenyMaskBits(Modify); }
  AccessState TestPermitModify() const { return TestPermit(Modify); }
  AccessState TestDenyModify() const { return TestDeny(Modify); }

  void AddPermitDelete() { SetPermitMaskBits(Delete); }
  void AddDenyDelete() { SetDenyMaskBits(Delete); }
  void RemovePermitDelete() { ClearPermitMaskBits(Delete); }
  void RemoveDenyDelete() { ClearDenyMaskBits(Delete); }
  AccessState TestPermitDelete() const { return TestPermit(Delete); }
  AccessState TestDenyDelete() const { return TestDeny(Delete); }

  void AddPermitModifyAccess() { SetPermitMaskBits(ModifyAccess); }
  void AddDenyModifyAccess() { SetDenyMaskBits(ModifyAccess); }
  void RemovePermitModifyAccess() { ClearPermitMaskBits(ModifyAccess); }
  void RemoveDenyModifyAccess() { ClearDenyMaskBits(ModifyAccess); }
  AccessState TestPermitModifyAccess() const { return TestPermit(ModifyAccess); }
  AccessState TestDenyModifyAccess() const { return TestDeny(ModifyAccess); }

  void AddPermitTakeOwnership() { SetPermitMaskBits(TakeOwnership); }
  void AddDenyTakeOwnership() { SetDenyMaskBits(TakeOwnership); }
  void RemovePermitTakeOwnership() { ClearPermitMaskBits(TakeOwnership); }
  void RemoveDenyTakeOwnership() { ClearDenyMaskBits(TakeOwnership); }
  AccessState TestPermitTakeOwnership() const { return TestPermit(TakeOwnership); }
  AccessState TestDenyTakeOwnership() const { return TestDeny(TakeOwnership); }

  void AddPermitCreate() { SetPermitMaskBits(Create); }
  void AddDenyCreate() { SetDenyMaskBits(Create); }
  void RemovePermitCreate() { ClearPermitMaskBits(Create); }
  void RemoveDenyCreate() { ClearDenyMaskBits(Create); }
  AccessState TestPermitCreate() const { return TestPermit(Create); }
  AccessState TestDenyCreate() const { return TestDeny(Create); }

  bool operator==(const CZulACE& other) const = default;
  /// By the SID alone, which puts groups before users.
  bool operator<(const CZulACE& other) const { return m_SID < other.m_SID; }

  /// Writes kEncodedSize characters and no terminator.
  void Encode(unsigned char* out) const;
  int get_size() const { return kEncodedSize; }

 private:
  uint8_t m_Permit = 0;
  uint8_t m_Deny = 0;
  uint32_t m_SID = 0;
};

CZulStream& operator<<(CZulStream& stream, const CZulACE& entry);
CZulStream& operator>>(CZulStream& stream, CZulACE& entry);
CZulDump& operator<<(CZulDump& dump, const CZulACE& entry);

extern template class CZulList<CZulACE>;
