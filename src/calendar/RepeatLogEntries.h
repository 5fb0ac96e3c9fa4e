#pragma once

#include <cstdint>

#include <zul/foundation/CZulList.h>
#include <zul/foundation/CZulString.h>
#include <zul/values/CZulDateTime.h>
#include <zul/values/Scope.h>

#include "servers/CZulLogEntry.h"

// The records of changes to repeat specifications. A *logged* record (form 0) is written by the operation that sends
// the change, from the live specification, and replaying it sends the change again to `destination`; a *queued* one
// (form 1) is written from the command's values where the change ends, and writing it changes the row. A queued one
// holds the same value and then the time stamp that its sender saw and the new one; its update matches no row when
// the row has moved on: then it is refused with Conflict. docs/formats.md has their bytes.
//
// Each class takes the operations of its bases too; an operation number means what its class says, so 8 is an end
// date in an interval record and an occurrence list in a list record.

class CZulEventRepeatPattern;
class CZulEventRepeatSpec;
class CZulIntervalEventRepeatSpec;
class CZulListEventRepeatSpec;
class CZulOID;
class CZulSimpleEventRepeatSpec;

namespace zul {

enum class RepeatOp : int32_t {
  SetBaseEvent = 0,
  SetPatterns = 1,
  SetDescription = 2,
  SetPeriod = 3,
  Delete = 4,
  DeleteLocal = 5,
  Insert = 7,
  SetEndDate = 8,
  SetEventCount = 9,
  SetInterval = 10,
  Update = 11,
  SetOccurrences = 8,
};

}  // namespace zul

/// The changes that every kind of specification has. `destination` is the server that the change is addressed to.
class CZulEventRepeatLogEntry : public CZulLogEntry {
 public:
  enum Form : int32_t { Logged = 0, Queued = 1 };

  CZulEventRepeatLogEntry() = default;
  explicit CZulEventRepeatLogEntry(const CZulLogEntry& entry);

  static CZulEventRepeatLogEntry MakeSetBaseEvent(zul::LID destination, const CZulEventRepeatSpec& spec,
                                                  const CZulOID& event);
  static CZulEventRepeatLogEntry MakeSetBaseEventRequest(zul::LID destination, zul::LID lid, zul::DID did,
                                                         const CZulOID& event, const CZulDateTime& lastModified,
                                                         const CZulDateTime& timeStamp);
  static CZulEventRepeatLogEntry MakeSetPatterns(zul::LID destination, const CZulEventRepeatSpec& spec,
                                                 const CZulList<CZulEventRepeatPattern>& patterns);
  static CZulEventRepeatLogEntry MakeSetPatternsRequest(zul::LID destination, zul::LID lid, zul::DID did,
                                                        const CZulList<CZulEventRepeatPattern>& patterns,
                                                        const CZulDateTime& lastModified,
                                                        const CZulDateTime& timeStamp);
  static CZulEventRepeatLogEntry MakeSetDescription(zul::LID destination, const CZulEventRepeatSpec& spec,
                                                    const CZulString& description);
  static CZulEventRepeatLogEntry MakeSetDescriptionRequest(zul::LID destination, zul::LID lid, zul::DID did,
                                                           const CZulString& description,
                                                           const CZulDateTime& lastModified,
                                                           const CZulDateTime& timeStamp);
  static CZulEventRepeatLogEntry MakeSetPeriod(zul::LID destination, const CZulEventRepeatSpec& spec, int32_t period);
  static CZulEventRepeatLogEntry MakeSetPeriodRequest(zul::LID destination, zul::LID lid, zul::DID did, int32_t period,
                                                      const CZulDateTime& lastModified, const CZulDateTime& timeStamp);
  static CZulEventRepeatLogEntry MakeDelete(zul::LID destination, const CZulEventRepeatSpec& spec);
  static CZulEventRepeatLogEntry MakeDeleteRequest(zul::LID destination, zul::LID lid, zul::DID did);
  /// Drops our copy of another server's specification.
  static CZulEventRepeatLogEntry MakeDeleteLocalRequest(zul::LID destination, zul::LID lid, zul::DID did);
  /// The specification goes whole; a queued one also has the time stamp of its row. The specification needs its DID.
  static CZulEventRepeatLogEntry MakeInsert(zul::LID destination, const CZulEventRepeatSpec& spec,
                                            const CZulDateTime& timeStamp, int32_t form);

