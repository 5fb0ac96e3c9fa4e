#pragma once

#include <zul/objects/CZulObject.h>

class CZulDump;

/// An object that stands for a project, which other objects can be related to.
class CZulProject : public CZulObject {
 public:
  constexpr CZulProject() = default;
  explicit CZulProject(const CZulOID& oid) : CZulObject(oid) {}
  /// A handle on `object`, which should be a project.
  explicit CZulProject(const CZulObject& object) : CZulObject(object) {}
  /// A new project, stored on `server` before this returns, with the effective user's default list.
  explicit CZulProject(const CZulServer& server);
  /// With `saveAsNew` a new project with the contents of `src`; see CZulObject.
  CZulProject(const CZulProject& src, bool saveAsNew);
  CZulProject(const CZulProject& other) = default;
  CZulProject(CZulProject&& other) noexcept = default;
  CZulProject& operator=(const CZulProject& src) = default;
  ~CZulProject() override;

 protected:
  bool CanName(Scope scope) const override;
};

CZulDump& operator<<(CZulDump& dump, const CZulProject& project);

extern template class CZulList<CZulProject>;
extern template class CZulOIDListT<CZulProject>;
extern template class CZulOIDReferenceT<CZulProject>;
