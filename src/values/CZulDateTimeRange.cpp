/*
 * Keeps a start and an end date and holds them in order, start no later than end. The constructor
 * swaps bounds given the wrong way round, while SetStart and SetEnd drag the other bound along.
 * The remaining changes go through SetEnd, and queries read the bounds through Start and End,
 * which give NoDate for a null range. Changing a null range has no effect.
 */
#include <algorithm>

#include <zul/foundation/CZulDump.h>
#include <zul/foundation/CZulString.h>
#include <zul/values/CZulDateTimeRange.h>

#include "foundation/CZulListRep.h"
#include "foundation/CZulRepT.h"

using namespace zul;

class CZulDateTimeRangeRep final : public CZulRepT<CZulDateTimeRangeRep> {
 public:
  static constexpr const char* kClassName = "CZulDateTimeRangeRep";

  CZulDateTimeRangeRep() = default;
  CZulDateTimeRangeRep(const CZulDateTime& start, const CZulDateTime& end) : m_Start(start), m_End(end) {}

  void Fields(auto& wire) { wire(m_Start, m_End); }

  void Dump(CZulDump& dump) const override {
    const BriefScope scope(dump, "CZulDateTimeRange: ");
    dump << "from: " << m_Start << " to: " << m_End;
  }

  // Set explicitly because a default CZulDateTime is the current time.
  CZulDateTime m_Start = CZulDateTime::NoDate;
  CZulDateTime m_End = CZulDateTime::NoDate;
};

constinit const CZulDateTimeRange CZulDateTimeRange::NoRange{Null{}};

// NoSpan counts as zero, so the default range starts and ends at the present moment.
CZulDateTimeRange::CZulDateTimeRange() : CZulDateTimeRange(CZulDateTime(), CZulDateTimeSpan::NoSpan) {}
// Null sorts before any date, so a date paired with NoDate ends up as the end, whichever argument
// it was.
CZulDateTimeRange::CZulDateTimeRange(const CZulDateTime& a, const CZulDateTime& b)
    : CZulHandle(a > b ? new CZulDateTimeRangeRep(b, a) : new CZulDateTimeRangeRep(a, b)) {}
CZulDateTimeRange::CZulDateTimeRange(const CZulDateTime& start, const CZulDateTimeSpan& span)
    : CZulDateTimeRange(start, start + span) {}

void CZulDateTimeRange::SetStart(const CZulDateTime& start) {
  if (IsNull()) return;
  auto* const rep = OwnRepAs<CZulDateTimeRangeRep>();
  rep->m_Start = start;
  // A start moved past the end takes the end with it: 9:00 to 10:00 with a new start of 11:00
  // becomes 11:00 to 11:00.
  if (start > rep->m_End) rep->m_End = start;
}

void CZulDateTimeRange::SetEnd(const CZulDateTime& end) {
  if (IsNull()) return;
  auto* const rep = OwnRepAs<CZulDateTimeRangeRep>();
  rep->m_End = end;
  if (end < rep->m_Start) rep->m_Start = end;
}

// A negative span puts the end before the start, and SetEnd then pulls the start back to the same
// moment.
void CZulDateTimeRange::SetSpan(const CZulDateTimeSpan& span) { SetEnd(Start() + span); }

CZulDateTimeRange& CZulDateTimeRange::operator+=(const CZulDateTimeSpan& span) {
  SetEnd(End() + span);
  return *this;
}

CZulDateTimeRange& CZulDateTimeRange::operator-=(const CZulDateTimeSpan& span) {
  SetEnd(End() - span);
  return *this;
}

bool CZulDateTimeRange::InRange(const CZulDateTime& time) const {
  // Both bounds belong to the range. A null start lies before any date and so sets no lower limit.
  return !IsNull() && Start() <= time && time <= End();
}

bool CZulDateTimeRange::Overlaps(const CZulDateTimeRange& other) const {
  // The strict tests mean ranges that only touch, such as 9:00-10:00 and 10:00-11:00, do not
  // overlap. A null range overlaps nothing, since its bounds sort first.
  return Start() < other.End() && End() > other.Start();
}

CZulDateTimeRange CZulDateTimeRange::IntersectRange(const CZulDateTimeRange& other) const {
  if (!Overlaps(other)) return NoRange;
  return {std::max(other.Start(), Start()), std::min(other.End(), End())};
}

CZulDateTimeRange CZulDateTimeRange::UnionRange(const CZulDateTimeRange& other) const {
  if (IsNull()) return other;
  if (other.IsNull()) return *this;
  // Spans any gap between the two: 9:00-10:00 with 14:00-15:00 gives 9:00-15:00.
  return {std::min(other.Start(), Start()), std::max(other.End(), End())};
}

int CZulDateTimeRange::GetTotalWeeks() const { return GetTotalDays() / kDaysPerWeek; }

int CZulDateTimeRange::GetTotalDays() const {
  constexpr int kForgivenSeconds = 8;
  // A range up to eight seconds short still counts as a full day: 86,392 seconds give 1, 86,391
  // give 0. Weeks inherit this, while hours and minutes simply truncate.
  return static_cast<int>((GetTotalSeconds() + kForgivenSeconds) / kSecondsPerDay);
}

int CZulDateTimeRange::GetTotalHours() const { return static_cast<int>(GetTotalSeconds() / kSecondsPerHour); }
int64_t CZulDateTimeRange::GetTotalMinutes() const { return GetTotalSeconds() / kSecondsPerMinute; }

int64_t CZulDateTimeRange::GetTotalSeconds() const {
  if (Start().IsNull() || End().IsNull()) return 0;
  // Subtracts instants, so a local and a GMT bound can be mixed.
  return End().Value().ToInstant() - Start().Value().ToInstant();
}

CZulString CZulDateTimeRange::GetDateTimeRangeSortString() const {
  return Start().GetDateTimeSortString() + End().GetDateTimeSortString();
}

bool CZulDateTimeRange::operator==(const CZulDateTimeRange& other) const {
  // The null test is needed because NoRange and a real range with two NoDate bounds show the same
  // Start and End.
  return IsNull() == other.IsNull() && Start() == other.Start() && End() == other.End();
}

bool CZulDateTimeRange::operator<(const CZulDateTimeRange& other) const {
  // Means "lies wholly before". Ranges that touch or overlap are not less either way round, even
  // when == finds them different.
  return IsNull() ? !other.IsNull() : End() < other.Start();
}

bool CZulDateTimeRange::CanHold(const CZulRep& rep) const {
  return dynamic_cast<const CZulDateTimeRangeRep*>(&rep) != nullptr;
}

const CZulDateTime& CZulDateTimeRange::Start() const {
  // The reference points into the rep, so it lasts no longer than the rep and shows later changes
  // to it.
  return IsNull() ? CZulDateTime::NoDate : RepAs<CZulDateTimeRangeRep>()->m_Start;
}

const CZulDateTime& CZulDateTimeRange::End() const {
  return IsNull() ? CZulDateTime::NoDate : RepAs<CZulDateTimeRangeRep>()->m_End;
}

template <>
CZulDateTimeRange zul::BlankListElement<CZulDateTimeRange>() {
  return CZulDateTimeRange::NoRange;
}

template <>
const CZulClassInfo CZulListRep<CZulDateTimeRange>::kClassInfo = Register("CZulListRep_CZulDateTimeRange");
template class CZulList<CZulDateTimeRange>;
