/*
 * Reads and changes the choice list of a type, both as database rows and as the list cached in the
 * type's data. Rows become choices through FetchChoices and LoadChoices, which share one filter.
 * For each change, Changes compares the request with the cached list, Execute writes the rows and
 * the type's time stamp in one transaction, Apply repeats the change on the cached data, and
 * Mirror sends an equal command locally. New choices need their DIDs before the transaction opens,
 * because rows and cache identify a choice by its DID.
 */
#include "commands/value/TypeValueCommands.h"

#include <algorithm>
#include <unordered_map>

#include <zul/foundation/CZulSecurityException.h>
#include <zul/servers/CZulServer.h>

#include "database/statements/TypeStatements.h"
#include "database/statements/ValueStatements.h"
#include "types/CZulKeywordRep.h"
#include "types/CZulTypeRep.h"
#include "types/CZulTypeTable.h"
#include "types/ValueRows.h"

using namespace zul;

namespace {

StoredOID StoredType(const CZulType& type) { return {type.GetScope(), type.GetLocationID(), type.GetDataID()}; }

// Compares the values alone and ignores DIDs, so equal values stored under different DIDs count as
// the same choice.
bool HoldsValue(const CZulList<CZulValue>& choices, const CZulKeyword& keyword) {
  return std::ranges::any_of(choices,
                             [&](const CZulValue& choice) { return choice.GetKeyword().IsValueEqual(keyword); });
}

/// A repeated identifier is one choice; other values stand as often as they were set.
void AppendRead(CZulList<CZulValue>& choices, const CZulValue& choice) {
  if (choice.IsNull()) return;
  // The kind is tested first, so the list is searched only for identifiers. Two rows with the same
  // identifier give one choice, while two rows with the text "red" give two.
  if (choice.GetKeyword().Rep().GetKind() == Scope::OIDType && HoldsValue(choices, choice.GetKeyword())) return;
  choices.push_back(choice);
}

/// A choice holds a value of the type's kind, on a type.
void RequireChoice(const CZulValue& choice, const CZulType& type) {
  RequireStorable(choice.GetKeyword(), type.GetScope());
  if (choice.GetKeyword().GetType().IsNull()) throw CZulException(Error::InvalidType);
}

// Returns the list by value, because the accessor is a temporary that ends with this statement.
CZulList<CZulValue> ChoicesOf(const CZulType& type) { return CZulTypeOIDRepReadAccessor(type)->m_Values; }

}  // namespace

CZulList<CZulValue> zul::FetchChoices(CZulODBCConnection& database, const CZulType& type) {
  CZulList<CZulValue> choices;
  database.Borrow<CZulODBCObjectFetchValuesStatement>().ForEachRow(
      {type.GetLocationID(), type.GetDataID()},
      [&](const CZulODBCValueRecord& row) { AppendRead(choices, ReadChoiceRow(database, row, type)); });
  return choices;
}

void zul::LoadChoices(CZulODBCConnection& database, const CZulList<CZulType>& types) {
  std::unordered_map<OIDKey, CZulList<CZulValue>> choices;
  if (types.size() == 1) {
    choices[types[0].GetKey()] = FetchChoices(database, types[0]);
  } else if (types.size() > 1) {
    // Maps each requested key to its type, since a row brings only the numbers of its record while
    // ReadChoiceRow needs the type itself.
    std::unordered_map<OIDKey, CZulType> byKey;
    for (const CZulType& type : types) byKey.emplace(type.GetKey(), type);
    database.Borrow<CZulODBCTypeFetchAllValuesStatement>().ForEachRow([&](const CZulODBCValueRecord& row) {
      const auto type = byKey.find({row.record.lid, row.record.did});
      // The statement takes no keys, so it also delivers rows of types that were not asked for;
      // these are passed over.
      if (type == byKey.end()) return;
      AppendRead(choices[type->first], ReadChoiceRow(database, row, type->second));
    });
  }
  for (const CZulType& type : types) {
    const auto found = choices.find(type.GetKey());
    // A type for which the joint read met no row has no entry, and its cached list is left as it
    // is.
    if (found == choices.end()) continue;
    CZulTypeOIDRepWriteAccessor(type, /*fetch=*/false)->m_Values = found->second;
  }
}

