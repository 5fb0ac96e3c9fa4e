/*
 * Answers who the calling thread is, and on which servers, from the link on top of its stack of
 * sessions. The local users come from the link's own copy, the remote ones from the shared session
 * or SessionStore. Changes of users and the opening and closing of sessions are left to
 * SessionStore. A thread without a link gets Nobody or false rather than an error.
 */
#include <zul/servers/CZulAPI.h>
#include <zul/servers/CZulSession.h>

#include "servers/CZulGlobalData.h"
#include "servers/CZulProcessInfo.h"
#include "servers/CZulSessionLinkRep.h"
#include "servers/SessionStore.h"

using namespace zul;

namespace {

using Link = CZulSessionLinkRep;
using Role = CZulUser SessionUsers::*;

// The role is a pointer to a member, so one function serves real and effective users alike.
CZulUser UserOn(LID lid, Role role) {
  const Link* link = Link::Current();
  if (!link) return CZulUser::Nobody;
  if (lid == CZulServer::GetLocalLID()) return link->local.*role;
  return SessionStore::GetVerifiedUsers(lid).*role;
}

// The local user comes first and is not put to MayStandIn; aliases follow by LID. Without a login
// the list holds one Nobody and is not empty.
CZulOIDListT<CZulUser> UsersEverywhere(Role role) {
  const Link* link = Link::Current();
  if (!link) return {CZulUser::Nobody};
  CZulOIDListT<CZulUser> users{link->local.*role};
  for (const SessionUsers& alias : link->session->Aliases()) {
    if (SessionStore::MayStandIn(alias.*role)) users.push_back(alias.*role);
  }
  return users;
}

// Gives nothing in three cases: no login, a null server, or a server without an alias.
std::optional<SessionUsers> AliasOn(const CZulServer& server) {
  const Link* link = Link::Current();
  return link && !server.IsNull() ? link->session->FindAlias(server.GetServerLID()) : std::nullopt;
}

}  // namespace

// Peek goes first, so a thread without data stops here before anything asks for its link.
bool CZulSession::Logout() { return CZulThreadData::Peek() && SessionStore::Close(); }

bool CZulSession::IsLoggedIn() { return CZulThreadData::Peek() && Link::Current(); }

bool CZulSession::IsProxy() { return IsLoggedIn() && Link::Current()->session->IsProxy(); }

CZulUser CZulSession::GetRealUser(LID lid) { return UserOn(lid, &SessionUsers::real); }

CZulUser CZulSession::GetRealUser(const CZulServer& server) { return GetRealUser(server.GetServerLID()); }

CZulUser CZulSession::GetEffectiveUser(LID lid) { return UserOn(lid, &SessionUsers::effective); }

CZulUser CZulSession::GetEffectiveUser(const CZulServer& server) { return GetEffectiveUser(server.GetServerLID()); }

CZulOIDListT<CZulUser> CZulSession::GetRealUsers() { return UsersEverywhere(&SessionUsers::real); }

CZulOIDListT<CZulUser> CZulSession::GetEffectiveUsers() { return UsersEverywhere(&SessionUsers::effective); }

CZulOIDListT<CZulServer> CZulSession::GetServers() {
  CZulOIDListT<CZulServer> servers;
  for (const CZulUser& user : GetEffectiveUsers()) {
    // Drops the Nobody that stands for a missing login, which then yields an empty list.
    if (!user.IsNull()) servers.push_back(user.GetServer());
  }
  return servers;
}

bool CZulSession::ServerIsInSession(const CZulServer& server) {
  if (server.IsNull()) return false;
  // Holds even for a thread that is not logged in, as no link is consulted.
  if (server == CZulServer::LocalServer) return true;
  const std::optional<SessionUsers> alias = AliasOn(server);
  return alias && SessionStore::MayStandIn(alias->effective);
}

bool CZulSession::ServerIsCancelled(const CZulServer& server) {
  const std::optional<SessionUsers> alias = AliasOn(server);
  // A cancelled server has an alias whose users are Nobody; one never asked about has no alias and
  // gives false.
  return alias && alias->effective.IsNull();
}

void CZulSession::SetUser(const CZulUser& real, const CZulUser& effective) {
  // The real user's location decides which server the pair is for; the effective user's is not
  // looked at.
  SessionStore::SetUsers(real.GetLocationID(), SessionUsers{real, effective});
}

// Takes the alias out altogether, whereas a pair of Nobodies would stay and mark the server as
// cancelled.
void CZulSession::RemoveServer(LID lid) { SessionStore::SetUsers(lid, std::nullopt); }

void CZulSession::RemoveServer(const CZulServer& server) { RemoveServer(server.GetServerLID()); }

bool CZulSession::IsServer() { return CZulGlobalData::GetProcessInfo()->sessions.isServer; }

void CZulSession::InitializeServer() {
  // The exchange lets just one of several simultaneous callers announce the process, while each of
  // them still goes on to EnsureLocalServerStarted.
  const bool wasServer = CZulGlobalData::GetProcessInfo()->sessions.isServer.exchange(true);
  if (!wasServer) CZulGlobalData::NotifyReps().SetServerProcess(CurrentProcessId());
  CZulAPI::EnsureLocalServerStarted();
}

void CZulSession::CreateServerSession() {
  InitializeServer();
  SessionStore::OpenEmpty();
}

void CZulSession::DestroyServerSession() { SessionStore::Close(); }
