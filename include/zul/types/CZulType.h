#pragma once

#include <cstdint>

#include <zul/foundation/CZulString.h>
#include <zul/values/CZulOID.h>

class CZulACL;
class CZulDateTimeRange;
class CZulDIDMap;
class CZulUser;
class CZulTypeOIDRep;
class CZulValue;

namespace zul {
/// The place of a type in the instance's table of types; 0 stands for NoType. It never travels and is never stored.
using TypeIndex = uint16_t;
}  // namespace zul

/// A field or a category that objects can have. It belongs to one server, and its scope says what kind of values it
/// holds. Each change is stored before it returns.
class CZulType : public CZulOID {
 public:
  static const CZulType NoType;

  constexpr CZulType() = default;
  explicit CZulType(const CZulOID& oid) : CZulOID(oid) {}
  CZulType(zul::LID lid, zul::DID did, Scope scope) : CZulOID(lid, did, scope) {}

  /// The server's type of that internal name, whatever its scope and flags, or else a new one, stored before this
  /// returns, with the access list given, which names its owner. NoACL stands for the default list of the session's
  /// effective user for the server, and raises InvalidUser when that is Nobody; a list without an owner gets the
  /// effective user.
  CZulType(const CZulString& name, Scope scope, const CZulServer& server, const CZulType& parent, const CZulACL& acl,
           bool isInternal = false, bool isLocal = false, bool isPrivate = false, bool isConflictFree = false);
  CZulType(const CZulString& name, const CZulString& internalName, Scope scope, const CZulServer& server,
           const CZulType& parent, const CZulACL& acl, bool isInternal = false, bool isLocal = false,
           bool isPrivate = false, bool isConflictFree = false);
  /// A name that is taken raises DuplicateField or DuplicateCategory.
  static CZulType MakeNewType(const CZulString& name, Scope scope, const CZulServer& server, const CZulType& parent,
                              const CZulACL& acl, bool isInternal = false, bool isLocal = false, bool isPrivate = false,
                              bool isConflictFree = false);
  /// The same, but an existing type of that scope is returned.
  static CZulType MakeMatchingType(const CZulString& name, Scope scope, const CZulServer& server,
                                   const CZulType& parent, const CZulACL& acl, bool isInternal = false,
                                   bool isLocal = false, bool isPrivate = false, bool isConflictFree = false);

  /// "Due date" becomes "_Due_Date"; at most 99 characters. Whatever is not a letter or a digit becomes "_", and the
  /// letter after one is upper case, the others lower case. Letters beyond ASCII count as letters, whatever the locale.
  static CZulString MakeInternalName(const CZulString& name);
  /// Without regard to case; NoType when there is none.
  static CZulType FindType(const CZulString& internalName, const CZulServer& server);
  static CZulOIDListT<CZulType> FindType(const CZulString& internalName);
  static CZulOIDListT<CZulType> GetTypes(const CZulServer& server);
  static CZulOIDListT<CZulType> GetTypes();
  /// Asks the server `lid` whether the type exists.
  static bool Verify(zul::LID lid, zul::DID did);

  CZulString GetName() const;
  CZulString GetInternalName() const;
  CZulUser GetOwner() const;
  /// It holds the owner too.
  CZulACL GetACL() const;
  CZulType GetParent() const;
  /// Its values are kept in the objects' own rows.
  bool IsNative() const;
  /// It is never mapped to another server, and its values do not leave this one.
  bool IsPrivate() const;
  bool IsInternal() const;
  bool IsPredefined() const;
  bool IsLocal() const;
  bool IsConflictFree() const;

  /// The name keeps 80 characters; the internal name is made from all of it. A predefined type keeps its name, and
  /// raises TypeInUse.
  void SetName(const CZulString& name) const;
  /// The owner stays, whatever the list says. It takes the right to protect types, and to be the owner or to be
  /// allowed by the type's list to change it.
  void SetACL(const CZulACL& acl) const;
  /// The effective user becomes the owner; that takes the right to protect types, and to take ownership in general or
  /// by the type's list.
  void TakeOwnership() const;
  void SetLocal(bool isLocal) const;
  /// A parent that stands below the type, or is the type, raises InvalidType.
  void SetParent(const CZulType& parent) const;

  /// The choices that are offered for the type. Adding one that is there, or removing one that is not, does nothing.
  CZulList<CZulValue> GetValueList() const;
  void SetValueList(const CZulList<CZulValue>& values) const;
  void AddValue(const CZulValue& value) const;
  void RemoveValue(const CZulValue& value) const;

  /// The type that stands for this one on `server`, found or created there, with its parents. A name that another kind
  /// of type has there gets ".copy", and then a number.
  CZulType MapTypeToServer(const CZulServer& server) const;

  /// These answer from memory which objects carry the types.
  CZulDIDMap GetDIDs(const CZulServer& server) const;
  /// The objects of `server` cached here that carry all, any, not all or none of `types`. With no types, all of them
  /// carry all and none, and none carries any.
  static CZulDIDMap FindObjectsWithAll(const CZulServer& server, const CZulOIDListT<CZulType>& types);
  static CZulDIDMap FindObjectsWithAny(const CZulServer& server, const CZulOIDListT<CZulType>& types);
  static CZulDIDMap FindObjectsWithNotAll(const CZulServer& server, const CZulOIDListT<CZulType>& types);
  static CZulDIDMap FindObjectsWithNotAny(const CZulServer& server, const CZulOIDListT<CZulType>& types);
  /// Empty unless this is "_Due_Date", and "_Time_Range". The end of the range is outside it.
  CZulDIDMap GetTodoDIDsInDateRange(const CZulDateTimeRange& range) const;
  CZulDIDMap GetEventDIDsInDateRange(const CZulDateTimeRange& range) const;

  void NotifyChanged() const;
  CZulString GetDecoratedName() const override;

  // The rest is for the library.

  /// 0 until the table has given it one. Takes no lock.
  zul::TypeIndex GetIndex() const;

  /// The object commands keep the indexes with these. NoRange and NoDate change nothing. An object is filed under one
  /// date and one range at most, the last that it was given, so a removal takes it away whatever it names.
  void AddObject(zul::OIDKey object) const;
  void RemoveObject(zul::OIDKey object) const;
  void AddRange(zul::OIDKey object, const CZulDateTimeRange& range) const;
  void RemoveRange(zul::OIDKey object, const CZulDateTimeRange& range) const;
  void AddDate(zul::OIDKey object, const CZulDateTime& date) const;
  void RemoveDate(zul::OIDKey object, const CZulDateTime& date) const;

 protected:
  bool CanName(Scope scope) const override;
};

extern template class CZulList<CZulType>;
extern template class CZulOIDListT<CZulType>;
extern template class CZulOIDReferenceT<CZulType>;
extern template class CZulStreamedCopyT<CZulType>;
