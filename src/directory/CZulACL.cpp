/*
 * Keeps an access list as sorted entries of permit and deny masks behind a handle, and answers
 * what a user or group may do with it. Reads go through Rep, which serves a null handle from an
 * empty list; edits go through Edit, which drops the cached answer. Several edits end in Intern,
 * which swaps the list for an equal one in its owner's set. Test settles special askers first,
 * then takes a user's privileges from the one-slot cache or gathers them from the entries. Encode
 * and MakeACL must agree on one hex text, SendTo and ReceiveFrom on one stream order.
 */
#include <algorithm>
#include <cstring>
#include <vector>

#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulGroup.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulDump.h>
#include <zul/foundation/CZulException.h>
#include <zul/foundation/CZulLock.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/servers/CZulServer.h>

#include "directory/AccessRules.h"
#include "directory/CZulACLRep.h"
#include "directory/CZulUserRep.h"
#include "directory/EntityTable.h"
#include "foundation/CZulListRep.h"

using namespace zul;

// The specialization has to be declared before the explicit instantiation below, which would
// otherwise use the general definition.
template <>
const CZulClassInfo CZulListRep<CZulACE>::kClassInfo = Register("CZulListRep_CZulACE");
template class CZulList<CZulACE>;

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";
/// An owner's set of lists is never swept below twice this size.
constexpr size_t kFewLists = 8;
constexpr uint8_t kUserMark = 0x40;

// Fills from the last digit back, padded with zeros to a fixed width: 0x2A in 4 digits becomes
// 002A. Digits that do not fit are dropped without an error, and no terminator is written.
void PutHex(unsigned char* out, uint32_t value, int digits) {
  for (int i = digits - 1; i >= 0; --i, value >>= 4) out[i] = kDigits[value & 0xF];
}

/// Only the digits that Encode writes; anything else is damage.
uint32_t GetHex(std::string_view text, size_t at, int digits) {
  if (at + digits > text.size()) throw CZulException(Error::StreamRead);
  uint32_t value = 0;
  for (int i = 0; i < digits; ++i) {
    // strchr also finds the terminator of kDigits when the text holds a zero character, hence the
    // second test on the next line. Lower-case digits are refused too.
    const char* digit = std::strchr(kDigits, text[at + i]);
    if (!digit || *digit == '\0') throw CZulException(Error::StreamRead);
    // For "1F" the value goes from 0 to 1, then to 1 << 4 | 15, which is 31.
    value = value << 4 | static_cast<uint32_t>(digit - kDigits);
  }
  return value;
}

// The label brings the opening parenthesis and this adds the closing one. The stream is set back
// to decimal before the words, so later numbers are not printed in hex.
void DumpMask(CZulDump& dump, const char* label, uint8_t mask) {
  static constexpr const char* kWords[] = {"READ ", "MODIFY ", "DELETE ", "MODIFYACCESS ", "TAKEOWNERSHIP ", "CREATE"};
  dump << label << hex << static_cast<uint32_t>(mask) << dec << ")  ";
  for (int bit = 0; bit < 6; ++bit) {
    if (mask & (1 << bit)) dump << kWords[bit];
  }
  dump << endl;
}

// Users and groups may share a number, so the user bit keeps their SIDs apart.
uint32_t SIDOf(const CZulEntity& entity) {
  return entity.GetDataID() | (entity.GetScope() == Scope::User ? CZulACE::kUserBit : 0);
}

}  // namespace

// The entry.

CZulACE::CZulACE(const CZulEntity& entity, uint8_t permit, uint8_t deny)
    : m_Permit(permit), m_Deny(deny), m_SID(SIDOf(entity)) {}

void CZulACE::SetSID(const CZulEntity& entity) { m_SID = SIDOf(entity); }

// An entry stores no server, so the caller has to say on which one the number is to be looked up.
CZulEntity CZulACE::GetEntity(LID lid) const {
  if (IsUser()) return CZulUserTable::FindByOID(lid, GetDataID());
  return CZulGroupTable::FindByOID(lid, GetDataID());
}

