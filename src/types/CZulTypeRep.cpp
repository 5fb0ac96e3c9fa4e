/*
 * Keeps the indexes by which the objects that carry a type are found, and gives each scope a
 * representation with the indexes that suit it. The base representation files objects by server;
 * one subclass adds an index by date, the other adds two, by start and by last second. The index
 * methods take no lock, so the caller holds the mutex around them, whereas the size estimates lock
 * for themselves. Fetch, Delete and Undelete touch no index: they check the state of the type and
 * send a command.
 */
#include "types/CZulTypeRep.h"

#include <zul/foundation/CZulDump.h>
#include <zul/foundation/CZulException.h>
#include <zul/foundation/CZulLock.h>
#include <zul/servers/CZulServer.h>
#include <zul/servers/CZulSession.h>
#include <zul/values/CZulDateTimeSpan.h>

#include "commands/type/TypeCommands.h"

using namespace zul;

namespace {

/// What an estimate of a type's size counts for each entry of its indexes.
constexpr int kIndexEntryBytes = 12;

// The kinds of types, with their names and the index that each adds.
constexpr char kAttribute[] = "CZulAttributeTypeOIDRep";
constexpr char kString[] = "CZulStringTypeOIDRep";
constexpr char kOID[] = "CZulOIDTypeOIDRep";
constexpr char kDateTime[] = "CZulDateTimeTypeOIDRep";
constexpr char kInteger[] = "CZulIntegerTypeOIDRep";
constexpr char kMemoryBlob[] = "CZulMemoryBlobTypeOIDRep";
constexpr char kDateTimeRange[] = "CZulDateTimeRangeTypeOIDRep";
constexpr char kFileBlob[] = "CZulFileBlobTypeOIDRep";
constexpr char kURL[] = "CZulURLTypeOIDRep";
constexpr char kPhone[] = "CZulPhoneTypeOIDRep";
constexpr char kEMail[] = "CZulEMailTypeOIDRep";
constexpr char kBoolean[] = "CZulBooleanTypeOIDRep";
constexpr char kDate[] = "CZulDateTypeOIDRep";
constexpr char kTime[] = "CZulTimeTypeOIDRep";
constexpr char kTimeBlock[] = "CZulTimeBlockTypeOIDRep";
constexpr char kFloat[] = "CZulFloatTypeOIDRep";
constexpr char kCurrency[] = "CZulCurrencyTypeOIDRep";

// The name is a template argument, which a string literal cannot be; hence the named arrays above.
template <class Base, const char* kName>
OIDKind Kind(Scope scope) {
  return OIDKind::Of<TypeKindRep<Base, kName>>({scope}, &CZulType::Verify);
}

// The base class in a row decides which index calls have an effect. AddDate on a StringType
// representation, for example, runs the empty default, while on a DateType one it files the
// object.
const OIDKind kKinds[] = {
    Kind<CZulTypeOIDRep, kAttribute>(Scope::AttributeType),
    Kind<CZulTypeOIDRep, kString>(Scope::StringType),
    Kind<CZulTypeOIDRep, kOID>(Scope::OIDType),
    Kind<CZulDateTypeOIDRep, kDateTime>(Scope::DateTimeType),
    Kind<CZulTypeOIDRep, kInteger>(Scope::IntegerType),
    Kind<CZulTypeOIDRep, kMemoryBlob>(Scope::MemoryBlobType),
    Kind<CZulRangeTypeOIDRep, kDateTimeRange>(Scope::DateTimeRangeType),
    Kind<CZulTypeOIDRep, kFileBlob>(Scope::FileBlobType),
    Kind<CZulTypeOIDRep, kURL>(Scope::URLType),
    Kind<CZulTypeOIDRep, kPhone>(Scope::PhoneType),
    Kind<CZulTypeOIDRep, kEMail>(Scope::EMailType),
    Kind<CZulTypeOIDRep, kBoolean>(Scope::BooleanType),
    Kind<CZulDateTypeOIDRep, kDate>(Scope::DateType),
    Kind<CZulDateTypeOIDRep, kTime>(Scope::TimeType),
    Kind<CZulRangeTypeOIDRep, kTimeBlock>(Scope::TimeBlockType),
    Kind<CZulTypeOIDRep, kFloat>(Scope::FloatType),
    Kind<CZulTypeOIDRep, kCurrency>(Scope::CurrencyType),
};

const char* KindText(Scope scope) {
  switch (scope) {
    case Scope::AttributeType: return "Attribute";
    case Scope::StringType: return "String keyword";
    case Scope::OIDType: return "OID keyword";
    case Scope::DateTimeType: return "Date/time keyword";
    case Scope::IntegerType: return "Integer keyword";
    case Scope::MemoryBlobType: return "Blob Memory keyword";
    case Scope::FileBlobType: return "Blob File keyword";
    case Scope::URLType: return "URL keyword";
    case Scope::PhoneType: return "Phone keyword";
    case Scope::EMailType: return "EMail keyword";
    case Scope::BooleanType: return "Boolean keyword";
    case Scope::DateType: return "Date keyword";
    case Scope::TimeType: return "Time keyword";
    default: return "";
  }
}

/// The last second inside a range that ends at `end`.
CZulDateTime LastSecondBefore(const CZulDateTime& end) { return end - CZulDateTimeSpan(0, 0, 0, 0, 0, 0, 1); }

}  // namespace

