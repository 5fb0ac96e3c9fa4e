#pragma once

#include <zul/directory/CZulEntity.h>

/// An account on a server.
class CZulUser : public CZulEntity {
 public:
  static const CZulUser Nobody;

  constexpr CZulUser() = default;
  explicit CZulUser(const CZulOID& oid) : CZulEntity(oid) {}
  CZulUser(zul::LID lid, zul::DID did) : CZulEntity(lid, did, Scope::User) {}

  CZulString GetName() const;
  bool GetRemoteLoginAllowed() const;
  /// Whether the user may log in without giving the password again.
  bool IsVerified() const;

  CZulString GetDecoratedName() const override;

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