// Writes two digits of permit, two of deny and eight of the DID. User 0x1A with permit 0x03 and no
// deny gives 43000000001A, where 43 is 03 with the user mark 40. The caller provides the room, and
// no terminator is added.
void CZulACE::Encode(unsigned char* out) const {
  // The mark of a user takes a bit that no access has, so a stray bit of a mask must not reach the text.
  PutHex(out, (m_Permit & kAllAccess) | (IsUser() ? kUserMark : 0), 2);
  PutHex(out + 2, m_Deny & kAllAccess, 2);
  PutHex(out + 4, GetDataID(), 8);
}

CZulStream& operator<<(CZulStream& stream, const CZulACE& entry) {
  return stream << entry.GetPermitMask() << entry.GetDenyMask() << entry.GetSID();
}

// Reads in the order in which the operator above writes. The entry is assigned only after all
// three values have arrived, so a read that throws leaves it as it was.
CZulStream& operator>>(CZulStream& stream, CZulACE& entry) {
  uint8_t permit = 0;
  uint8_t deny = 0;
  uint32_t sid = 0;
  stream >> permit >> deny >> sid;
  entry = CZulACE(sid, permit, deny);
  return stream;
}

CZulDump& operator<<(CZulDump& dump, const CZulACE& entry) {
  const bool verbose = dump.IsVerbose();
  // The nested output is written in brief form, and the verbose mode is restored at the end for
  // whatever the caller dumps next.
  if (verbose) dump << "CZulACE:" << brief << endl << indent;
  dump << "[SID Data ID]: " << entry.GetDataID() << endl;
  DumpMask(dump, "[PermitMask]: (", entry.GetPermitMask());
  DumpMask(dump, "[DenyMask]: (", entry.GetDenyMask());
  if (verbose) dump << unindent << zul::verbose;
  return dump;
}

// The representation.

CZulACLRep::CZulACLRep() = default;

CZulACLRep::CZulACLRep(const CZulACLRep& other) : CZulRepT(other), m_Owner(other.m_Owner), m_Entries(other.m_Entries) {}

CZulACLRep::~CZulACLRep() = default;

int CZulACLRep::get_size() const {
  return static_cast<int>(sizeof(*this)) + CZulACE::kEncodedSize * static_cast<int>(m_Entries.size());
}

// Searches from the front, because the entries are ordered by SID, whose user bit is not part of
// the DID that is looked for.
const CZulACE* CZulACLRep::Find(DID did) const {
  const auto found = std::ranges::find(m_Entries, did, &CZulACE::GetDataID);
  return found == m_Entries.end() ? nullptr : &*found;
}

CZulACE* CZulACLRep::Find(DID did) { return const_cast<CZulACE*>(std::as_const(*this).Find(did)); }

void CZulACLRep::Insert(const CZulACE& entry) {
  if (static_cast<int>(m_Entries.size()) >= CZulACL::MaxACEs()) throw CZulException(Error::ACLFull);
  // lower_bound gives the place in front of equal entries, so a newly inserted one is the one that
  // Find meets first.
  m_Entries.insert(std::lower_bound(m_Entries.begin(), m_Entries.end(), entry), entry);
  ClearCache();
}

void CZulACLRep::Sort() {
  // A stable sort keeps entries that compare equal in the order in which they were read, so Find
  // goes on meeting the same one first.
  std::stable_sort(m_Entries.begin(), m_Entries.end());
  ClearCache();
}

// The low 8 bits hold the privileges and the bits above them the SID plus 1. SID 0x1A with
// privileges 0x03 is stored as 0x1B03. Because of the added 1, SID 0 with no privileges is 0x100
// and is not taken for the empty cache.
bool CZulACLRep::Cached(int32_t sid, uint8_t& privileges) const {
  const uint64_t cache = m_Cache.load(std::memory_order_acquire);
  if (cache == 0 || static_cast<uint32_t>(cache >> 8) != static_cast<uint32_t>(sid) + 1) return false;
  privileges = static_cast<uint8_t>(cache);
  return true;
}

