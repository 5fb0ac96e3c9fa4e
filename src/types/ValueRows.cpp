#include "types/ValueRows.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ranges>

#include <zul/foundation/CZulException.h>
#include <zul/servers/CZulServer.h>
#include <zul/types/CZulAttribute.h>

#include "commands/value/LongStringCommands.h"
#include "database/CZulODBCConnection.h"
#include "database/statements/ValueStatements.h"
#include "types/CZulTypeTable.h"
#include "types/KeywordKinds.h"

namespace zul {
namespace {

/// From this length on, a text is kept whole in LongStringValue, and StringValue holds its start.
constexpr int kLongText = 250;
/// MoneyValue is DECIMAL(30, 6).
constexpr int kAmountWholeDigits = 24;
/// The years that every engine stores as they are.
constexpr int kFirstYear = 1;
constexpr int kLastYear = 5000;

/// A value goes on naming a deleted blob, which an undelete brings back to it.
StoredOID Stored(const CZulOID& oid) {
  if (oid.IsNull()) return {};
  const DID did = IsBlobScope(oid.GetScope()) && oid.IsDeleted() ? oid.GetOriginalDataID() : oid.GetDataID();
  return {oid.GetScope(), oid.GetLocationID(), did};
}

void PutRange(CZulODBCValueRecord& row, const CZulDateTimeRange& range) {
  if (range.IsNull()) return;
  row.start = range.GetStart();
  row.finish = range.GetEnd();
}

CZulDateTimeRange RangeOf(const CZulODBCValueRecord& row) {
  if (row.start.IsNull() || row.finish.IsNull()) return CZulDateTimeRange::NoRange;
  return {row.start, row.finish};
}

void RequireStoredYears(const CZulDateTime& time) { RequireStorableDate(time); }
void RequireStoredYears(const CZulDateTimeRange& range) {
  if (range.IsNull()) return;
  RequireStoredYears(range.GetStart());
  RequireStoredYears(range.GetEnd());
}
void RequireStoredYears(const TimeBlock& block) { RequireStoredYears(block.range); }
void RequireStoredYears(const auto& /*value*/) {}

/// A time of day alone is stored on 0001-01-01 in GMT. Only a value of the time kind on that day is read as one: a
/// date-time or a date may lie on that day too.
CZulDateTime StoredTime(Scope kind, const CZulDateTime& stored) {
  if (kind != Scope::TimeType || stored.IsNull()) return stored;
  const CZulDateTime gmt = stored.GetGMT();
  if (gmt.GetYear() != 1 || gmt.GetMonth() != 1 || gmt.GetDayOfMonth() != 1) return stored;
  return gmt.GetTime().GetLocalTime();
}

// The columns of each family.
void Put(CZulODBCValueRecord& row, const CZulString& text) {
  row.text = text;
  row.number = text.len() >= kLongText ? 1 : 0;
}
void Put(CZulODBCValueRecord& row, const CZulOID& oid) { row.reference = Stored(oid); }
void Put(CZulODBCValueRecord& row, const CZulDateTime& time) { row.date = time; }
void Put(CZulODBCValueRecord& row, const CZulDateTimeRange& range) { PutRange(row, range); }
void Put(CZulODBCValueRecord& row, int32_t number) { row.number = number; }
void Put(CZulODBCValueRecord& row, const TimeBlock& block) {
  row.reference = Stored(block.event);
  PutRange(row, block.range);
}
/// SQLite keeps no NaN and no negative zero in a REAL column: such a number also goes to StringValue as a text.
void Put(CZulODBCValueRecord& row, double number) {
  row.real = number;
  if (!std::isnan(number) && (number != 0 || !std::signbit(number))) return;
  char text[16];
  const auto end = std::to_chars(text, text + sizeof text, number).ptr;
  row.text = CZulString(std::string_view(text, end - text));
}

double RealOf(const CZulODBCValueRecord& row) {
  double number = row.real.value_or(0.0);
  if (row.text.empty()) return number;
  const std::string text = row.text.ToUtf8();
  std::from_chars(text.data(), text.data() + text.size(), number);
  return number;
}
/// The amount goes to MoneyValue, which takes no currency signs or separators and is NULL for a text without digits,
/// and which gives the number back in a form of its own. So the text as it was written is kept as the text kinds keep
/// theirs, which is what is read back.
void Put(CZulODBCValueRecord& row, const CZulCurrency& money) {
  const std::string amount = money.GetDecimalText().value_or("");
  // An amount with more whole digits than the column has places for stays out of it.
  const auto whole =
      std::count_if(amount.begin(), std::ranges::find(amount, '.'), [](char c) { return c >= '0' && c <= '9'; });
  if (whole <= kAmountWholeDigits) row.money.text = amount;
  row.text = money;
  if (money.len() >= kLongText) row.number = 1;
}

/// The text that was written; the amount alone in a row that has no text.
CZulCurrency MoneyOf(CZulODBCConnection& database, const CZulODBCValueRecord& row) {
  if (row.number.value_or(0) == 1) {
    const ValueKey key{row.record, {row.column.lid, row.column.did}, row.sequence};
    return CZulCurrency(CZulObjectFetchLongStringCmd(key).RunOn(database)->Text());
  }
  return row.text.empty() ? CZulCurrency(CZulString(row.money.text)) : CZulCurrency(row.text);
}

/// The blob kinds and a time block must not be stored in a choice list.
bool HasChoiceRow(Scope kind) {
  return kind != Scope::AttributeType && kind != Scope::MemoryBlobType && kind != Scope::FileBlobType &&
         kind != Scope::TimeBlockType;
}

CZulODBCValueRecord RowOf(StoredKey record, StoredOID column, const CZulKeyword& keyword, int16_t sequence) {
  CZulODBCValueRecord row;
  row.record = record;
  row.column = column;
  row.sequence = sequence;
  VisitValue(keyword.Rep(), [&](Scope /*kind*/, const auto& value) { Put(row, value); });
  return row;
}

void InsertRow(CZulODBCConnection& database, const CZulODBCValueRecord& row, const CZulKeyword& keyword,
               Locality locality) {
  database.Borrow<CZulODBCObjectInsertValueStatement>().Execute(row, locality);
  const std::optional<CZulString> text = LongText(keyword);
  if (!text) return;
  const ValueKey key{row.record, {row.column.lid, row.column.did}, row.sequence};
  CZulObjectSaveLongStringCmd(*text, key).RunOn(database);
}

/// Whether only what this server holds could answer for the thing: its own server is away, or is not known here at all,
/// as when that server was introduced to us but we never to it.
bool OwnerCannotBeAsked(LID lid) {
  if (lid == 0 || lid == CZulServer::GetLocalLID()) return false;
  const CZulServer server = CZulServer::FindServer(lid);
  return server.IsNull() || server.OffLine();
}

/// What an identifier column names. Repeat specifications and events are made when they are not known here; anything
/// else is looked for, and is NoOID when it is gone. Only its own server can say so: while that server cannot be asked,
/// a thing that we hold no copy of is named all the same.
CZulOID Referenced(const StoredOID& stored, bool make) {
  if (stored.scope == Scope::NoScope) return CZulOID::NoOID;
  if (make || stored.scope == Scope::EventRepeat || OwnerCannotBeAsked(stored.lid)) {
    return CZulOID::MakeOID(stored.lid, stored.did, stored.scope);
  }
  try {
    return CZulOID::FindOID(stored.lid, stored.did, stored.scope, false);
  } catch (const CZulException&) {
    return CZulOID::NoOID;
  }
}

/// The keyword of a row, in the row's own kind; NoKeyword for a kind that is no value.
CZulKeyword KeywordOf(CZulODBCConnection& database, const CZulODBCValueRecord& row, const CZulType& type,
                      bool makeReferences) {
  const Scope kind = row.column.scope;
  const TypeIndex index = CZulTypeTable::ReserveIndex(type);
  switch (FamilyOf(kind)) {
    case Scope::AttributeType: return CZulAttribute(type);
    case Scope::StringType: {
      if (row.number.value_or(0) == 0) return MakeKeyword(kind, index, static_cast<const CZulString&>(row.text));
      const ValueKey key{row.record, {row.column.lid, row.column.did}, row.sequence};
      return MakeKeyword(kind, index, CZulObjectFetchLongStringCmd(key).RunOn(database)->Text());
    }
    case Scope::OIDType:
    case Scope::MemoryBlobType:
    case Scope::FileBlobType: return MakeKeyword(kind, index, Referenced(row.reference, makeReferences));
    case Scope::DateTimeType: return MakeKeyword(kind, index, StoredTime(kind, row.date));
    case Scope::DateTimeRangeType: return MakeKeyword(kind, index, RangeOf(row));
    case Scope::IntegerType: return MakeKeyword(kind, index, row.number.value_or(0));
    case Scope::TimeBlockType:
      return MakeKeyword(kind, index, TimeBlock{Referenced(row.reference, /*make=*/true), RangeOf(row)});
    case Scope::FloatType: return MakeKeyword(kind, index, RealOf(row));
    case Scope::CurrencyType: return MakeKeyword(kind, index, MoneyOf(database, row));
    default: return CZulKeyword::NoKeyword;
  }
}

}  // namespace

void RequireStorable(const CZulKeyword& keyword, Scope kind) {
  if (FamilyOf(keyword.Rep().GetKind()) != FamilyOf(kind)) ThrowWrongDataType();
  RequireStorable(keyword);
}

void RequireStorable(const CZulKeyword& keyword) {
  if (keyword.IsNull()) return;
  VisitValue(keyword.Rep(), [](Scope /*kind*/, const auto& value) { RequireStoredYears(value); });
}

// A time of day alone has no year.
void RequireStorableDate(const CZulDateTime& time) {
  if (time.IsNull() || time.Value().IsTimeOnly()) return;
  const int year = time.GetGMT().GetYear();
  if (year < kFirstYear || year > kLastYear) throw CZulException(Error::InvalidDateTime);
}

std::optional<CZulString> LongText(const CZulKeyword& keyword) {
  std::optional<CZulString> text;
  if (keyword.IsNull()) return text;
  VisitValue(keyword.Rep(), [&]<class Value>(Scope /*kind*/, const Value& value) {
    if constexpr (std::is_same_v<Value, CZulString> || std::is_same_v<Value, CZulCurrency>) {
      if (value.len() >= kLongText) text = value;
    }
  });
  return text;
}

void InsertValueRow(CZulODBCConnection& database, StoredKey object, StoredOID type, const CZulKeyword& keyword,
                    Locality locality) {
  const auto sequence = static_cast<int16_t>(keyword.GetSequence());
  InsertRow(database, RowOf(object, type, keyword, sequence), keyword, locality);
}

CZulKeyword ReadValueRow(CZulODBCConnection& database, const CZulODBCValueRecord& row, const CZulType& type) {
  CZulKeyword keyword = KeywordOf(database, row, type, /*makeReferences=*/false);
  if (!keyword.IsNull()) keyword.SetSequence(row.sequence);
  return keyword;
}

bool IsDangling(const CZulKeyword& keyword) {
  const Scope family = FamilyOf(keyword.Rep().GetKind());
  if (family != Scope::OIDType && family != Scope::MemoryBlobType && family != Scope::FileBlobType) return false;
  return static_cast<const CZulValueKeywordRep<CZulOID>&>(keyword.Rep()).GetValue().IsNull();
}

void InsertChoiceRow(CZulODBCConnection& database, StoredOID type, const CZulValue& choice) {
  if (!HasChoiceRow(type.scope)) return;
  const StoredOID column{type.scope, 0, choice.GetDID()};
  InsertRow(database, RowOf({type.lid, type.did}, column, choice.GetKeyword(), 0), choice.GetKeyword(),
            Locality::Local);
}

void DeleteChoiceRow(CZulODBCConnection& database, StoredKey type, DID choice) {
  database.Borrow<CZulODBCObjectDeleteValueStatement>().Execute(ValueKey{type, {0, choice}, 0});
}

CZulValue ReadChoiceRow(CZulODBCConnection& database, const CZulODBCValueRecord& row, const CZulType& type) {
  if (!HasChoiceRow(row.column.scope)) return CZulValue::NoValue;
  const CZulKeyword keyword = KeywordOf(database, row, type, /*makeReferences=*/true);
  return keyword.IsNull() ? CZulValue::NoValue : CZulValue(keyword, row.column.did);
}

}  // namespace zul
