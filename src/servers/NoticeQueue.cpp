/*
 * Queues notices in a deque and files each mergeable one in a hash map under its subject, so that
 * a repeat finds the waiting entry without a search. The map points into the deque, so an entry
 * must stay put until Take pops it and drops its subject. Each Add or successful merge raises
 * m_Added by one; Take follows with m_Passed and charges merged places to the budget.
 */
#include "servers/NoticeQueue.h"

#include <algorithm>

namespace zul {

void NoticeQueue::Add(const Notice& notice) {
  const std::optional<Subject> subject = SubjectOf(notice);
  const auto waiting = subject ? m_Waiting.find(*subject) : m_Waiting.end();
  if (waiting == m_Waiting.end()) {
    Entry& entry = m_Entries.emplace_back(Entry{notice, subject, m_Added++});
    if (subject) m_Waiting.emplace(*subject, &entry);
    return;
  }
  // The type is no part of the subject, so a repeat may carry another one; the merged notice keeps
  // none. From then on MergeIntoWaiting can count further repeats.
  if (auto* thing = std::get_if<Notice::Thing>(&waiting->second->notice.about)) thing->type.Rebind(CZulType::NoType);
  ++m_Added;
}

bool NoticeQueue::MergeIntoWaiting(const Notice& notice) {
  const std::optional<Subject> subject = SubjectOf(notice);
  if (!subject) return false;
  const auto waiting = m_Waiting.find(*subject);
  if (waiting == m_Waiting.end()) return false;
  const auto* thing = std::get_if<Notice::Thing>(&waiting->second->notice.about);
  if (thing && !thing->type.IsNull()) return false;
  m_Added.fetch_add(1, std::memory_order_relaxed);
  return true;
}

std::optional<Notice> NoticeQueue::Take(int& budget) {
  if (budget <= 0) return std::nullopt;
  // Places without an entry are merged notices. With A, B, A, C added, the entries have places 0,
  // 1 and 3; once A and B are taken, m_Passed is 2, so C costs 3 - 2 = 1 merged place and then its
  // own.
  const uint64_t next = m_Entries.empty() ? m_Added.load() : m_Entries.front().place;
  const int merged = static_cast<int>(std::min<uint64_t>(next - m_Passed, budget));
  m_Passed += merged;
  budget -= merged;
  if (budget == 0 || m_Entries.empty()) return std::nullopt;

  ++m_Passed;
  --budget;
  Entry entry = std::move(m_Entries.front());
  m_Entries.pop_front();
  if (entry.subject) m_Waiting.erase(*entry.subject);
  return std::move(entry.notice);
}

std::optional<NoticeQueue::Subject> NoticeQueue::SubjectOf(const Notice& notice) {
  // Without a subject, each progress notice gets an entry of its own.
  if (std::holds_alternative<Notice::Progress>(notice.about)) return std::nullopt;
  Subject subject{notice.code, notice.about.index()};
  if (const auto* preference = std::get_if<Notice::Preference>(&notice.about)) {
    subject.number = preference->id;
    subject.address = preference->data;
  } else if (const auto* thing = std::get_if<Notice::Thing>(&notice.about); thing && !thing->oid.IsNull()) {
    const DID did = thing->oid.GetOriginalDataID();
    subject.number = uint64_t{thing->oid.GetLocationID()} << 32 | did;
    // A new thing has no number yet.
    if (did == 0) subject.address = &thing->oid.GetOIDRep();
  }
  return subject;
}

size_t NoticeQueue::SubjectHash::operator()(const Subject& subject) const noexcept {
  constexpr size_t kSpread = 0x9E37'79B9'7F4A'7C15;
  return (subject.number ^ reinterpret_cast<uintptr_t>(subject.address)) * kSpread + static_cast<size_t>(subject.code);
}

}  // namespace zul