// The DIDs are given before the base queues the request, so the queued command already carries
// them.
bool CZulTypeValueCmdRep::QueueRequest() {
  GiveDIDs();
  return CZulTypeChangeCmdRep::QueueRequest();
}

void CZulTypeValueCmdRep::GiveDID(CZulValue& value, const CZulType& type) {
  // Zero means that no DID was given yet. A choice with DID 42 keeps it, so calling this again for
  // the same choice takes no second number.
  if (value.GetDID() == 0) value.SetDID(type.GetServer().GetNextDID());
}

// Called inside the open transaction of each change, so that the new stamp and the changed rows
// are committed or undone together.
void CZulTypeValueCmdRep::Touch(CZulODBCConnection& database) const {
  database.Borrow<CZulODBCTypeSetTimestampStatement>().Execute(m_Timestamp, m_LID, m_DID);
}

CZulTypeAddValueCmdRep::CZulTypeAddValueCmdRep(const CZulType& type, const CZulValue& value,
                                               const CZulDateTime& timestamp)
    : CZulCmdRepT(type, timestamp), m_Value(value) {}

void CZulTypeAddValueCmdRep::Check(const CZulType& type) const {
  RequireModifyRight(type, /*predefinedToo=*/false);
  // Nobody may add to what every server offers alike.
  if (type.IsPredefined()) throw CZulSecurityException(Error::CannotModifyTypes);
  RequireChoice(m_Value, type);
}

bool CZulTypeAddValueCmdRep::Changes(const CZulType& type) const {
  // Adding the text "red" is no change if the cached list has "red" already, even under another
  // DID.
  return !HoldsValue(ChoicesOf(type), m_Value.GetKeyword());
}

void CZulTypeAddValueCmdRep::GiveDIDs() { GiveDID(m_Value, Type()); }

void CZulTypeAddValueCmdRep::Execute(CZulODBCConnection& database) {
  const CZulType type = Type();
  // Gives a DID to a choice that came without one. This stands before the transaction, which on
  // SQLite shuts out all other writers while it is open.
  GiveDID(m_Value, type);
  Transaction transaction(database);
  InsertChoiceRow(database, StoredType(type), m_Value);
  Touch(database);
  transaction.Commit();
}

// Expects m_Value to have its DID by now; Reply carries the value back for that reason, and a
// later removal finds the choice by it.
void CZulTypeAddValueCmdRep::Apply(CZulTypeRep& data) const { data.m_Values.push_back(m_Value); }

// The time stamp is passed on through the constructor, as Request does not include it.
void CZulTypeAddValueCmdRep::Mirror() const { CZulTypeAddValueCmd(Type(), m_Value, m_Timestamp).SendLocal(); }

CZulTypeRemoveValueCmdRep::CZulTypeRemoveValueCmdRep(const CZulType& type, const CZulValue& value,
                                                     const CZulDateTime& timestamp)
    : CZulCmdRepT(type, timestamp), m_Value(value) {}

void CZulTypeRemoveValueCmdRep::Check(const CZulType& type) const { RequireModifyRight(type, /*predefinedToo=*/false); }

// Unlike adding, removal matches by DID: a choice of equal value under another DID does not count.
bool CZulTypeRemoveValueCmdRep::Changes(const CZulType& type) const {
  const DID did = m_Value.GetDID();
  return std::ranges::any_of(ChoicesOf(type), [&](const CZulValue& choice) { return choice.GetDID() == did; });
}

void CZulTypeRemoveValueCmdRep::Execute(CZulODBCConnection& database) {
  Transaction transaction(database);
  DeleteChoiceRow(database, {m_LID, m_DID}, m_Value.GetDID());
  Touch(database);
  transaction.Commit();
}