// There is one slot per list, so each store replaces the answer for the previous user. The key is
// widened to 64 bits before the shift, which would otherwise push out its top byte.
void CZulACLRep::Cache(int32_t sid, uint8_t privileges) const {
  m_Cache.store(uint64_t{static_cast<uint32_t>(sid) + 1} << 8 | privileges, std::memory_order_release);
}

// ReceiveFrom reads the same fields in the same order; a change to one needs the same change in
// the other.
void CZulACLRep::SendTo(CZulStream& stream) const {
  CZulSharedRep::SendTo(stream);
  stream << m_Owner.GetLocationID() << m_Owner.GetDataID() << static_cast<int32_t>(m_Entries.size());
  for (const CZulACE& entry : m_Entries) stream << entry;
}

void CZulACLRep::ReceiveFrom(CZulStream& stream) {
  CZulSharedRep::ReceiveFrom(stream);
  LID lid = 0;
  DID did = 0;
  int32_t count = 0;
  stream >> lid >> did >> count;
  // Tested before the old entries are cleared and before the loop trusts the number.
  if (count < 0 || count > CZulACL::MaxACEs()) throw CZulException(Error::StreamRead);
  m_Entries.clear();
  for (int32_t i = 0; i < count; ++i) stream >> m_Entries.emplace_back();
  // An owner DID of 0 stands for a list without an owner.
  m_Owner.Rebind(did == 0 ? CZulUser::Nobody : CZulUser(CZulOID::FindOID(lid, did, Scope::User, false)));
  // The order in the stream is not relied on. Sorting also clears the cache, whose answer belonged
  // to the former entries.
  Sort();
}

void CZulACLRep::Dump(CZulDump& dump) const {
  if (dump.IsMinimum()) {
    dump << "CZulACL" << endl;
    return;
  }
  const bool verbose = dump.IsVerbose();
  if (verbose) dump << "CZulACL:" << brief << endl << indent;
  dump << "[Owner]: ";
  if (m_Owner.IsNull()) {
    dump << "(nobody)" << endl;
  } else {
    dump << m_Owner.GetDecoratedName().View() << " (\"" << m_Owner.GetName().View() << "\")" << endl;
  }
  dump << "[ACEList]:" << endl << indent;
  for (const CZulACE& entry : m_Entries) dump << entry << endl << endl;
  dump << unindent;
  if (verbose) dump << unindent << zul::verbose;
}

// The list.

constinit const CZulACL CZulACL::NoACL(false);

CZulACL::CZulACL(CZulACLRep* rep) : CZulHandle(rep) {}

// A null text is turned into an empty one first, since a string_view must not be made from a null
// pointer.
CZulACL::CZulACL(const CZulUser& owner, const char* text, bool intern)
    : CZulHandle(MakeACL(owner, text ? text : "", intern)) {}

CZulACL::~CZulACL() = default;

void CZulACL::Create() { SetRep(new CZulACLRep); }

bool CZulACL::CanHold(const CZulRep& rep) const { return dynamic_cast<const CZulACLRep*>(&rep) != nullptr; }

// The list of every null handle is only ever read, so each process keeps it in its own memory and never destroys it:
// in the shared heap, each process that ever ran would leave one behind.
const CZulACLRep& CZulACL::Rep() const {
  alignas(CZulACLRep) static std::byte storage[sizeof(CZulACLRep)];
  static const CZulACLRep* const empty = new (storage) CZulACLRep;
  return IsNull() ? *empty : *RepAs<CZulACLRep>();
}

// The editing methods get their representation here: a null handle receives a new list, and the
// cached privileges are dropped because the change may alter them. Call it before taking pointers
// to entries, since the rep it returns need not be the one that was read before.
CZulACLRep& CZulACL::Edit() {
  if (IsNull()) Create();
  CZulACLRep& rep = *OwnRepAs<CZulACLRep>();
  rep.ClearCache();
  return rep;
}

