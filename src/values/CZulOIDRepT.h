#pragma once

#include <initializer_list>

#include "foundation/CZulRepT.h"
#include "values/CZulOIDRep.h"

/// Gives a kind of identifier its registry entry, its constructors, its clone and the class of its data:
///
///     class CZulUserOIDRep final : public CZulOIDRepT<CZulUserOIDRep, CZulUserRep, CZulEntityOIDRep> {
///      public:
///       static constexpr const char* kClassName = "CZulUserOIDRep";
///       using CZulOIDRepT::CZulOIDRepT;
///
/// Its source file then claims its scopes:
///
///     const OIDKind kUsers = OIDKind::Of<CZulUserOIDRep>({Scope::User}, &CZulEntity::Verify);
template <class Derived, class Data, class Base = CZulOIDRep>
class CZulOIDRepT : public CZulRepT<Derived, Base> {
 public:
  using CZulRepT<Derived, Base>::CZulRepT;

  bool CanCache(const CZulRep& data) const override { return dynamic_cast<const Data*>(&data) != nullptr; }
};

namespace zul {

/// The class of representation that serves some scopes. Entries are static objects of the library.
class OIDKind {
 public:
  /// Asks the server `lid` whether the thing exists.
  using Verifier = bool (*)(LID lid, DID did);

  template <class Rep>
  static OIDKind Of(std::initializer_list<Scope> scopes, Verifier verify = nullptr) {
    const auto create = [](LID lid, DID did, Scope scope) -> CZulOIDRep* { return new Rep(lid, did, scope); };
    return {scopes, Rep::kClassInfo, create, verify};
  }
  OIDKind(const OIDKind&) = delete;
  OIDKind& operator=(const OIDKind&) = delete;

  /// Null for a scope that names nothing.
  static const OIDKind* Find(Scope scope);

  const CZulClassInfo& ClassInfo() const { return m_ClassInfo; }
  CZulOIDRep* Create(LID lid, DID did, Scope scope) const { return m_Create(lid, did, scope); }
  bool Verify(LID lid, DID did) const { return m_Verify && m_Verify(lid, did); }

 private:
  using Factory = CZulOIDRep* (*)(LID lid, DID did, Scope scope);

  OIDKind(std::initializer_list<Scope> scopes, const CZulClassInfo& classInfo, Factory create, Verifier verify);

  const CZulClassInfo& m_ClassInfo;
  Factory m_Create;
  Verifier m_Verify;
};

}  // namespace zul