CZulTypeRep::CZulTypeRep() = default;

CZulTypeRep::CZulTypeRep(const CZulTypeRep& other) = default;

CZulTypeRep::~CZulTypeRep() = default;

// Adds to the base size only the members whose length varies; the flags and the parent get no term
// of their own.
int CZulTypeRep::get_size() const {
  return CZulDataRep::get_size() + m_Name.get_size() + m_InternalName.get_size() + m_ACL.get_size() +
         m_Values.get_size();
}

CZulTypeOIDRep::CZulTypeOIDRep() = default;

CZulTypeOIDRep::~CZulTypeOIDRep() = default;

CZulType CZulTypeOIDRep::Handle() const { return CZulType(CZulOID(Self())); }

// Goes to the local server, unlike Delete and Undelete, which send to the server that the type
// belongs to.
void CZulTypeOIDRep::Fetch() {
  if (IsDeleted()) throw CZulException(Error::InvalidType);
  CZulTypeFetchCmd(Handle()).Send(CZulServer::GetLocalLID());
}

// The lock is taken before the checks, so that they and the command run under it. The user is
// checked first: without an effective user the error is InvalidUser, even if the type is deleted
// already.
void CZulTypeOIDRep::Delete() {
  const CZulType type = Handle();
  const CZulWriteLock lock(type);
  if (CZulSession::GetEffectiveUser(GetLocationID()).IsNull()) throw CZulException(Error::InvalidUser);
  if (IsDeleted()) throw CZulException(Error::InvalidType);
  CZulTypeDeleteCmd(type).Send(GetLocationID());
}

void CZulTypeOIDRep::Undelete() {
  const CZulType type = Handle();
  const CZulWriteLock lock(type);
  if (CZulSession::GetEffectiveUser(GetLocationID()).IsNull()) throw CZulException(Error::InvalidUser);
  if (!IsDeleted()) throw CZulException(Error::InvalidType);
  // Stores the type again by an insert. The type still counts as deleted here, and Fetch raises
  // InvalidType for such a type, so the time of change is read without fetching.
  CZulTypeInsertCmd(type, type.GetLastModified(/*fetch=*/false)).Send(GetLocationID());
}

// The first object from a server creates that server's entry.
void CZulTypeOIDRep::AddObject(OIDKey object) { m_Objects[object.lid].AddDID(object.did); }

// Looks up with find rather than [], so that a removal for a server without an entry does not
// create one.
void CZulTypeOIDRep::RemoveObject(OIDKey object) {
  if (const auto entry = m_Objects.find(object.lid); entry != m_Objects.end()) entry->second.RemoveDID(object.did);
}