/// Finds and adds under one lock. A list that only the owner's set still holds leaves it whenever the set has doubled,
/// so that a list edited step by step does not keep every step. Handles are let go outside the lock: the last one of a
/// list lets go of its owner too.
void CZulACL::Intern() {
  // This handle keeps the owner, and with it the set and its mutex, alive while Rebind below lets
  // go of a list that may also hold the owner. Lists without an owner are not shared.
  const CZulUser owner = GetOwner();
  if (owner.IsNull()) return;
  CZulUserOIDRep& rep = CZulUserOIDRep::Of(owner);
  CZulACL registered = NoACL;
  std::vector<CZulACL> unused;
  {
    const CZulWriteLock lock(rep.m_ACLMutex);
    if (const auto found = rep.m_ACLs.find(*this); found != rep.m_ACLs.end()) {
      registered = *found;
    } else {
      rep.m_ACLs.insert(*this);
      // With up to 8 lists kept by the last sweep, the next one comes at 16 lists; with 10 kept,
      // it comes at 20.
      if (rep.m_ACLs.size() >= 2 * std::max<size_t>(rep.m_ACLsKept, kFewLists)) {
        std::erase_if(rep.m_ACLs, [&](const CZulACL& acl) {
          // The set's own handle counts as one reference. The list just inserted is also held by
          // this handle, so it survives the sweep.
          if (acl.RepAs<CZulACLRep>()->ReferenceCount() > 1) return false;
          // The extra handle is taken before the set erases its own, so the list is not destroyed
          // while the lock is held.
          unused.push_back(acl);
          return true;
        });
        rep.m_ACLsKept = rep.m_ACLs.size();
      }
    }
  }
  if (!registered.IsNull()) Rebind(registered);
}

// Reads the text that Encode writes: two digits of count, then the entries. 0143000000001A holds
// one entry, with permit 43, deny 00 and DID 1A, which becomes user 0x1A with permit 0x03. An
// empty text gives a list with an owner and no entries, and whatever follows the last counted
// entry is not looked at.
CZulACL CZulACL::MakeACL(const CZulUser& owner, std::string_view text, bool intern) {
  CZulACL acl;
  CZulACLRep& rep = acl.Edit();
  rep.m_Owner.Rebind(owner);
  if (!text.empty()) {
    const uint32_t count = GetHex(text, 0, 2);
    if (count > MaxACEs()) throw CZulException(Error::StreamRead);
    for (uint32_t i = 0; i < count; ++i) {
      const size_t at = 2 + i * CZulACE::kEncodedSize;
      const uint32_t permit = GetHex(text, at, 2);
      const uint32_t deny = GetHex(text, at + 2, 2);
      const uint32_t did = GetHex(text, at + 4, 8);
      // Only the mark in the permit digits decides whether this is a user; a user bit within the
      // DID digits is masked away.
      const uint32_t sid = (did & ~CZulACE::kUserBit) | (permit & kUserMark ? CZulACE::kUserBit : 0);
      rep.m_Entries.emplace_back(sid, permit & CZulACE::kAllAccess, deny & CZulACE::kAllAccess);
    }
    rep.Sort();
  }
  if (intern) acl.Intern();
  return acl;
}

std::string CZulACL::Encode() const {
  std::string text(2 + CZulACE::kEncodedSize * Rep().m_Entries.size(), '\0');
  auto* out = reinterpret_cast<unsigned char*>(text.data());
  // Two digits hold at most 255 and PutHex drops the rest, so MaxACEs must not be raised beyond
  // that.
  PutHex(out, static_cast<uint32_t>(Rep().m_Entries.size()), 2);
  out += 2;
  for (const CZulACE& entry : Rep().m_Entries) {
    entry.Encode(out);
    out += CZulACE::kEncodedSize;
  }
  return text;
}

// The terminator is copied as well, so the buffer needs 2 characters for the count, kEncodedSize
// for each entry and 1 more.
void CZulACL::Encode(unsigned char* out) const {
  const std::string text = Encode();
  std::memcpy(out, text.c_str(), text.size() + 1);
}

CZulUser CZulACL::GetOwner() const { return Rep().m_Owner; }

