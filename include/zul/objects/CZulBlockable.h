#pragma once

#include <zul/objects/CZulObject.h>
#include <zul/objects/CZulObjectListT.h>

class CZulBlockableOIDRep;

/// An object that can be booked and then blocks time in the calendar: a contact or a resource. Its identifier
/// representation is a CZulBlockableOIDRep, in every process.
class CZulBlockable : public CZulObject {
 public:
  constexpr CZulBlockable() = default;
  /// Creates a new blockable of `scope` (Contact or Resource) on `server`, stored before it returns. NoACL stands for
  /// the effective user's default list.
  CZulBlockable(Scope scope, const CZulServer& server, const CZulACL& acl);
  explicit CZulBlockable(const CZulObject& object) : CZulObject(object) {}
  explicit CZulBlockable(const CZulOID& oid) : CZulObject(oid) {}
  /// With `saveAsNew` a new object with a copy of the contents, made on the same server; otherwise the same one.
  CZulBlockable(const CZulBlockable& other, bool saveAsNew);
  CZulBlockable(const CZulBlockable& other) = default;
  CZulBlockable& operator=(const CZulBlockable& other) = default;
  ~CZulBlockable() override;

 protected:
  explicit CZulBlockable(CZulBlockableOIDRep* rep);

  bool CanName(Scope scope) const override;
};

extern template class CZulList<CZulBlockable>;
extern template class CZulOIDListT<CZulBlockable>;
extern template class CZulOIDReferenceT<CZulBlockable>;
extern template class CZulObjectListT<CZulBlockable>;