// LID 0 gives an empty set, as does a server without an entry.
CZulDIDMap CZulTypeOIDRep::GetDIDs(LID lid) const {
  const auto entry = m_Objects.find(lid);
  // A copy of its own, since the index goes on changing.
  return entry == m_Objects.end() || lid == 0 ? CZulDIDMap() : CZulDIDMap() | entry->second;
}

void CZulTypeOIDRep::Insert(DateIndex& index, const CZulDateTime& date, DID object) { index[date].insert(object); }

// The date goes with its last object, so an index never keeps a date that has no objects. A date
// or object that is not there changes nothing.
void CZulTypeOIDRep::Erase(DateIndex& index, const CZulDateTime& date, DID object) {
  const auto entry = index.find(date);
  if (entry == index.end()) return;
  entry->second.erase(object);
  if (entry->second.empty()) index.erase(entry);
}

// A date counts as one entry and so does each object under it: a date with 3 objects gives 12 + 3
// * 12 = 48.
int CZulTypeOIDRep::SizeOf(const DateIndex& index) {
  int size = 0;
  for (const auto& [date, objects] : index)
    size += kIndexEntryBytes + static_cast<int>(objects.size()) * kIndexEntryBytes;
  return size;
}

int CZulTypeOIDRep::get_size() const {
  int size = CZulOIDRep::get_size();
  const CZulReadLock lock(Mutex());
  for (const auto& [lid, dids] : m_Objects) {
    // If a set raises while it is measured, nothing is added for its server and the loop goes on
    // with the next one.
    try {
      size += kIndexEntryBytes + dids.get_size();
    } catch (const CZulException&) {
      // An estimate can do without it.
    }
  }
  return size;
}

void CZulTypeOIDRep::Dump(CZulDump& dump) const {
  // The minimum form returns before the accessor is made, so it needs only the identifiers and not
  // the type's row.
  if (dump.IsMinimum()) {
    dump << "CZulType:  OID: " << GetLocationID() << "," << GetDataID() << endl;
    return;
  }
  const CZulTypeOIDRepAccessor data(Self());
  const bool verbose = dump.IsVerbose();
  // Only the verbose form says what kind of type it is and where it belongs; otherwise the name
  // stands alone. The dump is set to brief for this line and back to verbose after the name, as
  // the caller had it.
  if (verbose) {
    dump << brief << (data->m_IsNative ? "Native CZulType: " : "CZulType: ") << KindText(GetScope()) << " ("
         << GetLocationID() << ", " << GetDataID() << ") named ";
  }
  dump << data->m_Name;
  if (verbose) dump << zul::verbose;
}

CZulDateTypeOIDRep::~CZulDateTypeOIDRep() = default;

// Removing first is what keeps an object under a single date: an object filed under 1 May and then
// added with 3 May is found only under 3 May.
void CZulDateTypeOIDRep::AddDate(DID object, const CZulDateTime& date) {
  RemoveDate(object, date);
  Insert(m_Dates, date, object);
}

void CZulDateTypeOIDRep::RemoveDate(DID object, const CZulDateTime& /*date*/) {
  // An object is filed under one date only, whichever the caller believes it had.
  for (auto entry = m_Dates.begin(); entry != m_Dates.end(); ++entry) {
    // Erase may remove the entry that the iterator stands on, so the loop must end here. The date
    // is passed as a copy, since Erase takes a reference and the key goes with the entry.
    if (entry->second.contains(object)) return Erase(m_Dates, CZulDateTime(entry->first), object);
  }
}

// For a day from 1 May 00:00 to 2 May 00:00, the walk starts at the first date not before 1 May
// 00:00 and stops at the first one after 1 May 23:59:59. An object dated 2 May 00:00 is therefore
// left out.
CZulDIDMap CZulDateTypeOIDRep::GetDateDIDs(const CZulDateTime& start, const CZulDateTime& end) const {
  CZulDIDMap found;
  auto entry = start == CZulDateTime::NoDate ? m_Dates.begin() : m_Dates.lower_bound(start);
  const auto stop = end == CZulDateTime::NoDate ? m_Dates.end() : m_Dates.upper_bound(LastSecondBefore(end));
  // The comparison with the end also covers an end that lies before the start. The walk then
  // begins beyond its stop and would not meet it; instead the first date already fails the test
  // and the result is empty.
  for (; entry != m_Dates.end() && entry != stop && (end == CZulDateTime::NoDate || entry->first < end); ++entry) {
    for (const DID object : entry->second) found.AddDID(object);
  }
  return found;
}