void CZulACL::SetOwner(const CZulUser& owner) {
  Edit().m_Owner.Rebind(owner);
  // The owner is part of what makes lists equal, and each owner has a set of its own, so the list
  // is looked up again under the new one.
  Intern();
}

CZulList<CZulACE> CZulACL::GetACEs() const {
  CZulList<CZulACE> entries;
  for (const CZulACE& entry : Rep().m_Entries) entries.push_back(entry);
  return entries;
}

void CZulACL::SetACEs(const CZulList<CZulACE>& entries) {
  // Checked before anything is cleared, so a list that is too long leaves the present entries in
  // place.
  if (entries.size() > MaxACEs()) throw CZulException(Error::ACLFull);
  CZulACLRep& rep = Edit();
  rep.m_Entries.clear();
  rep.ClearCache();
  // As AddACE of each in turn: of two entries for one entity, the later stands in front.
  for (const CZulACE& entry : entries) rep.Insert(entry);
  Intern();
}

// The owner stays. The emptied list is not looked up in the owner's set, unlike after SetACEs.
void CZulACL::ClearACEList() { Edit().m_Entries.clear(); }

// The DID is ignored; the place follows from the entry itself. The limit is tested before Edit, so
// a refused entry does not cost the cache, and an existing entry for the same entity is neither
// merged nor replaced.
void CZulACL::AddACE(DID /*did*/, const CZulACE& entry) {
  if (static_cast<int>(Rep().m_Entries.size()) >= MaxACEs()) throw CZulException(Error::ACLFull);
  Edit().Insert(entry);
  Intern();
}

// Removes the first entry with this DID; a second one stays. The search before Edit spares a list
// without such an entry the edit, and the search after it finds the position within the rep that
// is really changed.
bool CZulACL::RemoveACE(DID did) {
  if (!Rep().Find(did)) return false;
  CZulACLRep& rep = Edit();
  rep.m_Entries.erase(rep.m_Entries.begin() + (rep.Find(did) - rep.m_Entries.data()));
  Intern();
  return true;
}

// An entity without an entry gives 0, the same as one whose mask is empty; CheckEntityIterator
// tells the two apart.
uint8_t CZulACL::GetAccess(const CZulEntity& entity, bool permit) const {
  const CZulACE* entry = Rep().Find(entity.GetDataID());
  if (!entry) return 0;
  return permit ? entry->GetPermitMask() : entry->GetDenyMask();
}

// Overwrites both masks, whereas GatherMasks adds to what they hold.
void CZulACL::GetEntityPrivileges(const CZulEntity& entity, uint8_t& permit, uint8_t& deny) const {
  permit = GetAccess(entity, true);
  deny = GetAccess(entity, false);
}

void CZulACL::SetAccess(const CZulEntity& entity, bool permit, uint8_t bits) {
  bits &= CZulACE::kAllAccess;
  // Clearing the opposite mask first keeps a bit from being permitted and denied at once. Denying
  // 0x02 where permit is 0x03 leaves permit 0x01 and deny 0x02. If this empties the entry, it is
  // erased, so the entry must be looked up afterwards.
  ClearAccess(entity, !permit, bits);
  CZulACLRep& rep = Edit();
  if (CZulACE* entry = rep.Find(entity.GetDataID())) {
    permit ? entry->SetPermitMaskBits(bits) : entry->SetDenyMaskBits(bits);
  } else if (bits != 0) {
    rep.Insert(CZulACE(entity, permit ? bits : 0, permit ? 0 : bits));
  }
}

// An entry whose two masks both end up 0 is removed, so the entity counts as unspecified again.
void CZulACL::ClearAccess(const CZulEntity& entity, bool permit, uint8_t bits) {
  if (!Rep().Find(entity.GetDataID())) return;
  CZulACLRep& rep = Edit();
  CZulACE* entry = rep.Find(entity.GetDataID());
  permit ? entry->ClearPermitMaskBits(bits) : entry->ClearDenyMaskBits(bits);
  if (entry->GetPermitMask() == 0 && entry->GetDenyMask() == 0)
    rep.m_Entries.erase(rep.m_Entries.begin() + (entry - rep.m_Entries.data()));
}

