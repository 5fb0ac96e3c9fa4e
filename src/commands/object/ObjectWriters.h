#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include <zul/types/CZulKeyword.h>
#include <zul/values/Scope.h>

#include "database/Records.h"
#include "objects/NativeFields.h"

class CZulODBCConnection;
class CZulOID;

// How an object's keywords and attributes lie in the database. Twenty-one predefined keywords, the native ones, have
// columns of their own in the object's row of ZULObjects; every other value is a row of ZULValues. Everything that the
// object commands write goes through here, so that the rows and the type indexes always agree.
//
// The functions that write take plain numbers and the keyword's value and look nothing up, so that the queue's writer
// may run them in its savepoints. Writing a row that is there already is harmless, as a replay after a crash does.

namespace zul {

/// The byte of a native index that stands for no value.
inline constexpr uint8_t kNoNative = 0xFF;

inline constexpr DID kTimeRangeDID = 28;
inline constexpr DID kDueDateDID = 265;
inline constexpr DID kEventTypeDID = 11;

bool IsNativeType(const CZulType& type);

/// The `Local` of a value row: 1 exactly when its type is the local server's, else 0, or 2 while the object is in
/// conflict. The object's own locality decides nothing else, so values of the local server's types stay with a remote
/// copy when it is deleted.
constexpr Locality ValueLocality(LID typeLID, LID localLID, Locality object) {
  if (typeLID == localLID) return Locality::Local;
  return object == Locality::ConflictCopy ? Locality::ConflictCopy : Locality::RemoteCopy;
}

/// Puts the value of a native keyword into its columns of a row that is yet to be inserted; other keywords are left
/// out. Texts are cut to their columns.
void PutNative(CZulODBCObjectRecord& row, const CZulKeyword& keyword);
/// The native keywords of a row, by slot, NoKeyword where the columns are NULL. Their types are
/// those of the object's server.
std::array<CZulKeyword, kNativeSlotCount> NativeKeywordsOf(const CZulODBCObjectRecord& row);

/// Writes the value of a native keyword into its columns of the stored object; other keywords are ignored. An empty
/// value stores NULL.
void WriteNativeKeyword(CZulODBCConnection& database, StoredKey object, const CZulKeyword& keyword);
/// Resets the columns of a native type: texts and dates to NULL, the three numbers to 0.
void ClearNativeKeyword(CZulODBCConnection& database, StoredKey object, DID typeDID);

/// The type of a keyword or an attribute, as the columns of a value row name it; zeros for NoType.
StoredOID StoredTypeOf(const CZulKeyword& keyword);

/// Writes a value row for a keyword or an attribute of `type`, under the keyword's sequence. A native type gets no row.
/// When the row is there already nothing changes, but a long text is written again.
void InsertObjectValue(CZulODBCConnection& database, StoredKey object, StoredOID type, const CZulKeyword& keyword,
                       Locality locality);

/// Files the object under the type of a keyword or an attribute that it has now: every type knows its objects,
/// `_Time_Range` also knows the range and `_Due_Date` the date. These take the type's lock, so they run in the
/// commands, never in the queue's writer.
void FileValue(const CZulOID& object, const CZulKeyword& keyword);
/// Takes the object off what FileValue filed it under, for a value that it no longer has. The type forgets the object
/// only when `lastOfType` says that no other value of the type is left.
void UnfileValue(const CZulOID& object, const CZulKeyword& keyword, bool lastOfType);

}  // namespace zul
