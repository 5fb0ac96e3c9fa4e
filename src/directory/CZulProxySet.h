#pragma once

#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulDiagObject.h>
#include <zul/foundation/CZulStreamable.h>

#include "foundation/SharedContainers.h"

/// The users who may act as some user, in the order of CZulUser. Its holder guards it.
class CZulProxySet final : public CZulStreamable, public CZulDiagObject {
 public:
  static const CZulClassInfo classCZulProxySet;

  CZulProxySet();
  CZulProxySet(const CZulProxySet& other);
  ~CZulProxySet() override;

  auto begin() const { return m_Users.begin(); }
  auto end() const { return m_Users.end(); }
  bool Contains(const CZulUser& user) const;
  void Add(const CZulUser& user);
  /// Whether it was there.
  bool Remove(const CZulUser& user);
  void Clear();

  int get_size() const;
  void Dump(CZulDump& dump) const override;
  const CZulClassInfo* GetClassInfo() const override;
  void SendTo(CZulStream& stream) const override;
  void ReceiveFrom(CZulStream& stream) override;

 private:
  /// Not a set, because a user who is deleted changes places.
  zul::SharedVector<CZulUser> m_Users;
};