void CZulTypeRemoveValueCmdRep::Apply(CZulTypeRep& data) const {
  const DID did = m_Value.GetDID();
  const auto found =
      std::ranges::find_if(data.m_Values, [&](const CZulValue& choice) { return choice.GetDID() == did; });
  // A choice that is no longer in the cached list is simply passed over, so applying the removal
  // twice does no harm.
  if (found != data.m_Values.end()) data.m_Values.erase(found);
}

void CZulTypeRemoveValueCmdRep::Mirror() const { CZulTypeRemoveValueCmd(Type(), m_Value, m_Timestamp).SendLocal(); }

CZulTypeSetValuesCmdRep::CZulTypeSetValuesCmdRep(const CZulType& type, const CZulList<CZulValue>& values,
                                                 const CZulDateTime& timestamp)
    : CZulCmdRepT(type, timestamp), m_Values(values) {}

// The first choice that does not fit raises, which refuses the list as a whole. An empty list
// passes once the right to modify is established.
void CZulTypeSetValuesCmdRep::Check(const CZulType& type) const {
  RequireModifyRight(type, /*predefinedToo=*/false);
  for (const CZulValue& value : m_Values) RequireChoice(value, type);
}

void CZulTypeSetValuesCmdRep::GiveDIDs() {
  const CZulType type = Type();
  for (CZulValue& value : m_Values) GiveDID(value, type);
}

// With rows 7 and 8 stored and a new list of 8 and a choice without a DID, the latter first gets a
// number, say 9; then both old rows go, and 8 and 9 are inserted. An empty list leaves the type
// without choices but still sets its time stamp.
void CZulTypeSetValuesCmdRep::Execute(CZulODBCConnection& database) {
  const CZulType type = Type();
  GiveDIDs();
  Transaction transaction(database);
  // Must come before the inserts: the deletion is keyed by the type alone and would take the new
  // rows too. If an insert raises, the rollback brings the old rows back.
  database.Borrow<CZulODBCObjectDeleteValuesStatement>().Execute({m_LID, m_DID});
  for (const CZulValue& value : m_Values) InsertChoiceRow(database, StoredType(type), value);
  Touch(database);
  transaction.Commit();
}

void CZulTypeSetValuesCmdRep::Apply(CZulTypeRep& data) const { data.m_Values = m_Values; }

void CZulTypeSetValuesCmdRep::Mirror() const { CZulTypeSetValuesCmd(Type(), m_Values, m_Timestamp).SendLocal(); }

CZulTypeFetchValuesCmdRep::CZulTypeFetchValuesCmdRep(const CZulType& type)
    : m_LID(type.GetLocationID()), m_DID(type.GetDataID()), m_Scope(type.GetScope()) {}

void CZulTypeFetchValuesCmdRep::Execute(CZulODBCConnection& database) {
  // The type is rebuilt from its numbers and scope, which are all that the request carries.
  m_Values = FetchChoices(database, CZulType(m_LID, m_DID, m_Scope));
}

CZulTypeCountValuesCmdRep::CZulTypeCountValuesCmdRep(const CZulType& type)
    : m_LID(type.GetLocationID()), m_DID(type.GetDataID()) {}

void CZulTypeCountValuesCmdRep::Execute(CZulODBCConnection& database) {
  // A statement that yields no number counts as 0.
  m_Count = static_cast<int32_t>(database.Borrow<CZulODBCTypeCountValuesStatement>().Fetch({m_LID, m_DID}).value_or(0));
}

CZulLogEntry CZulTypeAddValueCmdRep::MakeLogEntry() const { return Recorded<CZulTypeAddValueCmdRep>(m_Value); }

CZulLogEntry CZulTypeRemoveValueCmdRep::MakeLogEntry() const { return Recorded<CZulTypeRemoveValueCmdRep>(m_Value); }

CZulLogEntry CZulTypeSetValuesCmdRep::MakeLogEntry() const { return Recorded<CZulTypeSetValuesCmdRep>(m_Values); }
