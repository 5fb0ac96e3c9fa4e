// The cached data of users and groups, and the small collections in it.

#include <algorithm>

#include <zul/foundation/CZulDump.h>
#include <zul/foundation/CZulException.h>
#include <zul/foundation/CZulStream.h>

#include "directory/CZulDIDArrayRep.h"
#include "directory/CZulEntityRep.h"
#include "directory/CZulGroupRep.h"
#include "directory/CZulProxySet.h"
#include "directory/CZulUserRep.h"

using namespace zul;

namespace {

/// More entries than any server has users; a stream that claims more is damaged.
constexpr int32_t kMaxStreamedCount = 1 << 20;

// Callers check before they reserve or loop, so a damaged count cannot demand huge memory. The
// bound itself, 1048576, still passes.
void RequireCount(int32_t count) {
  if (count < 0 || count > kMaxStreamedCount) throw CZulException(Error::StreamRead);
}

}  // namespace

CZulEntityRep::CZulEntityRep() = default;

// The name is cut here, so data built this way does not exceed the name limit.
CZulEntityRep::CZulEntityRep(const CZulString& name, int32_t rights, OIDKey contact)
    : m_Name(CutEntityName(name)), m_Rights(rights), m_Contact(contact) {}

CZulEntityRep::~CZulEntityRep() = default;

CZulString zul::CutEntityName(const CZulString& name) {
  const std::u16string_view text = name.View();
  size_t end = 0;
  for (int kept = 0; end < text.size() && kept < CZulEntity::kMaxNameLength; ++kept) {
    // A surrogate pair counts as one character and is not split. With a limit of 3, the text a,
    // pair, b, c moves `end` to 1, 3 and 4, which keeps four code units. The size check stops
    // `end` from passing the end of the text.
    const bool pair = text[end] >= 0xD800 && text[end] < 0xDC00 && end + 1 < text.size();
    end += pair ? 2 : 1;
  }
  return end == text.size() ? name : CZulString(text.substr(0, end));
}

bool CZulDIDArrayRep::Contains(DID did) const { return std::ranges::find(m_DIDs, did) != m_DIDs.end(); }

// Keeps the DIDs unique and in order of entry. The result tells whether the array changed.
bool CZulDIDArrayRep::Add(DID did) {
  if (Contains(did)) return false;
  m_DIDs.push_back(did);
  return true;
}

bool CZulDIDArrayRep::Remove(DID did) {
  const auto found = std::ranges::find(m_DIDs, did);
  if (found == m_DIDs.end()) return false;
  m_DIDs.erase(found);
  return true;
}

// Counts the reserved room in bytes, not just the entries in use.
int CZulDIDArrayRep::get_size() const { return static_cast<int>(sizeof(DID) * m_DIDs.capacity()); }

// The capacity that travels is that of an array which grows by four.
void CZulDIDArrayRep::Fields(WireWriter& wire) const {
  const auto count = static_cast<int32_t>(m_DIDs.size());
  // Rounds up to a multiple of four, and to at least 4: no entries give 4, four give 4, and five
  // give (5 + 3) / 4 * 4 = 8.
  wire(std::max<int32_t>(4, (count + 3) / 4 * 4), count);
  for (const DID did : m_DIDs) wire(did);
}

void CZulDIDArrayRep::Fields(WireReader& wire) {
  int32_t capacity = 0;
  int32_t count = 0;
  wire(capacity, count);
  RequireCount(capacity);
  RequireCount(count);
  m_DIDs.clear();
  // The two numbers come from the stream independently, so the larger one is reserved. The entries
  // are then appended directly, without Add, and keep the order in which they were sent.
  m_DIDs.reserve(static_cast<size_t>(std::max(capacity, count)));
  for (int32_t i = 0; i < count; ++i) {
    DID did = 0;
    wire(did);
    m_DIDs.push_back(did);
  }
}

CZulDump& operator<<(CZulDump& dump, const CZulDIDArrayRep& dids) {
  for (const DID did : dids) dump << did << " ";
  return dump;
}

