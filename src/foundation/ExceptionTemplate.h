/*
 * Gives an exception class its class information, a typed throw and its stream format. Derived
 * supplies kClassName and one Fields method, which serves both directions: SendTo runs it with a
 * writer and ReceiveFrom with a reader, each after the base class has handled its own part.
 */
#pragma once

// The code of CZulExceptionT, for the source file of each kind of exception to instantiate.

#include <zul/foundation/CZulExceptionT.h>

#include "foundation/Wire.h"

template <class Derived, class Base>
const CZulClassInfo CZulExceptionT<Derived, Base>::kClassInfo{Derived::kClassName,
                                                              []() -> CZulStreamable* { return new Derived; }};

template <class Derived, class Base>
void CZulExceptionT<Derived, Base>::ThrowException() const {
  throw Derived(static_cast<const Derived&>(*this));
}

template <class Derived, class Base>
const CZulClassInfo* CZulExceptionT<Derived, Base>::GetClassInfo() const {
  return &kClassInfo;
}

template <class Derived, class Base>
void CZulExceptionT<Derived, Base>::SendTo(CZulStream& stream) const {
  Base::SendTo(stream);
  zul::WireWriter wire{stream};
  // Fields is not const because the reader fills the same members.
  const_cast<Derived&>(static_cast<const Derived&>(*this)).Fields(wire);
}

template <class Derived, class Base>
void CZulExceptionT<Derived, Base>::ReceiveFrom(CZulStream& stream) {
  Base::ReceiveFrom(stream);
  zul::WireReader wire{stream};
  static_cast<Derived&>(*this).Fields(wire);
}
