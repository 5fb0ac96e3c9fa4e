/*
 * Pairs a keyword with a DID behind a handle that may be null. Reads on a null handle answer an
 * empty keyword or 0, while writes on one bind a fresh representation. Writes on a bound handle go
 * through OwnRepAs before they touch a field.
 */
#include <zul/foundation/CZulDump.h>
#include <zul/types/CZulValue.h>

#include "foundation/CZulListRep.h"
#include "foundation/CZulRepT.h"

using namespace zul;

/// A choice of a type's list: the keyword and the DID under which its server keeps it.
class CZulValueRep final : public CZulRepT<CZulValueRep> {
 public:
  static constexpr const char* kClassName = "CZulValueRep";

  CZulValueRep() = default;
  CZulValueRep(const CZulKeyword& keyword, DID did) : m_DID(did), m_Keyword(keyword) {}

  // This order is the order on the wire, so both sides of a stream have to agree on it.
  void Fields(auto& wire) { wire(m_DID, m_Keyword); }

  int get_size() const override { return CZulSharedRep::get_size() + m_Keyword.get_size(); }

  void Dump(CZulDump& dump) const override {
    if (dump.IsMinimum()) {
      dump << "CZulValue" << zul::endl;
    } else if (dump.IsVerbose()) {
      const BriefScope scope(dump, "CZulValue:");
      dump << zul::endl
           << zul::indent << "[DID]:     " << m_DID << zul::endl
           << "[Keyword]: " << m_Keyword << zul::endl
           << zul::unindent;
    }
  }

  DID m_DID = 0;
  CZulKeyword m_Keyword;
};

template <>
const CZulClassInfo CZulListRep<CZulValue>::kClassInfo = Register("CZulListRep_CZulValue");
template class CZulList<CZulValue>;

constinit const CZulValue CZulValue::NoValue;

CZulValue::CZulValue(const CZulKeyword& keyword, DID did) : CZulHandle(new CZulValueRep(keyword, did)) {}

CZulKeyword CZulValue::GetKeyword() const { return IsNull() ? CZulKeyword() : RepAs<CZulValueRep>()->m_Keyword; }

void CZulValue::SetKeyword(const CZulKeyword& keyword) {
  if (IsNull()) return Rebind(CZulValue(keyword));
  OwnRepAs<CZulValueRep>()->m_Keyword.Rebind(keyword);
}

DID CZulValue::GetDID() const { return IsNull() ? 0 : RepAs<CZulValueRep>()->m_DID; }

void CZulValue::SetDID(DID did) {
  // SetDID(7) on a null value leaves a choice of NoKeyword with DID 7.
  if (IsNull()) return Rebind(CZulValue(CZulKeyword::NoKeyword, did));
  OwnRepAs<CZulValueRep>()->m_DID = did;
}

bool CZulValue::operator==(const CZulValue& other) const {
  // Without this, a null value would be compared by the empty keyword that GetKeyword answers for
  // it.
  if (IsNull() || other.IsNull()) return IsNull() && other.IsNull();
  // The DID does not count: one keyword under DIDs 5 and 9 makes equal choices, whereas
  // CZulType::RemoveValue matches unstored choices by DID.
  return GetKeyword().Equals(other.GetKeyword());
}

bool CZulValue::CanHold(const CZulRep& rep) const { return dynamic_cast<const CZulValueRep*>(&rep) != nullptr; }
