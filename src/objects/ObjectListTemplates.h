#pragma once

#include <optional>

#include <zul/directory/CZulACL.h>
#include <zul/foundation/CZulException.h>
#include <zul/objects/CZulObjectListT.h>
#include <zul/types/CZulAttributeList.h>
#include <zul/types/CZulKeywordList.h>

#include "values/OIDTemplates.h"

// The code of CZulObjectListT. The source file of an element type includes this header and says:
//
//     template class CZulObjectListT<CZulThing>;
//
// after the instances of OIDTemplates.h.

namespace zul {

/// Calls `change` on every member as the list holds them now. A CZulException is kept and the next member follows;
/// the last one kept is raised at the end as a plain CZulException. Any other exception ends the loop at once.
template <class T, class Change>
void ChangeEach(const CZulList<T>& list, const Change& change) {
  std::optional<CZulException> failure;
  const CZulList<T> members = list;
  for (const T& member : members) {
    try {
      change(member);
    } catch (const CZulException& exception) {
      failure.emplace(exception.GetType(), exception.GetFile(), exception.GetLine());
    }
  }
  if (failure) failure->ThrowException();
}

}  // namespace zul

template <class T>
CZulObjectListT<T>::CZulObjectListT() = default;

template <class T>
CZulObjectListT<T>::CZulObjectListT(std::initializer_list<T> elements) : CZulOIDListT<T>(elements) {}

template <class T>
CZulObjectListT<T>::CZulObjectListT(const CZulList<T>& other) : CZulOIDListT<T>(other) {}

template <class T>
CZulObjectListT<T>::CZulObjectListT(const CZulObjectListT& other) = default;

template <class T>
CZulObjectListT<T>& CZulObjectListT<T>::operator=(const CZulObjectListT& other) = default;

template <class T>
CZulObjectListT<T>::~CZulObjectListT() = default;

template <class T>
void CZulObjectListT<T>::AddAttribute(const CZulAttribute& attribute) const {
  zul::ChangeEach(*this, [&](const T& member) { member.AddAttribute(attribute); });
}

template <class T>
void CZulObjectListT<T>::RemoveAttribute(const CZulAttribute& attribute) const {
  zul::ChangeEach(*this, [&](const T& member) { member.RemoveAttribute(attribute); });
}

template <class T>
void CZulObjectListT<T>::SetAttributes(const CZulAttributeList& attributes) const {
  zul::ChangeEach(*this, [&](const T& member) { member.SetAttributes(attributes); });
}

template <class T>
void CZulObjectListT<T>::SetPrimaryAttribute(const CZulAttribute& attribute) const {
  zul::ChangeEach(*this, [&](const T& member) { member.SetPrimaryAttribute(attribute, /*shared=*/false); });
}

template <class T>
void CZulObjectListT<T>::AddKeyword(const CZulKeyword& keyword) const {
  zul::ChangeEach(*this, [&](const T& member) { member.AddKeyword(keyword); });
}

template <class T>
void CZulObjectListT<T>::RemoveKeyword(const CZulKeyword& keyword) const {
  zul::ChangeEach(*this, [&](const T& member) { member.RemoveKeyword(keyword); });
}

template <class T>
void CZulObjectListT<T>::RemoveKeywords(const CZulKeyword& keyword) const {
  zul::ChangeEach(*this, [&](const T& member) { member.RemoveKeywords(keyword); });
}

template <class T>
void CZulObjectListT<T>::ReplaceKeyword(const CZulKeyword& keyword) const {
  zul::ChangeEach(*this, [&](const T& member) { member.ReplaceKeyword(keyword); });
}

template <class T>
void CZulObjectListT<T>::SetKeywords(const CZulKeywordList& keywords) const {
  zul::ChangeEach(*this, [&](const T& member) { member.SetKeywords(keywords); });
}

template <class T>
void CZulObjectListT<T>::AddRelatedObject(const CZulObject& other) const {
  zul::ChangeEach(*this, [&](const T& member) { member.AddRelatedObject(other); });
}

template <class T>
void CZulObjectListT<T>::RemoveRelatedObject(const CZulObject& other) const {
  zul::ChangeEach(*this, [&](const T& member) { member.RemoveRelatedObject(other); });
}

template <class T>
void CZulObjectListT<T>::SetRelatedObjects(const CZulObjectListT<CZulObject>& others) const {
  zul::ChangeEach(*this, [&](const T& member) { member.SetRelatedObjects(others); });
}

template <class T>
void CZulObjectListT<T>::SetACL(const CZulACL& acl) const {
  zul::ChangeEach(*this, [&](const T& member) { member.SetACL(acl); });
}
