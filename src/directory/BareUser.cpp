// What sessions ask of a user. Without a user table nobody is verified, and nobody may log in remotely.

#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulException.h>
#include <zul/foundation/CZulString.h>

#include "values/CZulOIDRepT.h"

using namespace zul;

namespace {

/// A user of whom only the numbers are known.
struct BareUserRep final : CZulOIDRepT<BareUserRep, CZulDataRep> {
  static constexpr const char* kClassName = "BareUserRep";

  using CZulOIDRepT::CZulOIDRepT;

  void Fetch() override { throw CZulException(Error::InvalidUser); }
  void Delete() override { Fetch(); }
  void Undelete() override { Fetch(); }
};

const OIDKind kUsers = OIDKind::Of<BareUserRep>({Scope::User});

}  // namespace

CZulString CZulEntity::GetName() const { return GetDecoratedName(); }

bool CZulUser::GetRemoteLoginAllowed() const { return false; }

bool CZulUser::IsVerified() const { return false; }

void CZulUser::AddSessionRef() const {}

void CZulUser::RemoveSessionRef() const {}
