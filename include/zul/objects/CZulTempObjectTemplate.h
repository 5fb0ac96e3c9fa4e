#pragma once

#include <zul/objects/CZulObject.h>

class CZulACL;
class CZulServer;

namespace zul {

/// Makes `object` a temporary copy of what it names, unless it is empty, or temporary already and not `force`d.
void MakeTemporaryCopy(CZulObject& object, bool force);
/// Makes `object` a new temporary object of `scope` on `server`: no DID, "_Unfiled" as its one category, and the list
/// given, NoACL standing for the default list of the effective user.
void MakeNewTemporary(CZulObject& object, CZulOID::Scope scope, const CZulServer& server, const CZulACL& acl);

}  // namespace zul

/// A temporary object: its changes are made here only, seen by no other handle and sent to no server, until it is
/// assigned to a stored object, which then takes its access list, categories and values. It ends with its last handle.
///
/// A copy keeps the identifier of its source; a new one has none.
template <class T>
class CZulTempObjectTemplate : public T {
 public:
  /// A temporary copy of `src`. A temporary `src` is shared unless `force` asks for a separate copy; an empty one
  /// stays empty.
  CZulTempObjectTemplate(const T& src, bool force) : T(src) { zul::MakeTemporaryCopy(*this, force); }
  CZulTempObjectTemplate(CZulOID::Scope scope, const CZulServer& server, const CZulACL& acl) {
    zul::MakeNewTemporary(*this, scope, server, acl);
  }
  CZulTempObjectTemplate(const CZulTempObjectTemplate& other) = default;
  /// Takes the contents of a stored `src`, as T's assignment does.
  using T::operator=;
  CZulTempObjectTemplate& operator=(const CZulTempObjectTemplate& other) = default;
  ~CZulTempObjectTemplate() override = default;
};
