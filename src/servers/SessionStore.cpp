/*
 * Keeps the calling thread's sessions as a stack of links, with Link::Current() at its top and
 * `previous` leading down. Open pushes a link that SessionList owns, while OpenEmpty and
 * PrivateSession make their own; Close pops one, but refuses a private link. One thread's stack
 * also supplies the login of the process, kept in `top` under topMutex, and changes of it are
 * announced. Look-ups use the current link: its own users for the local server, its session's
 * aliases for other servers.
 */
#include "servers/SessionStore.h"

#include <atomic>
#include <memory>

#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/servers/CZulNotifyData.h>
#include <zul/servers/CZulServer.h>

#include "servers/CZulGlobalData.h"
#include "servers/CZulProcessInfo.h"
#include "servers/CZulSessionLinkRep.h"
#include "servers/Notice.h"
#include "servers/SessionList.h"

namespace zul {
namespace {

using Link = CZulSessionLinkRep;

constinit std::atomic<SessionStore::Prompt> loginPrompt = nullptr;

CZulSessionContext& ThisProcess() { return CZulGlobalData::GetProcessInfo()->sessions; }

void AnnounceLoginChange() {
  if (!ThisProcess().isServer) PostQuietly([] { CZulNotifyData::NotifyEveryone(Notification::LoginChanged); });
}

bool IsWithinPrivateSession(const Link* link) {
  while (link && !link->isPrivate) link = link->previous;
  return link != nullptr;
}

/// The first thread to log in leads the process's login, until it has logged out.
bool BecomeTop(const Link& link) {
  if (SessionStore::IsWorkingForClient() || IsWithinPrivateSession(&link)) return false;
  const std::lock_guard lock(ThisProcess().topMutex);
  const Link*& top = ThisProcess().top;
  // When thread A opens A1 and then A2, `top` is first empty and then A1, which is the `previous`
  // of A2, so each takes the lead in turn. B1 of thread B finds A2 there and is refused.
  if (top && top != link.previous) return false;
  top = &link;
  return true;
}

bool CeaseToBeTop(const Link& link) {
  const std::lock_guard lock(ThisProcess().topMutex);
  const Link*& top = ThisProcess().top;
  if (top != &link) return false;
  top = link.previous;
  return true;
}

void CloseAll() {
  while (SessionStore::Close()) {
  }
}

void Push(Link* link) {
  CZulThreadData::SetThreadEndHook(CloseAll);
  Link::Current() = link;
  if (BecomeTop(*link)) AnnounceLoginChange();
}

SessionUsers PromptFor(const CZulServer& server, const Link& link) {
  // Read once, so that the test and the call use the same callback even if SetPrompt runs
  // meanwhile.
  const SessionStore::Prompt prompt = loginPrompt;
  if (!prompt || link.isPrivate || SessionStore::IsWorkingForClient()) return {};
  const std::optional<SessionUsers> users = prompt(server, link.session->IsProxy());
  if (users) SessionStore::SetUsers(server.GetServerLID(), users);
  return users.value_or(SessionUsers{});
}

}  // namespace

void SessionStore::Open(const Login& login) { Push(SessionList::Join(login)); }

void SessionStore::OpenEmpty() { Push(new Link(CZulSessionShared())); }

bool SessionStore::Close(bool notify) {
  Link* link = Link::Current();
  if (!link || link->isPrivate || link->process != CurrentProcessId()) return false;
  // The link leaves the stack and `top` before it is destroyed, as other threads read `top` in
  // ProcessLogin. SessionList destroys the links of logins; the others are deleted here.
  Link::Current() = link->previous;
  const bool wasTop = CeaseToBeTop(*link);
  link->session->IsLogin() ? SessionList::Leave(link) : delete link;
  if (wasTop && notify) AnnounceLoginChange();
  return true;
}

SessionStore::Login SessionStore::ProcessLogin() {
  const std::lock_guard lock(ThisProcess().topMutex);
  const Link* top = ThisProcess().top;
  return top ? Login{top->session->LocalUsers(), top->session->IsProxy()} : Login{};
}

SessionUsers SessionStore::GetUsers(LID lid) {
  const Link* link = Link::Current();
  if (!link) return {};
  if (lid == CZulServer::GetLocalLID()) return link->local;
  const SessionUsers alias = link->session->FindAlias(lid).value_or(SessionUsers{});
  // The two users are judged separately, so one may read as Nobody while the other stays.
  return {MayStandIn(alias.real) ? alias.real : CZulUser::Nobody,
          MayStandIn(alias.effective) ? alias.effective : CZulUser::Nobody};
}

SessionUsers SessionStore::GetVerifiedUsers(LID lid) {
  const Link* link = Link::Current();
  SessionUsers users = GetUsers(lid);
  if (!link || lid == 0 || lid == CZulServer::GetLocalLID() || CZulSystemUserScope::IsSystemUser()) return users;
  // Only the real user has to be verified. In a private session incomplete users still reach
  // PromptFor, which returns Nobodies without asking.
  if (users.AreComplete() && (link->isPrivate || users.real.IsVerified())) return users;
  const CZulServer server = CZulServer::FindServer(lid);
  return server.IsNull() ? users : PromptFor(server, *link);
}

void SessionStore::SetUsers(LID lid, const std::optional<SessionUsers>& users) {
  Link* link = Link::Current();
  if (!link) return;
  if (lid == CZulServer::GetLocalLID()) {
    // Local users are kept in this link alone, aliases in the session, which the logins of the
    // same users share.
    link->local = users.value_or(SessionUsers{});
  } else {
    link->session->SetAlias(lid, users);
  }
}

bool SessionStore::MayStandIn(const CZulUser& remoteUser) {
  return !remoteUser.IsNull() && remoteUser.IsValid() && remoteUser.GetRemoteLoginAllowed();
}

void SessionStore::SetPrompt(Prompt prompt) { loginPrompt = prompt; }

bool SessionStore::IsWorkingForClient() { return CZulThreadData::Get()->GetProcessId() != CurrentProcessId(); }

void SessionStore::ReleaseDeadProcess(uint32_t process) { SessionList::LeaveAllOf(process); }

PrivateSession::PrivateSession(const CZulUser& real, const CZulUser& effective) {
  auto link = std::make_unique<Link>(CZulSessionShared());
  link->isPrivate = true;
  if (const LID lid = real.GetLocationID(); lid == CZulServer::GetLocalLID()) {
    link->local = {real, effective};
  } else {
    link->session->AddServerUser(lid, {real, effective});
  }
  // Push is not used, so this link never becomes `top` and nothing is announced. Until here the
  // unique_ptr frees the link if AddServerUser raises.
  m_Link = Link::Current() = link.release();
}

PrivateSession::~PrivateSession() {
  // Stops at m_Link, because Close refuses private links. Links still above it would be left with
  // a `previous` that no longer exists.
  CloseAll();
  Link::Current() = m_Link->previous;
  delete m_Link;
}

}  // namespace zul
