#pragma once

#include <zul/calendar/CZulEventRepeatSpec.h>

class CZulListEventRepeatSpecRep;

/// A specification that repeats on chosen steps: each number n of its occurrence list stands for n periods after the
/// base event's start, narrowed by the patterns. The list keeps its order and its duplicates.
///
/// The row holds at most 128 occurrences, each from -47 to 79; a list beyond that raises WrongDataType before anything
/// is sent, as does an operation of this kind on a specification of another.
class CZulListEventRepeatSpec : public CZulEventRepeatSpec {
 public:
  /// A new specification with an empty list and no base event; nothing is stored until SetBaseEvent.
  CZulListEventRepeatSpec();
  explicit CZulListEventRepeatSpec(const CZulEventRepeatSpec& spec);
  explicit CZulListEventRepeatSpec(const CZulOID& oid);
  /// A new specification, stored on the server of `base`.
  explicit CZulListEventRepeatSpec(const CZulEvent& base);
  CZulListEventRepeatSpec(const CZulListEventRepeatSpec& other) = default;
  CZulListEventRepeatSpec(CZulListEventRepeatSpec&& other) noexcept = default;
  CZulListEventRepeatSpec& operator=(const CZulListEventRepeatSpec& other) = default;
  ~CZulListEventRepeatSpec() override;

  CZulList<int32_t> GetOccurrenceList() const;

  // Each of these reads the current list and sends the new one under one lock, so that concurrent additions are kept.

  void SetOccurrenceList(const CZulList<int32_t>& occurrences) const;
  /// Appends `occurrence` even when the list holds it already.
  void AddOccurrence(int occurrence) const;
  /// Removes every `occurrence`; the list is sent even when it held none.
  void RemoveOccurrence(int occurrence) const;

 protected:
  explicit CZulListEventRepeatSpec(CZulEventRepeatOIDRep* rep);
  explicit CZulListEventRepeatSpec(CZulListEventRepeatSpecRep* data);
};

extern template class CZulOIDReferenceT<CZulListEventRepeatSpec>;
