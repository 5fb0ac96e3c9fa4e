#include "objects/BlockableLogEntries.h"

#include <zul/types/CZulKeyword.h>
#include <zul/types/Predefined.h>

#include "commands/blockable/TimeBlockCommands.h"

using namespace zul;

namespace {

using Rep = CZulBlockableLogEntryRep;

/// A `destination` of 0 is the blockable's server. The blockable is named by its original DID, as in the commands.
BlockableHead HeadFor(LID destination, const CZulBlockable& blockable, int32_t sequenceMode) {
  const LID lid = blockable.GetLocationID();
  BlockableHead head;
  static_cast<LogHead&>(head) = LogHead::For(destination != 0 ? destination : lid, lid);
  head.sequenceMode = sequenceMode;
  head.lid = lid;
  head.did = blockable.GetOriginalDataID();
  head.scope = blockable.GetScope();
  return head;
}

bool IsQueued(int32_t form) { return form != CZulBlockableLogEntry::Logged; }

/// The writer finds the rows from the record alone, so they must be there to be found.
void RequireRows(const CZulBlockable& blockable) { static_cast<void>(TimeBlockRowsOf(blockable)); }

}  // namespace

CZulBlockable BlockableHead::Blockable() const { return CZulBlockable(CZulOID::MakeOID(lid, did, scope)); }

TimeBlockRows TimeBlockRows::Of(const BlockableHead& head) {
  return {{head.lid, head.did}, {head.lid, CZulKeyword::GetKeywordDIDFromID(Predefined::Time_Block)}};
}

CZulBlockableLogEntryRep::~CZulBlockableLogEntryRep() = default;

CZulBlockableLogEntry::CZulBlockableLogEntry(const CZulLogEntry& entry) : CZulLogEntry(entry) {}

bool CZulBlockableLogEntry::CanHold(const CZulRep& rep) const {
  return dynamic_cast<const CZulBlockableLogEntryRep*>(&rep) != nullptr;
}

CZulBlockableLogEntry CZulBlockableLogEntry::MakeBlockTime(LID destination, const CZulBlockable& blockable,
                                                           const CZulKeywordList& keywords, bool replace,
                                                           uint16_t sequenceMode, int32_t form) {
  const BlockableHead head = HeadFor(destination, blockable, sequenceMode);
  if (!IsQueued(form)) return CZulBlockableLogEntry(Rep::Logged(head, LoggedBlockTime{{keywords, replace}}));
  RequireRows(blockable);
  return CZulBlockableLogEntry(Rep::Queued(head, QueuedBlockTime{{keywords, replace}}));
}

CZulBlockableLogEntry CZulBlockableLogEntry::MakeFreeTime(LID destination, const CZulBlockable& blockable,
                                                          const CZulObject& event, int32_t form) {
  const BlockableHead head = HeadFor(destination, blockable, 0);
  const FreeTimeRecord record{OriginalIdentifierOf(event)};
  if (!IsQueued(form)) return CZulBlockableLogEntry(Rep::Logged(head, LoggedFreeTime{record}));
  RequireRows(blockable);
  return CZulBlockableLogEntry(Rep::Queued(head, QueuedFreeTime{record}));
}

CZulBlockableLogEntry CZulBlockableLogEntry::MakeRemoveAllTimeBlocks(LID destination, const CZulBlockable& blockable,
                                                                     int32_t form) {
  const BlockableHead head = HeadFor(destination, blockable, 0);
  if (!IsQueued(form)) return CZulBlockableLogEntry(Rep::Logged(head, LoggedRemoveAllTimeBlocks{}));
  RequireRows(blockable);
  return CZulBlockableLogEntry(Rep::Queued(head, QueuedRemoveAllTimeBlocks{}));
}

namespace zul {

// A replayed change goes to the blockable's server with a record of its own, so that it can be logged again.

void LoggedBlockTime::Replay(const BlockableHead& head) const {
  const CZulBlockable blockable = head.Blockable();
  const auto sequenceMode = static_cast<uint16_t>(head.sequenceMode);
  CZulBlockableBlockTimeCmd(blockable, keywords, replace, sequenceMode,
                            CZulBlockableLogEntry::MakeBlockTime(head.destination, blockable, keywords, replace,
                                                                 sequenceMode, CZulBlockableLogEntry::Logged))
      .Send(head.destination);
}

void LoggedFreeTime::Replay(const BlockableHead& head) const {
  const CZulBlockable blockable = head.Blockable();
  const CZulObject blocking(event.MakeOID());
  CZulBlockableFreeTimeCmd(
      blockable, blocking,
      CZulBlockableLogEntry::MakeFreeTime(head.destination, blockable, blocking, CZulBlockableLogEntry::Logged))
      .Send(head.destination);
}

void LoggedRemoveAllTimeBlocks::Replay(const BlockableHead& head) const {
  const CZulBlockable blockable = head.Blockable();
  CZulBlockableRemoveAllTimeBlocksCmd(blockable, CZulBlockableLogEntry::MakeRemoveAllTimeBlocks(
                                                     head.destination, blockable, CZulBlockableLogEntry::Logged))
      .Send(head.destination);
}

void QueuedBlockTime::Write(const BlockableHead& head, CZulODBCConnection& database) const {
  std::vector<NewTimeBlock> blocks = NewTimeBlocksOf(keywords);
  StoreTimeBlocks(database, TimeBlockRows::Of(head), blocks, replace);
}

void QueuedFreeTime::Write(const BlockableHead& head, CZulODBCConnection& database) const {
  FreeStoredTimeBlocks(database, TimeBlockRows::Of(head), {event.lid, event.did});
}

void QueuedRemoveAllTimeBlocks::Write(const BlockableHead& head, CZulODBCConnection& database) const {
  RemoveStoredTimeBlocks(database, TimeBlockRows::Of(head));
}

}  // namespace zul