// Switching off only withdraws the permit. It does not deny, so a group may still give the access.
void CZulACL::Permit(const CZulEntity& entity, AccessType type, bool on) {
  on ? SetAccess(entity, true, type) : ClearAccess(entity, true, type);
}

void CZulACL::Deny(const CZulEntity& entity, AccessType type, bool on) {
  on ? SetAccess(entity, false, type) : ClearAccess(entity, false, type);
}

CZulACE::AccessState CZulACL::CheckEntityIterator(const CZulEntity& entity, AccessType type) const {
  const CZulACE* entry = Rep().Find(entity.GetDataID());
  if (!entry) return CZulACE::Unspecified;
  // The deny is tested first, so it wins where one entry both permits and denies a type.
  if (entry->TestDeny(type) == CZulACE::Denied) return CZulACE::Denied;
  return entry->TestPermit(type);
}

// Unspecified counts as denied here. Neither the owner nor the system user is considered.
CZulACE::AccessState CZulACL::Test(const CZulGroup& group, AccessType type) const {
  return CheckEntityIterator(group, type) == CZulACE::Permitted ? CZulACE::Permitted : CZulACE::Denied;
}

/// A list without an owner is nobody's, not that of a user without a number.
bool CZulACL::IsOwnedBy(const CZulUser& user) const {
  const CZulUser& owner = Rep().m_Owner;
  return !owner.IsNull() && !user.IsNull() && owner.GetKey() == user.GetKey();
}

CZulACE::AccessState CZulACL::Test(const CZulUser& user, AccessType type) const {
  const Asker asker{
      .systemUser = CZulSystemUserScope::IsSystemUser(), .nobody = user.IsNull(), .owner = IsOwnedBy(user)};
  // These askers are decided without privileges, so 0 is passed, and a null user never gets as far
  // as the cache or the groups.
  if (asker.systemUser || asker.nobody || asker.owner) return Decide(asker, 0, type);
  return Decide(asker, GetEffectivePrivileges(user), type);
}

uint8_t CZulACL::GetEffectivePrivileges(const CZulUser& user) const {
  uint8_t privileges = 0;
  if (Rep().Cached(user.GetSID(), privileges)) return privileges;
  return CalculateEffectivePrivileges(user);
}

uint8_t CZulACL::CalculateEffectivePrivileges(const CZulUser& user) const {
  // Nothing to find, and NoACL has no cache: neither the user nor the groups need be looked at.
  if (Rep().m_Entries.empty()) return 0;
  // Read before the masks are gathered: should the user's SID change meanwhile, the answer is
  // stored under the earlier one and not offered for the new one.
  const int32_t sid = user.GetSID();
  uint8_t permit = 0;
  uint8_t deny = 0;
  GetEntityPrivileges(user, permit, deny);
  // Adds the masks of the groups to the user's own. A permit of 0x03 from the user's entry and a
  // deny of 0x02 from a group leave 0x01.
  user.CacheUserGroupsPermissions(permit, deny, *this);
  const uint8_t privileges = Privileges(permit, deny);
  if (!IsNull()) Rep().Cache(sid, privileges);
  return privileges;
}

void CZulACL::ClearCache() const {
  if (!IsNull()) Rep().ClearCache();
}

bool CZulACL::operator==(const CZulACL& other) const {
  // A null handle equals only another null handle, not a list that merely has no entries.
  if (IsNull() || other.IsNull()) return IsNull() && other.IsNull();
  return Rep().m_Owner.GetKey() == other.Rep().m_Owner.GetKey() && Rep().m_Entries == other.Rep().m_Entries;
}

