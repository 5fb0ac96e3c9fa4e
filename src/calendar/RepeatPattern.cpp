/*
 * Keeps a scope and a list of occurrences in a shared representation behind the
 * CZulEventRepeatPattern handle. The getters answer for a null handle with None and an empty list
 * and leave it null. The setters go through Edit, which first gives a null handle a
 * representation, so they work on any pattern.
 */
#include <zul/calendar/CZulEventRepeatPattern.h>
#include <zul/foundation/CZulDump.h>

#include "foundation/CZulListRep.h"
#include "foundation/CZulRepT.h"

using namespace zul;

/// The scope and the occurrences of a pattern. Every copy of the handle shares it and nothing ever splits it, so it
/// cannot be cloned.
class CZulEventRepeatPatternRep final : public CZulRepT<CZulEventRepeatPatternRep> {
 public:
  static constexpr const char* kClassName = "CZulEventRepeatPatternRep";

  explicit CZulEventRepeatPatternRep(CZulEventRepeatPattern::SCOPE scope = CZulEventRepeatPattern::None)
      : m_Scope(scope) {}
  CZulEventRepeatPatternRep(const CZulEventRepeatPatternRep&) = delete;

  void Fields(auto& wire) { wire(m_Scope, m_Occurrences); }

  void Dump(CZulDump& dump) const override {
    const BriefScope scope(dump);
    // The heading depends on WasVerbose; the scope and the occurrences are written either way.
    if (scope.WasVerbose()) dump << "CZulEventRepeatPattern:" << endl;
    dump << "Scope: " << ScopeText(m_Scope) << endl;
    dump << "Occurrences:" << indent << endl << m_Occurrences << unindent;
  }

  CZulEventRepeatPattern::SCOPE m_Scope;
  CZulList<int32_t> m_Occurrences;

 private:
  static const char* ScopeText(CZulEventRepeatPattern::SCOPE scope) {
    switch (scope) {
      case CZulEventRepeatPattern::None: return "(invalid scope)";
      case CZulEventRepeatPattern::DayOfWeek: return "Day of week";
      case CZulEventRepeatPattern::DayOfMonth: return "Day of month";
      case CZulEventRepeatPattern::WeekOfMonth: return "Week of month";
      case CZulEventRepeatPattern::MonthOfYear: return "Month of year";
    }
    // Reached only for a number that no enumerator names. With no default case, a compiler can
    // warn when a scope is added but not handled above.
    return "";
  }
};

// This specialization has to stand before the instantiation below, since C++ wants it declared
// before any use that would instantiate it implicitly.
template <>
const CZulClassInfo CZulListRep<CZulEventRepeatPattern>::kClassInfo = Register("CZulListRep_CZulEventRepeatPattern");
template class CZulList<CZulEventRepeatPattern>;

CZulEventRepeatPattern::CZulEventRepeatPattern() : CZulHandle(new CZulEventRepeatPatternRep) {}
CZulEventRepeatPattern::CZulEventRepeatPattern(SCOPE scope) : CZulHandle(new CZulEventRepeatPatternRep(scope)) {}
CZulEventRepeatPattern::CZulEventRepeatPattern(SCOPE scope, const CZulList<int32_t>& occurrences)
    : CZulEventRepeatPattern(scope) {
  // The delegated constructor has already made the representation, so the occurrences join the
  // scope set there.
  SetOccurrences(occurrences);
}
CZulEventRepeatPattern::CZulEventRepeatPattern(const CZulEventRepeatPattern& other) = default;
CZulEventRepeatPattern& CZulEventRepeatPattern::operator=(const CZulEventRepeatPattern& other) {
  Rebind(other);
  return *this;
}
CZulEventRepeatPattern::~CZulEventRepeatPattern() = default;

CZulEventRepeatPattern::SCOPE CZulEventRepeatPattern::GetScope() const {
  return IsNull() ? None : RepAs<CZulEventRepeatPatternRep>()->m_Scope;
}

void CZulEventRepeatPattern::SetScope(SCOPE scope) { Edit().m_Scope = scope; }

CZulList<int32_t> CZulEventRepeatPattern::GetOccurrences() const {
  return IsNull() ? CZulList<int32_t>() : RepAs<CZulEventRepeatPatternRep>()->m_Occurrences;
}

void CZulEventRepeatPattern::SetOccurrences(const CZulList<int32_t>& occurrences) {
  Edit().m_Occurrences.Rebind(occurrences);
}

bool CZulEventRepeatPattern::operator==(const CZulEventRepeatPattern& other) const {
  // Two null handles are equal. A null one differs from a default-made pattern, although GetScope
  // gives None for both.
  if (IsNull() || other.IsNull()) return IsNull() && other.IsNull();
  return GetScope() == other.GetScope();
}

bool CZulEventRepeatPattern::CanHold(const CZulRep& rep) const {
  return dynamic_cast<const CZulEventRepeatPatternRep*>(&rep) != nullptr;
}

CZulEventRepeatPatternRep& CZulEventRepeatPattern::Edit() {
  // A pattern that a stream left without a representation gets one when it is first changed.
  if (IsNull()) SetRep(new CZulEventRepeatPatternRep);
  return *RepAs<CZulEventRepeatPatternRep>();
}
