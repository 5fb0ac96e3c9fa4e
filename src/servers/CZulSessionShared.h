#pragma once

#include <optional>
#include <vector>

#include <zul/foundation/CZulMutex.h>

#include "foundation/CZulRepT.h"
#include "foundation/SharedContainers.h"
#include "servers/SessionUsers.h"

/// A session: a pair of local users, which never changes, and their users on remote servers.
class CZulSessionSharedRep final : public CZulRepT<CZulSessionSharedRep> {
 public:
  static constexpr const char* kClassName = "CZulSessionSharedRep";

  /// One without users, which stores nothing.
  CZulSessionSharedRep();
  /// That of a login. Until EndLogin it keeps its real users verified, and it has the local server store its aliases.
  CZulSessionSharedRep(const zul::SessionUsers& users, bool proxy);
  CZulSessionSharedRep(const CZulSessionSharedRep&) = delete;
  ~CZulSessionSharedRep() override;

  /// For the last one to log out. The destructor is too late: a command, even of a dead process, may hold the session.
  void EndLogin();

  const zul::SessionUsers& LocalUsers() const { return m_Local; }
  bool IsProxy() const { return m_Proxy; }
  bool IsLogin() const { return m_Counted; }
  /// Its row in the database; 0 until that has been read or made.
  zul::DID GetSessionID() const { return m_SessionID; }
  void SetSessionID(zul::DID id) { m_SessionID = id; }

  /// Nothing for a server that has not been asked about, and two Nobodies for one that the user has cancelled.
  std::optional<zul::SessionUsers> FindAlias(zul::LID lid) const;
  /// By LID.
  std::vector<zul::SessionUsers> Aliases() const;
  /// Nothing removes the server. When the database cannot be changed, the session is not changed either.
  void SetAlias(zul::LID lid, const std::optional<zul::SessionUsers>& users);
  /// For an alias that is stored already.
  void AddServerUser(zul::LID lid, const zul::SessionUsers& users);

  void Fields(auto& wire) { wire(m_Proxy, m_Counted, m_SessionID, m_Local.real, m_Local.effective); }

 private:
  void StoreAlias(zul::LID lid, const std::optional<zul::SessionUsers>& users);
  void ForgetAlias(zul::LID lid);
  void Hold(const zul::SessionUsers& users) const;
  void Release(const zul::SessionUsers& users) const;

  bool m_Proxy = false;
  bool m_Counted = false;
  zul::DID m_SessionID = 0;
  zul::SessionUsers m_Local;
  CZulMutex m_Mutex;
  zul::SharedMap<zul::LID, zul::SessionUsers> m_Aliases;
};

/// Copies refer to the same session.
class CZulSessionShared : public CZulHandle {
 public:
  explicit CZulSessionShared(CZulSessionSharedRep* rep = new CZulSessionSharedRep) : CZulHandle(rep) {}

  CZulSessionSharedRep* operator->() const { return RepAs<CZulSessionSharedRep>(); }

 protected:
  bool CanHold(const CZulRep& rep) const override;
};
