/*
 * Moves keyword values between three places: the columns of an object's row, the value rows, and
 * the indexes that types and servers keep in memory. NativeSlotOf decides the way: a type with a
 * slot goes through PutAt and UpdateColumn, or back through KeywordAt, and InsertObjectValue turns
 * it away so that no value is stored twice. A blank row record serves as the carrier when a single
 * column is written. FileValue and UnfileValue are a pair that touches only the indexes, not the
 * database.
 */
#include "commands/object/ObjectWriters.h"

#include <algorithm>

#include <zul/foundation/CZulODBCException.h>
#include <zul/objects/CZulObject.h>
#include <zul/servers/CZulServer.h>
#include <zul/types/CZulKeyword.h>
#include <zul/types/CZulType.h>
#include <zul/types/Predefined.h>

#include "commands/repeat/RepeatRows.h"
#include "commands/value/LongStringCommands.h"
#include "database/CZulODBCConnection.h"
#include "database/Failure.h"
#include "database/statements/ObjectStatements.h"
#include "types/CZulTypeTable.h"
#include "types/KeywordKinds.h"
#include "types/ValueRows.h"

namespace zul {
namespace {

using enum NativeSlot;

/// The column of a native text, as the text that it is.
CZulString* TextColumn(CZulODBCObjectRecord& row, NativeSlot slot) {
  switch (slot) {
    case LastName: return &row.lastName;
    case FirstName: return &row.firstName;
    case MiddleName: return &row.middleName;
    case Company: return &row.company;
    case Email: return &row.email;
    case Title: return &row.title;
    case WorkPhone: return &row.workPhone;
    case HomePhone: return &row.homePhone;
    case HomeCity: return &row.homeCity;
    case HomeCountry: return &row.homeCountry;
    case HomeState: return &row.homeState;
    case HomeZip: return &row.homeZip;
    case WorkCity: return &row.workCity;
    case WorkCountry: return &row.workCountry;
    case WorkState: return &row.workState;
    case WorkZip: return &row.workZip;
    // Null is an answer, not a failure: PutAt and KeywordAt then try the number columns, and after
    // them the dates.
    default: return nullptr;
  }
}

// Gives the three number columns by slot, and null for a slot of another kind, as TextColumn does
// for texts.
std::optional<int32_t>* NumberColumn(CZulODBCObjectRecord& row, NativeSlot slot) {
  switch (slot) {
    case Completion: return &row.completion;
    case Priority: return &row.priority;
    case EventType: return &row.eventType;
    default: return nullptr;
  }
}

// The key is bound last, after the values. For a time range the call becomes Execute(start,
// finish, object), so a statement used here must take its parameters in that order.
template <class Statement>
void Update(CZulODBCConnection& database, StoredKey object, const auto&... values) {
  database.Borrow<Statement>().Execute(values..., object);
}

/// Stores the columns of one native keyword, as `row` has them.
void UpdateColumn(CZulODBCConnection& database, StoredKey object, const CZulODBCObjectRecord& row, NativeSlot slot) {
  switch (slot) {
    case LastName: return Update<CZulODBCObjectUpdateLastNameStatement>(database, object, row.lastName);
    case FirstName: return Update<CZulODBCObjectUpdateFirstNameStatement>(database, object, row.firstName);
    case MiddleName: return Update<CZulODBCObjectUpdateMiddleNameStatement>(database, object, row.middleName);
    // A range is one slot with two columns, and both are written together. A row with neither end
    // set therefore clears both.
    case TimeRange: return Update<CZulODBCObjectUpdateTimeRangeStatement>(database, object, row.start, row.finish);
    case DueDate: return Update<CZulODBCObjectUpdateDueDateStatement>(database, object, row.dueDate);
    case Company: return Update<CZulODBCObjectUpdateCompanyStatement>(database, object, row.company);
    case Email: return Update<CZulODBCObjectUpdateEmailStatement>(database, object, row.email);
    case Title: return Update<CZulODBCObjectUpdateTitleStatement>(database, object, row.title);
    case WorkPhone: return Update<CZulODBCObjectUpdateWorkPhoneStatement>(database, object, row.workPhone);
    case HomePhone: return Update<CZulODBCObjectUpdateHomePhoneStatement>(database, object, row.homePhone);
    case HomeCity: return Update<CZulODBCObjectUpdateHomeCityStatement>(database, object, row.homeCity);
    case HomeCountry: return Update<CZulODBCObjectUpdateHomeCountryStatement>(database, object, row.homeCountry);
    case HomeState: return Update<CZulODBCObjectUpdateHomeStateStatement>(database, object, row.homeState);
    case HomeZip: return Update<CZulODBCObjectUpdateHomeZipStatement>(database, object, row.homeZip);
    case WorkCity: return Update<CZulODBCObjectUpdateWorkCityStatement>(database, object, row.workCity);
    case WorkCountry: return Update<CZulODBCObjectUpdateWorkCountryStatement>(database, object, row.workCountry);
    case WorkState: return Update<CZulODBCObjectUpdateWorkStateStatement>(database, object, row.workState);
    case WorkZip: return Update<CZulODBCObjectUpdateWorkZipStatement>(database, object, row.workZip);
    case Completion: return Update<CZulODBCObjectUpdateCompletionStatement>(database, object, row.completion);
    case Priority: return Update<CZulODBCObjectUpdatePriorityStatement>(database, object, row.priority);
    case EventType: return Update<CZulODBCObjectUpdateEventTypeStatement>(database, object, row.eventType);
    default: return;
  }
}

// Finds the column by elimination: text, then number, then due date. The time range is the only
// slot left for the last branch, so a new slot of another kind needs a branch before it. A null
// range leaves both ends of the row as they were.
void PutAt(CZulODBCObjectRecord& row, NativeSlot slot, const CZulKeywordRep& value) {
  if (CZulString* text = TextColumn(row, slot)) {
    *text = ValueOf<Scope::StringType>(value);
  } else if (std::optional<int32_t>* number = NumberColumn(row, slot)) {
    *number = ValueOf<Scope::IntegerType>(value);
  } else if (slot == DueDate) {
    row.dueDate = ValueOf<Scope::DateTimeType>(value);
  } else if (const CZulDateTimeRange& range = ValueOf<Scope::DateTimeRangeType>(value); !range.IsNull()) {
    row.start = range.GetStart();
    row.finish = range.GetEnd();
  }
}

/// The keyword in the columns of `slot`; NoKeyword when they are NULL.
CZulKeyword KeywordAt(const CZulODBCObjectRecord& constRow, NativeSlot slot, TypeIndex index) {
  // The column helpers hand out writable pointers for PutAt's sake. Here they are only read
  // through, so the caller's row stays as it is.
  auto& row = const_cast<CZulODBCObjectRecord&>(constRow);
  const Scope kind = kNativeFields[static_cast<size_t>(slot)].kind;
  if (const CZulString* text = TextColumn(row, slot)) {
    return text->empty() ? CZulKeyword::NoKeyword : MakeKeyword(kind, index, *text, 0);
  }
  // Presence is what counts, not the number itself: a stored 0 gives a keyword with the value 0,
  // while an absent number gives NoKeyword.
  if (const std::optional<int32_t>* number = NumberColumn(row, slot)) {
    return number->has_value() ? MakeKeyword(kind, index, **number, 0) : CZulKeyword::NoKeyword;
  }
  if (slot == DueDate) {
    return row.dueDate.IsNull() ? CZulKeyword::NoKeyword : MakeKeyword(kind, index, row.dueDate, 0);
  }
  // Only the start tells whether there is a range, as a range has both ends or none.
  if (row.start.IsNull()) return CZulKeyword::NoKeyword;
  const CZulDateTimeRange range =
      row.finish.IsNull() ? CZulDateTimeRange::NoRange : CZulDateTimeRange(row.start, row.finish);
  return MakeKeyword(kind, index, range, 0);
}

/// The event-type index of the object's server, which finds events by their `_Event_Type`.
void FileEventType(const CZulOID& object, const CZulKeyword& keyword, bool add) {
  // Only events are in this index, so an event type on an object of another scope is ignored.
  if (object.GetScope() != Scope::Event) return;
  const CZulServer server = CZulServer::FindServer(object.GetLocationID());
  if (server.IsNull()) return;
  const CZulObject event(object);
  // Removal comes first in both cases. It names no event type, so an event that moves from one
  // type to another leaves its old place before it is added to the new one, and when `add` is
  // false the removal is the whole job.
  server.RemoveEvent(event);
  if (add) server.AddEvent(event, ValueOf<Scope::IntegerType>(keyword.Rep()));
}

// The number of the repeat type is looked up by its predefined ID, so FileValue and UnfileValue
// test for it in their default branch and not as a case label.
bool IsRepeat(const CZulType& type) { return type.GetDataID() == CZulKeyword::GetKeywordDIDFromID(Predefined::Repeat); }

}  // namespace

bool IsNativeType(const CZulType& type) { return NativeSlotOf(type).has_value(); }

void PutNative(CZulODBCObjectRecord& row, const CZulKeyword& keyword) {
  if (keyword.IsNull()) return;
  // The slot follows from the type's data number alone. The server that the type belongs to plays
  // no part.
  if (const auto slot = NativeSlotOf(keyword.GetType().GetDataID())) PutAt(row, *slot, keyword.Rep());
}

std::array<CZulKeyword, kNativeSlotCount> NativeKeywordsOf(const CZulODBCObjectRecord& row) {
  std::array<CZulKeyword, kNativeSlotCount> keywords;
  for (const NativeField& field : kNativeFields) {
    // The row's own server supplies the type. When it has none of that number, the slot keeps its
    // default keyword even if the column holds a value.
    const CZulType type = CZulTypeTable::FindByOID(row.oid.lid, field.typeDID);
    if (type.IsNull()) continue;
    keywords[static_cast<size_t>(field.slot)] = KeywordAt(row, field.slot, CZulTypeTable::ReserveIndex(type));
  }
  return keywords;
}

void WriteNativeKeyword(CZulODBCConnection& database, StoredKey object, const CZulKeyword& keyword) {
  if (keyword.IsNull()) return;
  const auto slot = NativeSlotOf(keyword.GetType().GetDataID());
  if (!slot) return;
  // A blank record that carries one value. UpdateColumn reads only the columns of the given slot,
  // so the blanks in the others never reach the database.
  CZulODBCObjectRecord row;
  PutAt(row, *slot, keyword.Rep());
  UpdateColumn(database, object, row, *slot);
}

void ClearNativeKeyword(CZulODBCConnection& database, StoredKey object, DID typeDID) {
  const auto slot = NativeSlotOf(typeDID);
  if (!slot) return;
  CZulODBCObjectRecord row;
  // A fresh record already holds blank texts and dates, which is what clearing them needs. Its
  // numbers are absent, so the 0 has to be set by hand.
  if (std::optional<int32_t>* number = NumberColumn(row, *slot)) *number = 0;
  UpdateColumn(database, object, row, *slot);
}

// The zeros matter to InsertObjectValue, which skips a type whose data number is 0. A keyword
// without a type therefore never becomes a row.
StoredOID StoredTypeOf(const CZulKeyword& keyword) {
  const CZulType type = keyword.GetType();
  if (type.IsNull()) return {};
  return {type.GetScope(), type.GetLocationID(), type.GetDataID()};
}

void InsertObjectValue(CZulODBCConnection& database, StoredKey object, StoredOID type, const CZulKeyword& keyword,
                       Locality locality) {
  if (type.did == 0 || NativeSlotOf(type.did)) return;
  try {
    InsertValueRow(database, object, type, keyword, locality);
  } catch (const CZulODBCException& failure) {
    // Only a duplicate key is absorbed, because it means that the row is there already. Any other
    // failure goes on to the caller, whose savepoint must see it.
    if (Classify(failure) != Failure::DuplicateKey) throw;
    // Without a long text there is nothing more to store, and the row that was found counts as
    // written.
    const std::optional<CZulString> text = LongText(keyword);
    if (!text) return;
    // The key must name the same row as the failed insert: object, type and sequence. The sequence
    // is narrowed to sixteen bits here, so it may not exceed 32767.
    const ValueKey key{object, {type.lid, type.did}, static_cast<int16_t>(keyword.GetSequence())};
    CZulObjectSaveLongStringCmd(*text, key).RunOn(database);
  }
}

void FileValue(const CZulOID& object, const CZulKeyword& keyword) {
  const CZulType type = keyword.GetType();
  if (type.IsNull()) return;
  // Done for every type, before the special indexes below. An object with two values of one type
  // is filed here twice but taken off once, when UnfileValue is told that the last one goes.
  type.AddObject(object.GetKey());
  switch (type.GetDataID()) {
    case kTimeRangeDID: type.AddRange(object.GetKey(), ValueOf<Scope::DateTimeRangeType>(keyword.Rep())); break;
    case kDueDateDID: type.AddDate(object.GetKey(), ValueOf<Scope::DateTimeType>(keyword.Rep())); break;
    case kEventTypeDID: FileEventType(object, keyword, /*add=*/true); break;
    default:
      // The value of a repeat keyword is itself an OID. It names the series in which the object is
      // entered as a member.
      if (IsRepeat(type)) KeepInSeries(ValueOf<Scope::OIDType>(keyword.Rep()), object, /*member=*/true);
      break;
  }
}

// Needs the value that was filed, not its replacement, because a range, a date or a series is
// removed by that value. When a value is replaced, unfile the old keyword before it is lost.
void UnfileValue(const CZulOID& object, const CZulKeyword& keyword, bool lastOfType) {
  const CZulType type = keyword.GetType();
  if (type.IsNull()) return;
  switch (type.GetDataID()) {
    case kTimeRangeDID: type.RemoveRange(object.GetKey(), ValueOf<Scope::DateTimeRangeType>(keyword.Rep())); break;
    case kDueDateDID: type.RemoveDate(object.GetKey(), ValueOf<Scope::DateTimeType>(keyword.Rep())); break;
    case kEventTypeDID: FileEventType(object, keyword, /*add=*/false); break;
    default:
      if (IsRepeat(type)) KeepInSeries(ValueOf<Scope::OIDType>(keyword.Rep()), object, /*member=*/false);
      break;
  }
  // With two keywords of one type, the first removal passes false and the object stays filed under
  // the type. The second passes true and takes it off.
  if (lastOfType) type.RemoveObject(object.GetKey());
}

}  // namespace zul