const CZulClassInfo CZulProxySet::classCZulProxySet{"CZulProxySet",
                                                    []() -> CZulStreamable* { return new CZulProxySet; }};

CZulProxySet::CZulProxySet() = default;

// The bases are named with empty initializers, so a copy takes over the users and starts with
// fresh base state.
CZulProxySet::CZulProxySet(const CZulProxySet& other) : CZulStreamable(), CZulDiagObject(), m_Users(other.m_Users) {}

CZulProxySet::~CZulProxySet() = default;

// Searches linearly because a deleted user sorts differently, and a binary search could then miss
// an entry that is there.
bool CZulProxySet::Contains(const CZulUser& user) const { return std::ranges::find(m_Users, user) != m_Users.end(); }

// Ignores Nobody and users already present, and inserts at the place that keeps the order: 5 added
// to 2, 4, 9 goes before 9.
void CZulProxySet::Add(const CZulUser& user) {
  if (user.IsNull() || Contains(user)) return;
  const auto place = std::upper_bound(m_Users.begin(), m_Users.end(), user,
                                      [](const CZulUser& a, const CZulUser& b) { return a < b; });
  m_Users.insert(place, user);
}

bool CZulProxySet::Remove(const CZulUser& user) {
  const auto found = std::ranges::find(m_Users, user);
  if (found == m_Users.end()) return false;
  m_Users.erase(found);
  return true;
}

void CZulProxySet::Clear() { m_Users.clear(); }

int CZulProxySet::get_size() const { return static_cast<int>(8 * m_Users.size()); }

void CZulProxySet::Dump(CZulDump& dump) const {
  for (const CZulUser& user : m_Users) dump << user.GetName().View();
}

const CZulClassInfo* CZulProxySet::GetClassInfo() const { return &classCZulProxySet; }

void CZulProxySet::SendTo(CZulStream& stream) const {
  stream << static_cast<uint32_t>(m_Users.size());
  for (const CZulUser& user : m_Users) user.SendReference(stream);
}

void CZulProxySet::ReceiveFrom(CZulStream& stream) {
  uint32_t count = 0;
  stream >> count;
  // A count of 2147483648 or more turns negative in the cast and is refused too.
  RequireCount(static_cast<int32_t>(count));
  m_Users.clear();
  for (uint32_t i = 0; i < count; ++i) {
    CZulUser user;
    user.ReceiveReference(stream);
    // Going through Add restores this side's order and drops null or repeated references, so the
    // set may end up smaller than `count`.
    Add(user);
  }
}

int CZulGroupRep::get_size() const {
  return CZulEntityRep::get_size() + 4 * static_cast<int>(m_Users.end() - m_Users.begin());
}

int CZulUserRep::get_size() const {
  return CZulEntityRep::get_size() + m_Groups.get_size() + m_Proxies.get_size() + m_DefaultACL.get_size();
}

// A received user is given a SID of its own on first use, so the number that travels means nothing.
void CZulUserRep::Fields(WireWriter& wire) const {
  // 0 travels for no default server. The server's LID is taken without a fetch, so writing the
  // data does not trigger one.
  const LID server = m_DefaultRemoteServer.IsNull() ? 0 : m_DefaultRemoteServer.GetServerLID(/*fetch=*/false);
  wire(m_Groups, m_DefaultACL, server, m_RemoteLoginAllowed, CZulUserOIDRep::kNoSID);
  m_Proxies.SendTo(wire.stream);
}

void CZulUserRep::Fields(WireReader& wire) {
  LID server = 0;
  int32_t sid = 0;
  // The order must match the writer's. The SID is read merely to move past it, so that the proxies
  // that follow are read from the right place.
  wire(m_Groups, m_DefaultACL, server, m_RemoteLoginAllowed, sid);
  m_DefaultRemoteServer.Rebind(CZulServer::FindServer(server));
  m_Proxies.ReceiveFrom(wire.stream);
}
