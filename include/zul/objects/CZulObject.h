#pragma once

#include <cstdint>

#include <zul/values/CZulOID.h>

class CZulACL;
class CZulAttribute;
class CZulAttributeList;
class CZulDateTime;
class CZulKeyword;
class CZulKeywordList;
class CZulObjectOIDRep;
class CZulServer;
class CZulString;
class CZulType;
class CZulUser;
template <class T>
class CZulListIterator;
template <class T>
class CZulObjectListT;

namespace zul {
enum class Predefined : int32_t;
}

/// A stored record of categories and typed values, and the base of every kind of object. All handles on one object, in
/// every process, share its representation, and a change made through one is seen through all; its data is loaded from
/// its server on first use.
///
/// A stored object changes only through its server: each mutator sends a command, and the server brings the shared
/// copy up to date before the call returns. A temporary object (CZulTempObjectTemplate) is changed here only, and
/// nothing reaches a server until it is assigned to a stored one.
///
/// Readers never raise for lack of rights: what the effective user may not read is left out. A value is readable when
/// the user has the right to read objects, the object's list lets the user read, and so does the list of the value's
/// type.
class CZulObject : public CZulOID {
 public:
  static const CZulObject NoObject;

  constexpr CZulObject() = default;
  explicit CZulObject(const CZulOID& oid) : CZulOID(oid) {}
  CZulObject(zul::LID lid, zul::DID did, Scope scope) : CZulOID(lid, did, scope) {}
  CZulObject(const CZulObject& other) = default;
  CZulObject(CZulObject&& other) noexcept = default;
  ~CZulObject() override;

  /// A new generic object, stored on `server` before this returns. NoACL stands for the default list of the effective
  /// user.
  CZulObject(const CZulServer& server, const CZulACL& acl);
  /// Without `saveAsNew` a handle on `src` like any copy, and the other flags are ignored. With it a new object with
  /// the contents of `src`, which takes the right to create objects (NoCreateAccess): it keeps the list of `src` only
  /// when the effective user owns that list. `onLocalServer` stores it on the local server, with the types mapped
  /// there and the local user's default list. `copyTimeBlocking` has a new event block the time of its invitees.
  CZulObject(const CZulObject& src, bool saveAsNew, bool onLocalServer, bool copyTimeBlocking);

  /// Between a temporary and a stored object, exactly one of each, the assigned object takes the access list,
  /// categories and values of `src`; when it is the stored one, they are stored. Any other assignment makes this a
  /// handle on `src`.
  CZulObject& operator=(const CZulObject& src);

  /// A new object on `dest`, temporary when this one is: its values with their types mapped there, and a new blob with
  /// the contents of each of its blobs. Private values follow only to `dest` or the local server, and never the
  /// contact's user. It takes a user logged in to `dest` (InvalidUser) who may create objects (NoCreateAccess).
  CZulObject CopyToServer(const CZulServer& dest) const;

  /// The object, if it exists; its server may be asked. Otherwise InvalidObject with `mustExist`, else NoObject.
  static CZulObject FindObject(zul::LID lid, zul::DID did, bool mustExist);
  /// Asks the object's server, or the local server while the object is in conflict here, whether it exists.
  static bool Verify(zul::LID lid, zul::DID did);

  bool IsTemporary() const;

  // What is read without a check of rights.
  CZulACL GetACL() const;
  CZulDateTime GetConflictTime() const;
  /// Raises NoReadAccess unless the effective user may read the object.
  CZulUser GetLastModifier() const;

  /// Tells every listener that the object has changed.
  void NotifyChanged() const;

  // Readers.

  /// The attribute that equals `attribute`, or NoKeyword.
  CZulAttribute GetAttribute(const CZulAttribute& attribute) const;
  CZulAttribute GetAttribute(const CZulString& name, const CZulServer& server) const;
  /// In their order. `excludePrivate` leaves out those of private types.
  CZulAttributeList GetAttributes(bool excludePrivate) const;
  /// The category chosen as the object's first, or another of its own when that is not among them; "_Unfiled" when
  /// there is none.
  CZulAttribute GetPrimaryAttribute() const;

  bool FindKeyword(const CZulKeyword& keyword) const;
  /// The value of the type of `keyword` that equals it, or NoKeyword.
  CZulKeyword GetKeyword(const CZulKeyword& keyword) const;
  /// The first value of the type of `keyword`, or NoKeyword.
  CZulKeyword GetFirstKeyword(const CZulKeyword& keyword) const;
  /// All values: those kept in the object's list, then the native ones. `excludePrivate` leaves out those of private
  /// types.
  CZulKeywordList GetKeywords(bool excludePrivate) const;
  /// All values of the type of `keyword`.
  CZulKeywordList GetKeywords(const CZulKeyword& keyword) const;
  /// All values of one kind of keyword, such as Scope::PhoneType: the native ones first.
  CZulKeywordList GetKeywords(Scope kind) const;
  /// The text of the first value of the type of that name on the object's server; empty for a value that is no text.
  /// Raises InvalidServer when the server is unknown, and InvalidTypeName when the type is.
  CZulString GetStringKeywordValue(const CZulString& typeName) const;
  CZulString GetStringKeywordValue(zul::Predefined id) const;

