/*
 * Defines the members of the list, reference and streamed-copy templates over a persistent handle,
 * so that one explicit instantiation in a source file yields all of them. The list operations hand
 * a CZulOID method to TryOnEach, which visits the whole list before it raises anything. The
 * reference and copy templates start out at NoOID, assign through Rebind, and differ in which
 * receive method of the handle they call on a stream.
 */
#pragma once

#include <optional>

#include <zul/foundation/CZulException.h>
#include <zul/values/CZulOID.h>

#include "foundation/CZulListRep.h"

// The code of the templates over a persistent handle, which must be constructible from NoOID. The source file of such a
// class includes this header and says:
//
//     template <>
//     const CZulClassInfo CZulListRep<CZulThing>::kClassInfo = Register("CZulListRep_CZulThing");
//     template class CZulList<CZulThing>;
//     template class CZulOIDListT<CZulThing>;
//     template class CZulOIDReferenceT<CZulThing>;

namespace zul {

/// Calls `operation` on every member, and raises the last failure at the end.
template <class T>
void TryOnEach(const CZulList<T>& list, void (CZulOID::*operation)() const) {
  // Stays empty while all calls succeed, so an empty list raises nothing. Only a CZulException is
  // held back; an exception of another type leaves the loop at once.
  std::optional<CZulException> failure;
  for (const CZulOID& member : list) {
    try {
      (member.*operation)();
    } catch (const CZulException& exception) {
      // Overwrites an earlier failure: if the second and fifth members fail, the fifth's is
      // raised. The copy has the type CZulException, so a derived exception loses its own type
      // here.
      failure = exception;
    }
  }
  if (failure) failure->ThrowException();
}

}  // namespace zul

template <class T>
CZulOIDListT<T>::CZulOIDListT() = default;

template <class T>
CZulOIDListT<T>::CZulOIDListT(std::initializer_list<T> elements) : CZulList<T>(elements) {}

template <class T>
CZulOIDListT<T>::CZulOIDListT(const CZulList<T>& other) : CZulList<T>(other) {}

template <class T>
CZulOIDListT<T>::CZulOIDListT(const CZulOIDListT& other) = default;

template <class T>
CZulOIDListT<T>& CZulOIDListT<T>::operator=(const CZulOIDListT& other) = default;

template <class T>
CZulOIDListT<T>::~CZulOIDListT() = default;

template <class T>
void CZulOIDListT<T>::Fetch() const {
  zul::TryOnEach(*this, &CZulOID::Fetch);
}

template <class T>
void CZulOIDListT<T>::Collapse() const {
  zul::TryOnEach(*this, &CZulOID::Collapse);
}

template <class T>
void CZulOIDListT<T>::Delete() const {
  zul::TryOnEach(*this, &CZulOID::Delete);
}

template <class T>
CZulOIDReferenceT<T>::CZulOIDReferenceT() : T(CZulOID::NoOID) {}

template <class T>
CZulOIDReferenceT<T>::CZulOIDReferenceT(const T& thing) : T(thing) {}

template <class T>
CZulOIDReferenceT<T>::CZulOIDReferenceT(const CZulOIDReferenceT& other) = default;

template <class T>
CZulOIDReferenceT<T>& CZulOIDReferenceT<T>::operator=(const T& thing) {
  this->Rebind(thing);
  return *this;
}

// Needed beside the assignment from T: without it the implicit copy assignment would be chosen for
// two references, and that calls T's own operator= instead of Rebind.
template <class T>
CZulOIDReferenceT<T>& CZulOIDReferenceT<T>::operator=(const CZulOIDReferenceT& other) {
  this->Rebind(other);
  return *this;
}

template <class T>
void CZulOIDReferenceT<T>::SendTo(CZulStream& stream) const {
  this->SendReference(stream);
}

template <class T>
void CZulOIDReferenceT<T>::ReceiveFrom(CZulStream& stream) {
  this->ReceiveReference(stream);
}

template <class T>
CZulStreamedCopyT<T>::CZulStreamedCopyT() : T(CZulOID::NoOID) {}

template <class T>
CZulStreamedCopyT<T>::CZulStreamedCopyT(const T& thing) : T(thing) {}

template <class T>
CZulStreamedCopyT<T>::CZulStreamedCopyT(const CZulStreamedCopyT& other) = default;

template <class T>
CZulStreamedCopyT<T>& CZulStreamedCopyT<T>::operator=(const T& thing) {
  this->Rebind(thing);
  return *this;
}

template <class T>
CZulStreamedCopyT<T>& CZulStreamedCopyT<T>::operator=(const CZulStreamedCopyT& other) {
  this->Rebind(other);
  return *this;
}

// Only receiving is defined here. AsCopy pairs the same ReceiveCopy with CZulOID::SendTo as its
// sending side.
template <class T>
void CZulStreamedCopyT<T>::ReceiveFrom(CZulStream& stream) {
  this->ReceiveCopy(stream);
}