/// Owners by their identifiers, then the entries with both masks, so that a set of lists has a strict order.
bool CZulACL::operator<(const CZulACL& other) const {
  if (IsNull() || other.IsNull()) return IsNull() && !other.IsNull();
  // Intern takes lists that this order cannot tell apart for the same one. Without the masks in
  // the key, a list could be swapped for one that gives other rights.
  const auto key = [](const CZulACE& entry) {
    return std::tuple(entry.GetSID(), entry.GetPermitMask(), entry.GetDenyMask());
  };
  if (Rep().m_Owner.GetKey() != other.Rep().m_Owner.GetKey())
    return Rep().m_Owner.GetKey() < other.Rep().m_Owner.GetKey();
  return std::ranges::lexicographical_compare(Rep().m_Entries, other.Rep().m_Entries, {}, key, key);
}

namespace zul {

void GatherMasks(const CZulACL& acl, DID user, std::span<const DID> groups, uint8_t& permit, uint8_t& deny) {
  if (acl.IsNull()) return;
  const CZulACLRep& rep = acl.Rep();
  const auto add = [&](DID did) {
    if (const CZulACE* entry = rep.Find(did)) {
      permit |= entry->GetPermitMask();
      deny |= entry->GetDenyMask();
    }
  };
  if (user != 0) add(user);
  for (const DID group : groups) add(group);
}

}  // namespace zul

// Only collects the facts; Explain chooses the words. A null entity and the owner return early,
// since no entry matters for them.
CZulString CZulACL::ExplainPermission(AccessType type, const CZulEntity& entity) const {
  ExplanationFacts facts;
  facts.type = type;
  // A null handle may have no scope to go by, so the type of the handle is asked as well.
  facts.isUser = entity.GetScope() == Scope::User || dynamic_cast<const CZulUser*>(&entity) != nullptr;
  if (entity.IsNull()) {
    facts.noEntity = true;
    return Explain(facts);
  }
  facts.name = entity.GetName();
  facts.serverName = CZulServer::FindServer(entity.GetLocationID()).GetName();
  facts.isOwner = facts.isUser && IsOwnedBy(CZulUser(entity));
  if (facts.isOwner) return Explain(facts);

  const int32_t right = ObjectRightFor(type);
  CZulOIDListT<CZulGroup> groups;
  if (facts.isUser) {
    groups = CZulUser(entity).GetGroups();
    // A type with no right behind it gives 0, and then nothing is reported as missing.
    facts.rightsMissing = right != 0 && (entity.GetRights() & right) == 0;
    for (const CZulGroup& group : groups) {
      facts.groups.push_back({group.GetName(), CZulServer::FindServer(group.GetLocationID()).GetName(),
                              (group.GetEffectiveRights() & right) != 0});
    }
  }

  // Entries hold only DIDs, which are looked up on the owner's server, or on the entity's when the
  // list has no owner.
  const LID lid = Rep().m_Owner.IsNull() ? entity.GetLocationID() : Rep().m_Owner.GetLocationID();
  for (const CZulACE& entry : Rep().m_Entries) {
    // Every entry is recorded, also those that do not count, so that the explanation can show the
    // whole list in order.
    ExplainedEntry& explained = facts.entries.emplace_back(ExplainedEntry{.counts = ExplainedEntry::Counts::No,
                                                                          .name = {},
                                                                          .permit = entry.GetPermitMask(),
                                                                          .deny = entry.GetDenyMask()});
    // The kind is compared too, because a user and a group may have the same number.
    const bool itself = entry.GetDataID() == entity.GetDataID() && entry.IsUser() == facts.isUser;
    if (facts.isUser && !entry.IsUser()) {
      const CZulGroup group = CZulGroupTable::FindByOID(lid, entry.GetDataID());
      // An entry whose group can no longer be found, or to which the user does not belong, keeps
      // Counts::No and an empty name.
      if (!group.IsNull() && groups.contains(group))
        explained = {ExplainedEntry::Counts::Group, group.GetName(), entry.GetPermitMask(), entry.GetDenyMask()};
    } else if (itself) {
      explained.counts = facts.isUser ? ExplainedEntry::Counts::Own : ExplainedEntry::Counts::Group;
      explained.name = facts.name;
    }
  }
  return Explain(facts);
}
