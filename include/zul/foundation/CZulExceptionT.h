#pragma once

#include <zul/foundation/CZulException.h>

/// Gives a kind of exception its registry entry, its `ThrowException` and its stream form. The class names itself in
/// `kClassName` and lists in `Fields` what travels after the fields of `Base`. Its header declares this template
/// `extern`, and the library holds the code.
template <class Derived, class Base = CZulException>
class CZulExceptionT : public Base {
 public:
  using BaseException = Base;

  static const CZulClassInfo kClassInfo;

  using Base::Base;

  [[noreturn]] void ThrowException() const override;
  const CZulClassInfo* GetClassInfo() const override;
  void SendTo(CZulStream& stream) const override;
  void ReceiveFrom(CZulStream& stream) override;

  /// For a class without fields of its own; also keeps those of `Base` from travelling twice.
  void Fields(auto& /*wire*/) {}
};
