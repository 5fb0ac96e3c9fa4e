#pragma once

#include <type_traits>

#include <zul/foundation/CZulClassInfo.h>
#include <zul/foundation/CZulRep.h>

#include "foundation/Wire.h"

/// Gives a representation its registry entry, its clone and both directions of its stream form:
///
///     class CZulThingRep final : public CZulRepT<CZulThingRep> {
///      public:
///       static constexpr const char* kClassName = "CZulThingRep";
///       void Fields(auto& wire) { wire(m_Name, m_Count); }
///
/// The fields follow those of `Base`, which may be such a class itself.
template <class Derived, class Base = CZulSharedRep>
class CZulRepT : public Base {
 public:
  static const CZulClassInfo kClassInfo;

  using Base::Base;

  const CZulClassInfo* GetClassInfo() const override { return &kClassInfo; }

  CZulRep* Clone() const override {
    if constexpr (std::is_copy_constructible_v<Derived>) {
      return new Derived(static_cast<const Derived&>(*this));
    } else {
      return nullptr;
    }
  }

  void SendTo(CZulStream& stream) const override {
    Base::SendTo(stream);
    zul::WireWriter wire{stream};
    const_cast<Derived&>(static_cast<const Derived&>(*this)).Fields(wire);
  }

  void ReceiveFrom(CZulStream& stream) override {
    Base::ReceiveFrom(stream);
    zul::WireReader wire{stream};
    static_cast<Derived&>(*this).Fields(wire);
  }

  /// For a class without fields of its own; also keeps those of `Base` from travelling twice.
  void Fields(auto& /*wire*/) {}

 private:
  static CZulStreamable* CreateObject() { return new Derived; }
};

template <class Derived, class Base>
const CZulClassInfo CZulRepT<Derived, Base>::kClassInfo{Derived::kClassName, &CreateObject};
