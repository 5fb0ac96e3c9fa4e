#pragma once

#include <zul/types/CZulKeyword.h>

/// One of the choices that a type offers, and the DID under which its server keeps it.
class CZulValue : public CZulHandle {
 public:
  static const CZulValue NoValue;

  constexpr CZulValue() = default;
  /// With the DID 0, the server gives it one when it is stored.
  explicit CZulValue(const CZulKeyword& keyword, zul::DID did = 0);

  CZulKeyword GetKeyword() const;
  void SetKeyword(const CZulKeyword& keyword);
  zul::DID GetDID() const;
  void SetDID(zul::DID did);

  /// Compares only the types of the keywords.
  bool operator==(const CZulValue& other) const;

 protected:
  bool CanHold(const CZulRep& rep) const override;
};

extern template class CZulList<CZulValue>;