  /// Raise InvalidServer when the object's server is unknown. A value that names no stored object, or a deleted one,
  /// is left out.
  CZulObjectListT<CZulObject> GetRelatedObjects() const;
  bool IsRelated(const CZulObject& other) const;

  // Whether a change would be allowed to the effective user. In a CZulSystemUserScope the first four are true.

  bool CanRead() const;
  bool CanModify() const;
  bool CanDelete() const;
  bool CanModifyAccess() const;
  /// A type of a server other than the object's or the local one is always refused.
  bool CanAddKeyword(const CZulKeyword& keyword) const;
  bool CanAddKeyword(const CZulType& type) const;
  bool CanRemoveKeyword(const CZulKeyword& keyword) const;
  bool CanRemoveKeyword(const CZulType& type) const;
  bool CanReplaceKeyword(const CZulKeyword& keyword) const;
  bool CanReplaceKeyword(const CZulType& type) const;

  // Mutators. On a stored object each is stored before it returns, and what the server refuses is raised here. A
  // change to what is there already does nothing. A value goes to the server of its type, or to the local server
  // while the object is in conflict here.

  /// "_Unfiled" raises IllegalUnfiledChange, the user attribute of contacts IllegalUserAttributeChange. The object
  /// has "_Unfiled" exactly while it has no other category of its server.
  void AddAttribute(const CZulAttribute& attribute) const;
  void RemoveAttribute(const CZulAttribute& attribute) const;
  /// Order does not count. On a temporary object a type of a third server raises InvalidType.
  void SetAttributes(const CZulAttributeList& attributes) const;
  void RemovePrivateAttributes() const;
  /// `shared` stores the choice on the object's server, where every user sees it; otherwise on the local server.
  /// NoKeyword and "_Unfiled" remove the choice.
  void SetPrimaryAttribute(const CZulAttribute& attribute, bool shared) const;

  void AddKeyword(const CZulKeyword& keyword) const;
  void RemoveKeyword(const CZulKeyword& keyword) const;
  /// Every value of the type of `keyword`.
  void RemoveKeywords(const CZulKeyword& keyword) const;
  /// Makes `keyword` the only value of its type. An empty text where there is no value does nothing.
  void ReplaceKeyword(const CZulKeyword& keyword) const;
  /// Only when both are of one type, the object has `oldKeyword` and not `newKeyword`, and their values differ.
  void ChangeKeyword(const CZulKeyword& oldKeyword, const CZulKeyword& newKeyword) const;
  /// All values, native ones too.
  void SetKeywords(const CZulKeywordList& keywords) const;
  void RemovePrivateKeywords() const;

  /// Raise InvalidServer when the object's server is unknown.
  void AddRelatedObject(const CZulObject& other) const;
  void RemoveRelatedObject(const CZulObject& other) const;
  void SetRelatedObjects(const CZulObjectListT<CZulObject>& others) const;

  /// The owner stays. NoACL stands for the effective user's default list; with nobody logged in to the object's
  /// server nothing happens. On a temporary object it takes the right to protect objects and the list's leave to
  /// change access, or being its owner (CannotChangePermissions).
  void SetACL(const CZulACL& acl) const;
  /// Makes the effective user the owner; that takes the right to take ownership, in general or by the object's list
  /// (CannotTakeOwnership).
  void TakeOwnership() const;
  /// Gives the object to `owner`.
  void SetOwner(const CZulUser& owner) const;

  CZulString GetDecoratedName() const override;

  // The rest is for the library.

  /// Changes of the cached copy alone, for temporary objects and for the commands that have stored a change. They
  /// take the object's write lock, and load the data first. A value of a type of another server than the object's or
  /// the local one raises InvalidType; a native value takes the place of the one there.
  void AddKeywordP(const CZulKeyword& keyword) const;
  /// All or, when one of them raises InvalidType, none.
  void AddKeywordsP(const CZulKeywordList& keywords) const;
  /// The first value equal to `keyword`; false when there is none.
  bool RemoveKeywordP(const CZulKeyword& keyword) const;
  void RemoveKeywordP(const CZulListIterator<CZulKeyword>& position) const;
  /// Every value of the type of `keyword`; gives their number.
  int RemoveKeywordsP(const CZulKeyword& keyword) const;
  /// The sequence number for a new value of `type`: one more than the highest that the object's values of that type
  /// (or those of `keywords`) have, and 0 when they have none.
  int CalcSequenceNumber(const CZulType& type) const;
  static int CalcSequenceNumber(const CZulType& type, const CZulKeywordList& keywords);

  CZulObjectOIDRep& GetObjectOIDRep() const;

 protected:
  explicit CZulObject(CZulObjectOIDRep* rep);
  /// A new object of `scope`, stored on `server` before this returns.
  CZulObject(Scope scope, const CZulServer& server, const CZulACL& acl);

  bool CanName(Scope scope) const override;
};

extern template class CZulList<CZulObject>;
extern template class CZulOIDListT<CZulObject>;
extern template class CZulOIDReferenceT<CZulObject>;
extern template class CZulStreamedCopyT<CZulObject>;
