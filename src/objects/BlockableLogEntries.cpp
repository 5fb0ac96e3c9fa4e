/*
 * Names a blockable in the head of a change record, and carries out block, free and remove-all
 * changes from such records. A logged record rebuilds its handles from the stored identifiers and
 * sends a command to the head's destination. A queued one turns the same head into row keys and
 * works on the database connection it is given, without sending a command. The row keys use the
 * head's `lid`, the blockable's own server, which may differ from the destination.
 */
#include "objects/BlockableLogEntries.h"

#include <zul/types/CZulKeyword.h>
#include <zul/types/Predefined.h>

#include "commands/blockable/TimeBlockCommands.h"

using namespace zul;

// The blockable is named by its original DID, as in the commands.
BlockableHead BlockableHead::For(LID destination, const CZulBlockable& blockable, int32_t sequenceMode) {
  const LID lid = blockable.GetLocationID();
  BlockableHead head;
  // Assigns the LogHead part alone, so `op` and `form` keep their defaults here. With a blockable
  // on server 7, a destination of 0 is passed on as 7, and 9 stays 9.
  static_cast<LogHead&>(head) = LogHead::For(destination != 0 ? destination : lid, lid);
  head.sequenceMode = sequenceMode;
  head.lid = lid;
  head.did = blockable.GetOriginalDataID();
  head.scope = blockable.GetScope();
  return head;
}

CZulBlockable BlockableHead::Blockable() const { return CZulBlockable(CZulOID::MakeOID(lid, did, scope)); }

TimeBlockRows TimeBlockRows::Of(const BlockableHead& head) {
  return {{head.lid, head.did}, {head.lid, CZulKeyword::GetKeywordDIDFromID(Predefined::Time_Block)}};
}

CZulBlockableLogEntryRep::~CZulBlockableLogEntryRep() = default;

CZulBlockableLogEntry::CZulBlockableLogEntry(const CZulLogEntry& entry) : CZulLogEntry(entry) {}

// Casting the address gives null for a record of another class, where casting the reference would
// throw.
bool CZulBlockableLogEntry::CanHold(const CZulRep& rep) const {
  return dynamic_cast<const CZulBlockableLogEntryRep*>(&rep) != nullptr;
}

namespace zul {

// A replayed change goes to the blockable's server with a record of its own, so that it can be logged again.

void LoggedBlockTime::Replay(const BlockableHead& head) const {
  using Command = CZulBlockableBlockTimeCmdRep;
  const CZulBlockable blockable = head.Blockable();
  // Narrowed once from 32 to 16 bits, so that the command and its new record get the same mode.
  const auto sequenceMode = static_cast<uint16_t>(head.sequenceMode);
  CZulCmdT<Command>(blockable, keywords, replace, sequenceMode,
                    Command::Logged(head.destination, blockable, keywords, replace, sequenceMode))
      .Send(head.destination);
}

void LoggedFreeTime::Replay(const BlockableHead& head) const {
  using Command = CZulBlockableFreeTimeCmdRep;
  const CZulBlockable blockable = head.Blockable();
  const CZulObject blocking(event.MakeOID());
  CZulCmdT<Command>(blockable, blocking, Command::Logged(head.destination, blockable, blocking)).Send(head.destination);
}

void LoggedRemoveAllTimeBlocks::Replay(const BlockableHead& head) const {
  using Command = CZulBlockableRemoveAllTimeBlocksCmdRep;
  const CZulBlockable blockable = head.Blockable();
  CZulCmdT<Command>(blockable, Command::Logged(head.destination, blockable)).Send(head.destination);
}

void QueuedBlockTime::Write(const BlockableHead& head, CZulODBCConnection& database) const {
  std::vector<NewTimeBlock> blocks = NewTimeBlocksOf(keywords);
  StoreTimeBlocks(database, TimeBlockRows::Of(head), blocks, replace);
}

// The event is named by its recorded key alone; no handle is made for it, unlike in the replay.
void QueuedFreeTime::Write(const BlockableHead& head, CZulODBCConnection& database) const {
  FreeStoredTimeBlocks(database, TimeBlockRows::Of(head), {event.lid, event.did});
}

void QueuedRemoveAllTimeBlocks::Write(const BlockableHead& head, CZulODBCConnection& database) const {
  RemoveStoredTimeBlocks(database, TimeBlockRows::Of(head));
}

}  // namespace zul
