#pragma once

#include <cstdint>
#include <optional>

#include <zul/directory/CZulEntity.h>
#include <zul/foundation/Error.h>
#include <zul/objects/CZulObject.h>

#include "objects/CZulObjectRep.h"

// What changes and reads an object's cached data, for callers that hold its write or read accessor already: the
// members AddKeywordP to CalcSequenceNumber of CZulObject, the commands' AfterExecute, the readers. None sends
// anything or keeps the types' indexes; the commands do that.

namespace zul {

/// Raises InvalidType unless `type` is of the object's server or of the local one.
void RequireTypeOfObjectOrLocal(const CZulObject& object, const CZulType& type);

/// AddKeywordP: a native value replaces the slot's; a native type without a slot keeps nothing.
void AddKeywordLocally(const CZulObject& object, CZulObjectRep& data, const CZulKeyword& keyword);
/// RemoveKeywordP: false when no value equals `keyword`.
bool RemoveKeywordLocally(CZulObjectRep& data, const CZulKeyword& keyword);
/// RemoveKeywordsP: every value of the type of `keyword`; gives their number.
int RemoveKeywordsLocally(CZulObjectRep& data, const CZulKeyword& keyword);
/// SetKeywords on a temporary object: the categories stay.
void SetKeywordsLocally(const CZulObject& object, CZulObjectRep& data, const CZulKeywordList& keywords);
/// SetAttributes on a temporary object: a type of a third server raises InvalidType. Then "_Unfiled" is added or
/// taken away as the object's server's other categories require.
void SetAttributesLocally(const CZulObject& object, CZulObjectRep& data, const CZulAttributeList& attributes);
/// AddAttribute and RemoveAttribute on a temporary object, with "_Unfiled" as above. False when nothing changed.
bool AddAttributeLocally(const CZulObject& object, CZulObjectRep& data, const CZulAttribute& attribute);
bool RemoveAttributeLocally(const CZulObject& object, CZulObjectRep& data, const CZulAttribute& attribute);
/// Puts in or takes out the "_Unfiled" of the object's server as the categories require.
void FileOrUnfile(const CZulObject& object, CZulObjectRep& data);

/// The values of `data` in the order that GetKeywords gives: the list's, then the native ones by their place.
CZulKeywordList AllKeywords(const CZulObjectRep& data);

// The one test of reading, which every reader and every getter uses. In a CZulSystemUserScope all passes.

/// The entity right, from the user's own rights when they have it, which spares the walk through the groups.
bool HasRight(const CZulUser& user, CZulEntity::AccessType right);

/// The effective user of the object's server may read it: the right to read objects, and the object's list.
bool CanReadObject(const CZulObject& object, const CZulObjectRep& data);
/// The same, for an object of server `lid` that has the access list `acl`, before its data is cached.
bool CanReadObject(LID lid, const CZulACL& acl);
/// Also a value of `type`: the type's list lets the effective user of the type's server read.
bool CanReadValue(const CZulObject& object, const CZulObjectRep& data, const CZulType& type);
/// Whether the effective user of the type's server may read values of `type` at all, by the type's list.
bool CanReadType(const CZulType& type);
/// For getters that answer one value: raises NoReadAccess where CanReadValue is false.
void RequireReadValue(const CZulObject& object, const CZulObjectRep& data, const CZulType& type);

// The one test of changing values, which CanAddKeyword and CanRemoveKeyword answer and the server that holds the object
// enforces.

/// What a type's list must let the effective user do for a value to come (Create) or go (Delete).
enum class TypeRight : uint8_t { Create, Delete };
/// Why the effective user may not add or remove values of `type` on `object`, or nothing when the user may:
/// InvalidType for a type that is not valid or of a third server, NoCreateAccess or NoDeleteAccess where the type's
/// list refuses, NoModifyAccess where the object's is needed and refuses.
std::optional<Error> ValueChangeRefusal(const CZulObject& object, const CZulType& type, TypeRight right);
/// Raises what ValueChangeRefusal finds: InvalidType as a CZulOIDException with the type, the others as a
/// CZulSecurityException.
void RequireMayChangeValues(const CZulObject& object, const CZulType& type, TypeRight right);

}  // namespace zul
