#pragma once

#include <zul/objects/CZulObject.h>

class CZulACL;
class CZulAttribute;
class CZulAttributeList;
class CZulKeyword;
class CZulKeywordList;

/// A list of objects of one kind, which applies one change to every member. Each member's change is that of
/// CZulObject, with its checks and commands. A member that fails does not stop the others: when all have been tried,
/// the last failure is raised again as a plain CZulException, and what the others stored stays.
///
/// The members are those that the list holds when the call starts; a caller that shares the list with other threads
/// keeps it unchanged meanwhile. The library holds the code for each element type; that type's header declares it
/// with `extern template`.
template <class T>
class CZulObjectListT : public CZulOIDListT<T> {
 public:
  CZulObjectListT();
  CZulObjectListT(std::initializer_list<T> elements);
  CZulObjectListT(const CZulList<T>& other);
  CZulObjectListT(const CZulObjectListT& other);
  CZulObjectListT& operator=(const CZulObjectListT& other);
  ~CZulObjectListT() override;

  void AddAttribute(const CZulAttribute& attribute) const;
  void RemoveAttribute(const CZulAttribute& attribute) const;
  void SetAttributes(const CZulAttributeList& attributes) const;
  /// Chosen for each user alone, on the local server.
  void SetPrimaryAttribute(const CZulAttribute& attribute) const;
  void AddKeyword(const CZulKeyword& keyword) const;
  void RemoveKeyword(const CZulKeyword& keyword) const;
  void RemoveKeywords(const CZulKeyword& keyword) const;
  void ReplaceKeyword(const CZulKeyword& keyword) const;
  void SetKeywords(const CZulKeywordList& keywords) const;
  void AddRelatedObject(const CZulObject& other) const;
  void RemoveRelatedObject(const CZulObject& other) const;
  void SetRelatedObjects(const CZulObjectListT<CZulObject>& others) const;
  void SetACL(const CZulACL& acl) const;
};

/// A list of objects that travels as references only: a count, then the LID, DID and scope of each member. Reading
/// it replaces what the list held.
class CZulObjectReferenceList : public CZulObjectListT<CZulObject> {
 public:
  using CZulObjectListT::CZulObjectListT;
  CZulObjectReferenceList(const CZulObjectReferenceList& other);
  CZulObjectReferenceList& operator=(const CZulObjectReferenceList& other);
  ~CZulObjectReferenceList() override;

  void SendTo(CZulStream& stream) const override;
  void ReceiveFrom(CZulStream& stream) override;
};

extern template class CZulObjectListT<CZulObject>;
