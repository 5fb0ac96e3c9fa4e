#pragma once

#include <optional>

#include <zul/types/CZulValue.h>

#include "database/Records.h"

class CZulODBCConnection;

// Keywords as rows of ZULValues, for objects and for choice lists. Writing asks nothing of the keyword's type and takes
// no lock, so the queue's writer may do it.

namespace zul {

/// Raises WrongDataType unless the keyword can be written as a value of that kind, and InvalidDateTime as the one below
/// does. A command asks before it is queued.
void RequireStorable(const CZulKeyword& keyword, Scope kind);
/// Raises InvalidDateTime for a date, or an end of a range, whose year in GMT lies outside 1 to 5000: the engines would
/// store another date.
void RequireStorable(const CZulKeyword& keyword);
/// The same for one date; NoDate and a time of day alone pass. Whatever else keeps a date in a row asks this first.
void RequireStorableDate(const CZulDateTime& time);

/// The whole text that a row keeps in LongStringValue, of a text or an amount of money that is long enough for that.
std::optional<CZulString> LongText(const CZulKeyword& keyword);

/// Writes the keyword, under its sequence, as a value of `type` on `object`.
void InsertValueRow(CZulODBCConnection& database, StoredKey object, StoredOID type, const CZulKeyword& keyword,
                    Locality locality);

/// The keyword or attribute of an object's row, with its sequence, in the kind of the row; NoKeyword for a kind that is
/// none. What the row refers to may be asked for at its server.
CZulKeyword ReadValueRow(CZulODBCConnection& database, const CZulODBCValueRecord& row, const CZulType& type);
/// Whether it is an identifier or blob keyword that names nothing, as it is read when its target is gone.
bool IsDangling(const CZulKeyword& keyword);

/// Attributes, blobs and time blocks get no row.
void InsertChoiceRow(CZulODBCConnection& database, StoredOID type, const CZulValue& choice);
void DeleteChoiceRow(CZulODBCConnection& database, StoredKey type, DID choice);
/// NoValue for a kind that choice lists do not store.
CZulValue ReadChoiceRow(CZulODBCConnection& database, const CZulODBCValueRecord& row, const CZulType& type);

}  // namespace zul