int CZulDateTypeOIDRep::get_size() const {
  // The base call takes and releases its read lock before this method takes one, so the two are
  // not nested.
  const int size = CZulTypeOIDRep::get_size();
  const CZulReadLock lock(Mutex());
  return size + SizeOf(m_Dates);
}

CZulRangeTypeOIDRep::~CZulRangeTypeOIDRep() = default;

// A range from 9:00 to 10:00 is filed under 9:00 in the starts and under 9:59:59 in the ends. The
// old range has to go first, because its dates are known only until m_Ranges is overwritten.
void CZulRangeTypeOIDRep::AddRange(DID object, const CZulDateTime& start, const CZulDateTime& end) {
  RemoveRange(object, start, end);
  m_Ranges[object] = {start, end};
  Insert(m_Starts, start, object);
  Insert(m_Ends, LastSecondBefore(end), object);
}

void CZulRangeTypeOIDRep::RemoveRange(DID object, const CZulDateTime& /*start*/, const CZulDateTime& /*end*/) {
  // An object is filed under the range that it was last given, whichever the caller believes it had.
  const auto known = m_Ranges.find(object);
  if (known == m_Ranges.end()) return;
  // Both keys must be worked out just as AddRange did, or stale entries would stay in the indexes.
  // The record in m_Ranges is erased last, since both calls still read its dates.
  Erase(m_Starts, known->second.first, object);
  Erase(m_Ends, LastSecondBefore(known->second.second), object);
  m_Ranges.erase(known);
}

// Finds the ranges that overlap the one asked for: those that start before its end and whose last
// second is not before its start. Asked for 10:00 to 11:00, a range 9:30 to 10:30 is in both sets.
// One from 9:00 to 10:00 ends at 9:59:59 and fails the second test; one from 11:00 to 12:00 fails
// the first.
CZulDIDMap CZulRangeTypeOIDRep::GetRangeDIDs(const CZulDateTime& start, const CZulDateTime& end) const {
  CZulDIDMap startsBefore;
  const auto stop = end == CZulDateTime::NoDate ? m_Starts.end() : m_Starts.upper_bound(LastSecondBefore(end));
  for (auto entry = m_Starts.begin(); entry != stop; ++entry) {
    for (const DID object : entry->second) startsBefore.AddDID(object);
  }
  CZulDIDMap endsAfter;
  auto entry = start == CZulDateTime::NoDate ? m_Ends.begin() : m_Ends.lower_bound(start);
  for (; entry != m_Ends.end(); ++entry) {
    for (const DID object : entry->second) endsAfter.AddDID(object);
  }
  return startsBefore & endsAfter;
}

int CZulRangeTypeOIDRep::get_size() const {
  const int size = CZulTypeOIDRep::get_size();
  const CZulReadLock lock(Mutex());
  // Each object counts in all three containers; a single one gives 24 + 24 + 24 = 72.
  return size + static_cast<int>(m_Ranges.size()) * 24 + SizeOf(m_Starts) + SizeOf(m_Ends);
}

template <class Base, const char* kName>
TypeKindRep<Base, kName>::~TypeKindRep() = default;

CZulTypeOIDRep& zul::TypeRepOf(const CZulType& type) {
  // The cast is made on a pointer, so a representation of another class gives null and then
  // InvalidType, not a std::bad_cast. No reference is added for the caller.
  auto* rep = dynamic_cast<CZulTypeOIDRep*>(&type.GetOIDRep());
  if (!rep) throw CZulException(Error::InvalidType);
  return *rep;
}