 protected:
  bool CanHold(const CZulRep& rep) const override;
};

/// The changes of how an interval or simple specification ends and steps.
class CZulIntervalEventRepeatLogEntry : public CZulEventRepeatLogEntry {
 public:
  CZulIntervalEventRepeatLogEntry() = default;
  explicit CZulIntervalEventRepeatLogEntry(const CZulLogEntry& entry);

  static CZulIntervalEventRepeatLogEntry MakeSetEndDate(zul::LID destination, const CZulIntervalEventRepeatSpec& spec,
                                                        const CZulDateTime& endDate);
  static CZulIntervalEventRepeatLogEntry MakeSetEndDateRequest(zul::LID destination, zul::LID lid, zul::DID did,
                                                               const CZulDateTime& endDate,
                                                               const CZulDateTime& lastModified,
                                                               const CZulDateTime& timeStamp);
  static CZulIntervalEventRepeatLogEntry MakeSetEventCount(zul::LID destination,
                                                           const CZulIntervalEventRepeatSpec& spec, int32_t count);
  static CZulIntervalEventRepeatLogEntry MakeSetEventCountRequest(zul::LID destination, zul::LID lid, zul::DID did,
                                                                  int32_t count, const CZulDateTime& lastModified,
                                                                  const CZulDateTime& timeStamp);
  static CZulIntervalEventRepeatLogEntry MakeSetInterval(zul::LID destination, const CZulIntervalEventRepeatSpec& spec,
                                                         int32_t interval);
  static CZulIntervalEventRepeatLogEntry MakeSetIntervalRequest(zul::LID destination, zul::LID lid, zul::DID did,
                                                                int32_t interval, const CZulDateTime& lastModified,
                                                                const CZulDateTime& timeStamp);

 protected:
  bool CanHold(const CZulRep& rep) const override;
};

/// A preset applied to a simple specification, which rewrites its whole row.
class CZulSimpleEventRepeatLogEntry : public CZulIntervalEventRepeatLogEntry {
 public:
  CZulSimpleEventRepeatLogEntry() = default;
  explicit CZulSimpleEventRepeatLogEntry(const CZulLogEntry& entry);

  /// The specification goes whole; a queued one also has the times, which a logged one does not keep.
  static CZulSimpleEventRepeatLogEntry MakeUpdate(zul::LID destination, const CZulSimpleEventRepeatSpec& spec,
                                                  const CZulDateTime& lastModified, const CZulDateTime& timeStamp,
                                                  int32_t form);

 protected:
  bool CanHold(const CZulRep& rep) const override;
};

/// The occurrences of a list specification.
class CZulListEventRepeatLogEntry : public CZulEventRepeatLogEntry {
 public:
  CZulListEventRepeatLogEntry() = default;
  explicit CZulListEventRepeatLogEntry(const CZulLogEntry& entry);

  static CZulListEventRepeatLogEntry MakeSetOccurrences(zul::LID destination, const CZulListEventRepeatSpec& spec,
                                                        const CZulList<int32_t>& occurrences);
  static CZulListEventRepeatLogEntry MakeSetOccurrencesRequest(zul::LID destination, zul::LID lid, zul::DID did,
                                                               const CZulList<int32_t>& occurrences,
                                                               const CZulDateTime& lastModified,
                                                               const CZulDateTime& timeStamp);

 protected:
  bool CanHold(const CZulRep& rep) const override;
};
