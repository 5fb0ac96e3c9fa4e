#pragma once

#include <zul/foundation/CZulExceptionT.h>
#include <zul/values/CZulOID.h>

/// A failure that concerns one persistent thing, of which it keeps the numbers.
class CZulOIDException : public CZulExceptionT<CZulOIDException> {
 public:
  static constexpr const char* kClassName = "CZulOIDException";

  explicit CZulOIDException(TYPE type = TYPE::InvalidType,
                            std::source_location where = std::source_location::current());
  CZulOIDException(TYPE type, const CZulOID& oid, std::source_location where = std::source_location::current());
  CZulOIDException(TYPE type, const CZulOID& oid, const char* file, int line);

  /// Empty when the thing or its server is unknown.
  CZulOID GetOID() const;

  void Dump(CZulDump& dump) const override;
  void Fields(auto& wire) { wire(m_LID, m_DID, m_Scope); }

 private:
  zul::LID m_LID = 0;
  zul::DID m_DID = 0;
  zul::Scope m_Scope = zul::Scope::NoScope;
};

extern template class CZulExceptionT<CZulOIDException>;
