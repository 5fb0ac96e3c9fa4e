/*
 * Adds, frees and removes the time blocks of a blockable, both as database rows and as the keyword
 * values that the cached object holds. Each of the three commands locks its blockable in
 * BeforeExecute, writes the rows in Execute or records the change for the server's command cache
 * in QueueRequest, and changes the held values in AfterExecute, where the lock ends too. On a
 * first hop that does not handle the command directly, AfterExecute repeats it locally so that the
 * copy here follows. The rows are found through TimeBlockRows, built from the blockable and the
 * time block type of its own server. StoreTimeBlocks reads the existing rows first, to keep
 * sequence numbers apart and to recognise blocks that are stored already.
 */
#include "commands/blockable/TimeBlockCommands.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <zul/foundation/CZulLock.h>
#include <zul/foundation/CZulODBCException.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/servers/CZulServer.h>
#include <zul/types/CZulKeyword.h>
#include <zul/types/Keywords.h>

#include "commands/object/SecurityCommands.h"
#include "database/CZulODBCConnection.h"
#include "database/statements/BlockableStatements.h"
#include "objects/CZulObjectRep.h"
#include "servers/ServerTables.h"

using namespace zul;

namespace {

// Packs both halves of an identifier into one hash key, the location in the upper 32 bits:
// location 2 with data ID 5 gives 2 * 4294967296 + 5 = 8589934597. The cast has to come before the
// shift, or the location would be shifted in its own narrower type.
uint64_t EventKey(LID lid, DID did) { return (static_cast<uint64_t>(lid) << 32) | did; }
uint64_t EventKey(StoredKey event) { return EventKey(event.lid, event.did); }
// Uses the original data ID, as NewTimeBlocksOf and OriginalIdentifierOf do, so that keys made
// from handles, rows and records of one event compare equal.
uint64_t EventKey(const CZulOID& event) { return EventKey(event.GetLocationID(), event.GetOriginalDataID()); }

/// Which sequences of one blockable's time blocks are taken. Finding a free one costs at most one walk through them.
class Sequences {
 public:
  // The numbers run from 0 to kMaxTimeBlockSequence with both ends included, hence the extra
  // element.
  Sequences() : m_Taken(kMaxTimeBlockSequence + 1, false) {}

  // Has no range check, unlike Take and Free, so the caller must pass 0 to kMaxTimeBlockSequence.
  // TakeFrom ensures this with its remainder.
  bool IsTaken(int32_t sequence) const { return m_Taken[static_cast<size_t>(sequence)]; }
  // A number outside the range, such as the -1 of a block without a range, is ignored here and in
  // Free, so it cannot index past the vector.
  void Take(int32_t sequence) {
    if (sequence >= 0 && sequence <= kMaxTimeBlockSequence) m_Taken[static_cast<size_t>(sequence)] = true;
  }
  void Free(int32_t sequence) {
    if (sequence >= 0 && sequence <= kMaxTimeBlockSequence) m_Taken[static_cast<size_t>(sequence)] = false;
  }

  /// `wanted` when it is free, else the next free one after it, counting on from 0 after the highest.
  int32_t TakeFrom(int32_t wanted) {
    const int32_t size = kMaxTimeBlockSequence + 1;
    // A wish outside the range starts the search at 0. Callers rely on this when they pass the
    // highest number plus one.
    const int32_t start = wanted >= 0 && wanted < size ? wanted : 0;
    for (int32_t step = 0; step < size; ++step) {
      // The remainder makes the walk wrap round: with 3 and 4 taken, a wish for 3 gives 5, and a
      // wish for the highest number, when that is taken, goes on at 0. The number found is marked
      // at once, so the next call cannot return it again.
      const int32_t sequence = (start + step) % size;
      if (!IsTaken(sequence)) {
        Take(sequence);
        return sequence;
      }
    }
    // Reached after a full circle without a free number. SQLSTATE 23000 is the class of integrity
    // constraint violations, so callers see the same kind of error as for a duplicate key.
    throw CZulODBCException(Error::ODBC, "23000", "Every sequence number of the blockable's time blocks is taken");
  }

 private:
  std::vector<bool> m_Taken;
};

/// The stored blocks of one blockable, by event.
class StoredBlocks {
 public:
  struct Block {
    CZulDateTime start;
    CZulDateTime finish;
    int32_t sequence;
  };

  // Reads the rows of the record once, so that the later lookups need no further queries. Rows of
  // another column are skipped, and their sequence numbers do not count as taken here.
  StoredBlocks(CZulODBCConnection& database, const TimeBlockRows& rows) {
    database.Borrow<CZulODBCBlockableFetchTimeBlocksStatement>().ForEachRow(
        rows.record, [&](const StoredTimeBlock& row) {
          if (row.column.lid != rows.column.lid || row.column.did != rows.column.did) return;
          m_ByEvent[EventKey(row.event)].push_back({row.start, row.finish, row.sequence});
          m_Sequences.Take(row.sequence);
        });
  }

  // Call this after the event's rows are deleted: it also gives back their sequence numbers, which
  // the blocks that replace them may then use. An event without blocks changes nothing.
  void Forget(StoredKey event) {
    const auto found = m_ByEvent.find(EventKey(event));
    if (found == m_ByEvent.end()) return;
    for (const Block& block : found->second) m_Sequences.Free(block.sequence);
    m_ByEvent.erase(found);
  }

  // Gives the sequence of a stored block with the same event, start and finish. The wanted
  // sequence plays no part in the comparison, so a block that asks for another number still counts
  // as stored.
  std::optional<int32_t> Find(const NewTimeBlock& wanted) const {
    const auto found = m_ByEvent.find(EventKey(wanted.event));
    if (found == m_ByEvent.end()) return std::nullopt;
    for (const Block& block : found->second) {
      if (block.start == wanted.start && block.finish == wanted.finish) return block.sequence;
    }
    return std::nullopt;
  }

  // Does not mark the sequence, because TakeFrom has done so by the time a block is added.
  void Add(const NewTimeBlock& block) {
    m_ByEvent[EventKey(block.event)].push_back({block.start, block.finish, block.sequence});
  }

  Sequences& GetSequences() { return m_Sequences; }

 private:
  std::unordered_map<uint64_t, std::vector<Block>> m_ByEvent;
  Sequences m_Sequences;
};

/// The blockable's values of `type` for which `goes` holds leave its list in one pass.
template <class Predicate>
void RemoveHeld(CZulObjectRep& data, const CZulType& type, Predicate goes) {
  // The values that stay are gathered in their old order and replace the list in one step, rather
  // than being erased one by one. Values of another type are kept without asking the predicate.
  CZulKeywordList kept;
  bool removed = false;
  for (const CZulKeyword& keyword : std::as_const(data.m_Keywords)) {
    if (keyword.GetType() == type && goes(CZulTimeBlockKeyword(keyword))) {
      removed = true;
    } else {
      kept.push_back(keyword);
    }
  }
  // Without a match the object's list is left untouched. The caller must hold write access to
  // `data` during the whole call.
  if (removed) data.m_Keywords.Rebind(kept);
}

/// Releases the blockable when AfterExecute returns, whichever way.
template <class Command>
class HeldRelease {
 public:
  explicit HeldRelease(Command& command) : m_Command(command) {}
  HeldRelease(const HeldRelease&) = delete;
  HeldRelease& operator=(const HeldRelease&) = delete;
  // Declared first in AfterExecute, this also runs on the early returns and when a later step
  // throws, so the write lock does not outlast the command.
  ~HeldRelease() { m_Command.Release(); }

 private:
  Command& m_Command;
};

/// The writer finds the rows from the record alone, so they must be there to be found.
void RequireRows(const CZulBlockable& blockable) { static_cast<void>(TimeBlockRowsOf(blockable)); }

}  // namespace

// A null handle gives an empty record. Otherwise the original data ID is kept, the same one by
// which TimeBlockRowsOf finds the rows.
RecordedOID zul::OriginalIdentifierOf(const CZulOID& oid) {
  if (oid.IsNull()) return {};
  return {oid.GetLocationID(), oid.GetOriginalDataID(), oid.GetScope()};
}

// The rows.

void zul::StoreTimeBlocks(CZulODBCConnection& database, const TimeBlockRows& rows, std::vector<NewTimeBlock>& blocks,
                          bool replace) {
  // An empty list needs no transaction and no fetch, even with `replace`: what is replaced is
  // named by the blocks themselves.
  if (blocks.empty()) return;
  // The deletes and inserts belong together, since between them an event has lost its old blocks
  // and not yet got its new ones. Commit is reached only once the last block is dealt with.
  Transaction transaction(database);
  StoredBlocks stored(database, rows);
  const auto insert = database.Borrow<CZulODBCBlockableBlockTimeStatement>();
  const auto free = database.Borrow<CZulODBCBlockableFreeTimeStatement>();
  // Replace takes away what an event held before the change, once, and not the blocks that the change adds for it.
  std::unordered_set<uint64_t> replaced;
  // The blocks are of the type of the record's server: on a copy they are the owner's values, which go with the copy.
  const int16_t local = rows.column.lid == CZulServer::GetLocalLID() ? 1 : 0;
  for (NewTimeBlock& block : blocks) {
    // The insert into the set succeeds only for the first block of an event. With two new blocks
    // for one event, the first deletes the old rows and the second leaves the row that the first
    // has just added.
    if (replace && replaced.insert(EventKey(block.event)).second) {
      free.Execute(rows.record, rows.column, block.event);
      stored.Forget(block.event);
    }
    // This comes after the replacement on purpose: with `replace`, a block without a range clears
    // its event and adds nothing.
    if (!block.HasRange()) continue;
    // A block that is stored already keeps its row, and the caller learns its actual sequence.
    // Repeating the same change therefore adds no second row.
    if (const std::optional<int32_t> there = stored.Find(block)) {
      block.sequence = *there;
      continue;
    }
    int32_t sequence = stored.GetSequences().TakeFrom(block.sequence);
    // A row that the fetch did not see holds the number: it is taken, and the next one is tried.
    while (!insert.TryInsert(rows.record, rows.column, static_cast<int16_t>(sequence), block.event, block.start,
                             block.finish, local)) {
      // The refused number is already marked, so the search moves past it. Each round marks one
      // more number, so the loop ends with an insert or with the exception from TakeFrom.
      sequence = stored.GetSequences().TakeFrom(sequence);
    }
    // The caller reads the number from here. The new block is also added to the stored ones, so
    // that an equal block later in the same list is found instead of inserted.
    block.sequence = sequence;
    stored.Add(block);
  }
  transaction.Commit();
}

void zul::FreeStoredTimeBlocks(CZulODBCConnection& database, const TimeBlockRows& rows, StoredKey event) {
  database.Borrow<CZulODBCBlockableFreeTimeStatement>().Execute(rows.record, rows.column, event);
}

void zul::RemoveStoredTimeBlocks(CZulODBCConnection& database, const TimeBlockRows& rows) {
  database.Borrow<CZulODBCBlockableRemoveAllTimeBlocksStatement>().Execute(rows.record, rows.column);
}

// The type belongs to the blockable's server, not to this one. For a server that is not local its
// tables are copied first, so that the identifier can be found here; a type that is still missing
// raises InvalidType.
CZulType zul::TimeBlockTypeOf(const CZulBlockable& blockable) {
  const LID lid = blockable.GetLocationID();
  if (!IsLocal(lid)) CopyTablesOf(CZulServer::FindServer(lid));
  CZulType type(CZulOID::FindOID(lid, CZulKeyword::GetKeywordDIDFromID(Predefined::Time_Block), false));
  if (type.IsNull()) throw CZulException(Error::InvalidType);
  return type;
}

// The first pair names the blockable and the second its time block type: a blockable 3/40 whose
// type is 3/7 gives {{3, 40}, {3, 7}}. The original data ID is used for the blockable, and a null
// one raises InvalidObject.
TimeBlockRows zul::TimeBlockRowsOf(const CZulBlockable& blockable) {
  if (blockable.IsNull()) throw CZulException(Error::InvalidObject);
  const CZulType type = TimeBlockTypeOf(blockable);
  return {{blockable.GetLocationID(), blockable.GetOriginalDataID()}, {type.GetLocationID(), type.GetDataID()}};
}

// Makes one block for each value in the same order, including those without a range.
// CZulBlockableBlockTimeCmdRep::Execute depends on this when it matches blocks to values by index.
std::vector<NewTimeBlock> zul::NewTimeBlocksOf(const CZulKeywordList& keywords) {
  std::vector<NewTimeBlock> blocks;
  blocks.reserve(static_cast<size_t>(keywords.size()));
  for (const CZulKeyword& keyword : keywords) {
    const CZulTimeBlockKeyword value(keyword);
    const CZulOID event = value.GetEvent();
    const CZulDateTimeRange range = value.GetTimeBlock();
    NewTimeBlock block;
    block.event = {event.GetLocationID(), event.GetOriginalDataID()};
    // Such a value still names its event, which matters for a replacement. Its start and finish
    // stay at their defaults and its sequence takes no number.
    if (range == CZulDateTimeRange::NoRange) {
      block.sequence = -1;
    } else {
      block.start = range.GetStart();
      block.finish = range.GetEnd();
      block.sequence = keyword.GetSequence();
    }
    blocks.push_back(block);
  }
  return blocks;
}

// What the three share.

CZulBlockableTimeBlockCmdRep::CZulBlockableTimeBlockCmdRep(const CZulBlockable& blockable, const CZulLogEntry& entry)
    : m_Blockable(OriginalIdentifierOf(blockable)), m_Entry(entry) {}

// For the constructors that are given no log entry. The login requirement stays; clearing m_Logged
// makes Log return without adding an entry.
void CZulBlockableTimeBlockCmdRep::WithoutLogging() {
  SetRequirements(/*login=*/true, /*logging=*/false);
  m_Logged = false;
}

CZulLogEntry CZulBlockableTimeBlockCmdRep::MakeLogEntry() const {
  // An entry supplied by the caller takes precedence over the one that the command would make from
  // its own fields.
  if (!m_Entry.IsNull()) return m_Entry;
  return Made(GetDestinationLID());
}

void CZulBlockableTimeBlockCmdRep::Log() {
  const LID destination = GetDestinationLID();
  // A change that is bound for this server itself is not entered; the entry goes to the log of the
  // destination.
  if (!m_Logged || destination == CZulServer::GetLocalLID()) return;
  CZulServer::FindServer(destination).AddEntry(Made(destination));
}

CZulBlockable CZulBlockableTimeBlockCmdRep::Blockable() const { return CZulBlockable(m_Blockable.MakeOID()); }

// Another server may change only the blockables that this one serves: our copies follow what their owners answer.
bool CZulBlockableTimeBlockCmdRep::BeforeExecute(bool /*firstHop*/, bool direct) {
  // Without direct handling nothing is changed here yet, so no lock is taken.
  if (!direct) return true;
  if (IsFromPeer() && !IsLocal(m_Blockable.lid)) throw CZulException(Error::InvalidObject);
  // Drops a lock that an earlier run of the same command may have left before a new one is taken.
  Release();
  // The handle is a member because the lock is made on it and outlasts this method.
  m_Held = Blockable();
  SetLock(new CZulWriteLock(m_Held));
  return true;
}

void CZulBlockableTimeBlockCmdRep::Release() {
  // The lock goes before the handle on which it was made.
  Unlock();
  m_Held = CZulBlockable();
}

// Makes the blockable's timestamp follow a change of its blocks, by a separate command sent to
// this server. A command that does not recurse leaves the stamp alone.
void CZulBlockableTimeBlockCmdRep::Stamp(bool firstHop) const {
  if (!Recurses()) return;
  const CZulBlockable blockable = Blockable();
  // A deleted blockable has no row to stamp, and its blocks are still taken away.
  if (blockable.IsDeleted()) return;
  // A copy keeps the stamp of what it holds, so that the next synchronisation brings what it may have missed.
  if (m_Blockable.lid != CZulServer::GetLocalLID()) return;
  if (StampsHere(firstHop, m_Blockable.lid, TimeBlockTypeOf(blockable).GetLocationID())) {
    CZulObjectSetTimestampCmd(blockable, CZulDateTime(), CZulDateTime::NoDate).SendLocal();
  }
}

// Block time.

CZulBlockableBlockTimeCmdRep::CZulBlockableBlockTimeCmdRep(const CZulBlockable& blockable,
                                                           const CZulKeywordList& timeBlocks, bool replace,
                                                           uint16_t assignSequence, const CZulLogEntry& entry)
    : CZulCmdRepT(blockable, entry), m_TimeBlocks(timeBlocks), m_Replace(replace), m_AssignSequence(assignSequence) {}

// Delegates with a null entry and then turns logging off. AfterExecute uses this form for the
// local copy, so that repeating the change there is not logged again.
CZulBlockableBlockTimeCmdRep::CZulBlockableBlockTimeCmdRep(const CZulBlockable& blockable,
                                                           const CZulKeywordList& timeBlocks, bool replace,
                                                           uint16_t assignSequence)
    : CZulBlockableBlockTimeCmdRep(blockable, timeBlocks, replace, assignSequence, CZulLogEntry()) {
  WithoutLogging();
}

CZulBlockableLogEntry CZulBlockableBlockTimeCmdRep::Made(LID destination) const {
  return Logged(destination, Blockable(), m_TimeBlocks, m_Replace, m_AssignSequence);
}

CZulBlockableLogEntry CZulBlockableBlockTimeCmdRep::Logged(LID destination, const CZulBlockable& blockable,
                                                           const CZulKeywordList& timeBlocks, bool replace,
                                                           uint16_t assignSequence) {
  return CZulBlockableLogEntry(CZulBlockableLogEntryRep::Logged(
      BlockableHead::For(destination, blockable, assignSequence), LoggedBlockTime{{timeBlocks, replace}}));
}

CZulBlockableLogEntry CZulBlockableBlockTimeCmdRep::Queued(LID destination, const CZulBlockable& blockable,
                                                           const CZulKeywordList& timeBlocks, bool replace,
                                                           uint16_t assignSequence) {
  const BlockableHead head = BlockableHead::For(destination, blockable, assignSequence);
  // Checked while the caller can still be told: a null blockable or a missing type raises here,
  // not later when the queued entry is written.
  RequireRows(blockable);
  return CZulBlockableLogEntry(CZulBlockableLogEntryRep::Queued(head, QueuedBlockTime{{timeBlocks, replace}}));
}

// New values go after the highest sequence that the blockable holds, one after another, and wrap round to the free
// numbers below once the highest is reached.
void CZulBlockableBlockTimeCmdRep::Number(const CZulKeywordList& held) {
  const CZulType type = TimeBlockTypeOf(Blockable());
  Sequences sequences;
  // Ends up one above the highest number held: with 0, 1 and 4 held, new values get 5 and 6, and
  // the gaps at 2 and 3 stay until the count wraps round. If the highest possible number is held,
  // `next` lies outside the range and TakeFrom starts at 0.
  int32_t next = 0;
  for (const CZulKeyword& keyword : held) {
    if (keyword.GetType() != type) continue;
    sequences.Take(keyword.GetSequence());
    next = std::max(next, keyword.GetSequence() + 1);
  }
  for (CZulKeyword& keyword : m_TimeBlocks) {
    // A value without a range becomes no row, so it uses up no number.
    if (CZulTimeBlockKeyword(keyword).GetTimeBlock() == CZulDateTimeRange::NoRange) continue;
    const int32_t sequence = sequences.TakeFrom(next);
    keyword.SetSequence(sequence);
    next = sequence + 1;
  }
}

// Only the blocks of a deleted blockable can still be taken away. The rows hold every value as one of the blockable's
// "_Time_Block" values, so the copy may hold no other.
bool CZulBlockableBlockTimeCmdRep::BeforeExecute(bool firstHop, bool direct) {
  // The base method comes first, as it refuses foreign blockables and takes the write lock under
  // which the checks below run.
  if (!CZulBlockableTimeBlockCmdRep::BeforeExecute(firstHop, direct)) return false;
  if (!direct) return true;
  const CZulBlockable blockable = Blockable();
  if (blockable.IsDeleted()) throw CZulException(Error::InvalidObject);
  const CZulType type = TimeBlockTypeOf(blockable);
  for (const CZulKeyword& keyword : m_TimeBlocks) {
    // One wrong value refuses the whole command before anything is stored or queued.
    if (keyword.IsNull() || keyword.GetType() != type) throw CZulException(Error::InvalidType);
  }
  return true;
}

bool CZulBlockableBlockTimeCmdRep::QueueRequest() {
  const CZulBlockable blockable = Blockable();
  // Numbers are given from the values held in memory, because earlier queued changes may not have
  // reached the table yet. This precedes the record, so that the queued change and the values
  // added in AfterExecute carry the same numbers. The temporary accessor lives until Number
  // returns.
  if (m_AssignSequence == 1) Number(CZulObjectOIDRepReadAccessor(blockable)->m_Keywords);
  CZulServer::FindServer(m_Blockable.lid)
      .CacheCommand(Queued(GetDestinationLID(), blockable, m_TimeBlocks, m_Replace, m_AssignSequence));
  return true;
}

void CZulBlockableBlockTimeCmdRep::Execute(CZulODBCConnection& database) {
  std::vector<NewTimeBlock> blocks = NewTimeBlocksOf(m_TimeBlocks);
  StoreTimeBlocks(database, TimeBlockRowsOf(Blockable()), blocks, m_Replace);
  size_t index = 0;
  for (CZulKeyword& keyword : m_TimeBlocks) {
    const NewTimeBlock& block = blocks[index++];
    // StoreTimeBlocks may have chosen another number: a value that asked for 3 while 3 was taken
    // may be stored as 4. Writing it back lets Apply add the value with the number of its row.
    if (block.HasRange()) keyword.SetSequence(block.sequence);
  }
}

bool CZulBlockableBlockTimeCmdRep::AfterExecute(bool done, bool firstHop, bool direct) {
  const HeldRelease release(*this);
  if (!done) return false;
  if (direct) {
    // Nothing was changed, so the blockable keeps its timestamp.
    if (m_TimeBlocks.empty()) return true;
    Apply(Blockable());
    Stamp(firstHop);
  } else if (firstHop) {
    // The 0 keeps the sequence numbers that the values carry already, as QueueRequest assigns new
    // ones only for 1.
    CZulBlockableBlockTimeCmd(Blockable(), m_TimeBlocks, m_Replace, uint16_t{0}).SendLocal();
  }
  return true;
}

// One pass over the held values, whatever the number of new ones: with Replace the events' blocks go, and a block of
// the same event and range as one that is held is not added twice.
void CZulBlockableBlockTimeCmdRep::Apply(const CZulBlockable& blockable) const {
  // Looked up before the write accessor is made, since the lookup may have to copy another
  // server's tables.
  const CZulType type = TimeBlockTypeOf(blockable);
  const CZulObjectOIDRepWriteAccessor data(blockable);
  std::unordered_map<uint64_t, std::vector<CZulDateTimeRange>> held;
  if (m_Replace) {
    std::unordered_map<uint64_t, bool> replaced;
    // Values without a range count too, so their events are cleared just as StoreTimeBlocks clears
    // the rows.
    for (const CZulKeyword& keyword : m_TimeBlocks) replaced[EventKey(CZulTimeBlockKeyword(keyword).GetEvent())] = true;
    RemoveHeld(*data, type,
               [&](const CZulTimeBlockKeyword& block) { return replaced.contains(EventKey(block.GetEvent())); });
  }
  // Gathered after the removal. Taken earlier, a range that Replace has just removed would still
  // look held, and its new value would be skipped.
  for (const CZulKeyword& keyword : std::as_const(data->m_Keywords)) {
    if (keyword.GetType() != type) continue;
    const CZulTimeBlockKeyword block(keyword);
    held[EventKey(block.GetEvent())].push_back(block.GetTimeBlock());
  }
  for (const CZulKeyword& keyword : m_TimeBlocks) {
    const CZulTimeBlockKeyword block(keyword);
    const CZulDateTimeRange range = block.GetTimeBlock();
    if (range == CZulDateTimeRange::NoRange) continue;
    std::vector<CZulDateTimeRange>& ranges = held[EventKey(block.GetEvent())];
    if (std::ranges::find(ranges, range) != ranges.end()) continue;
    // Recording the new range as well keeps a second equal value in the same command from being
    // added.
    ranges.push_back(range);
    data->m_Keywords.push_back(keyword);
  }
}

// Free time.

CZulBlockableFreeTimeCmdRep::CZulBlockableFreeTimeCmdRep(const CZulBlockable& blockable, const CZulObject& event,
                                                         const CZulLogEntry& entry)
    : CZulCmdRepT(blockable, entry), m_Event(OriginalIdentifierOf(event)) {}

CZulBlockableFreeTimeCmdRep::CZulBlockableFreeTimeCmdRep(const CZulBlockable& blockable, const CZulObject& event)
    : CZulBlockableFreeTimeCmdRep(blockable, event, CZulLogEntry()) {
  WithoutLogging();
}

CZulObject CZulBlockableFreeTimeCmdRep::Event() const { return CZulObject(m_Event.MakeOID()); }

CZulBlockableLogEntry CZulBlockableFreeTimeCmdRep::Made(LID destination) const {
  return Logged(destination, Blockable(), Event());
}

CZulBlockableLogEntry CZulBlockableFreeTimeCmdRep::Logged(LID destination, const CZulBlockable& blockable,
                                                          const CZulObject& event) {
  return CZulBlockableLogEntry(CZulBlockableLogEntryRep::Logged(BlockableHead::For(destination, blockable),
                                                                LoggedFreeTime{{OriginalIdentifierOf(event)}}));
}

CZulBlockableLogEntry CZulBlockableFreeTimeCmdRep::Queued(LID destination, const CZulBlockable& blockable,
                                                          const CZulObject& event) {
  const BlockableHead head = BlockableHead::For(destination, blockable);
  // Holds the event's identifier instead of a handle; Event builds a handle from such a record
  // when one is needed.
  const FreeTimeRecord record{OriginalIdentifierOf(event)};
  RequireRows(blockable);
  return CZulBlockableLogEntry(CZulBlockableLogEntryRep::Queued(head, QueuedFreeTime{record}));
}

bool CZulBlockableFreeTimeCmdRep::QueueRequest() {
  // The cache is that of the blockable's server, while the record is made for the command's
  // destination.
  CZulServer::FindServer(m_Blockable.lid).CacheCommand(Queued(GetDestinationLID(), Blockable(), Event()));
  return true;
}

void CZulBlockableFreeTimeCmdRep::Execute(CZulODBCConnection& database) {
  const CZulObject event = Event();
  FreeStoredTimeBlocks(database, TimeBlockRowsOf(Blockable()), {event.GetLocationID(), event.GetOriginalDataID()});
}

bool CZulBlockableFreeTimeCmdRep::AfterExecute(bool done, bool firstHop, bool direct) {
  const HeldRelease release(*this);
  if (!done) return false;
  if (direct) {
    // Stamped before the system user scope opens, so that the scope covers the removal but not the
    // stamp command.
    Stamp(firstHop);
    const CZulBlockable blockable = Blockable();
    const CZulSystemUserScope systemUser;
    const CZulType type = TimeBlockTypeOf(blockable);
    const uint64_t event = EventKey(m_Event.lid, m_Event.did);
    // The temporary accessor lives to the end of this statement and so holds write access for the
    // whole pass. Events are compared by location and original data ID, the values that the
    // command's record carries.
    RemoveHeld(*CZulObjectOIDRepWriteAccessor(blockable), type,
               [&](const CZulTimeBlockKeyword& block) { return EventKey(block.GetEvent()) == event; });
  } else if (firstHop) {
    CZulBlockableFreeTimeCmd(Blockable(), Event()).SendLocal();
  }
  return true;
}

// Remove all time blocks.

CZulBlockableRemoveAllTimeBlocksCmdRep::CZulBlockableRemoveAllTimeBlocksCmdRep(const CZulBlockable& blockable,
                                                                               const CZulLogEntry& entry)
    : CZulCmdRepT(blockable, entry) {}

CZulBlockableRemoveAllTimeBlocksCmdRep::CZulBlockableRemoveAllTimeBlocksCmdRep(const CZulBlockable& blockable)
    : CZulBlockableRemoveAllTimeBlocksCmdRep(blockable, CZulLogEntry()) {
  WithoutLogging();
}

CZulBlockableLogEntry CZulBlockableRemoveAllTimeBlocksCmdRep::Made(LID destination) const {
  return Logged(destination, Blockable());
}

CZulBlockableLogEntry CZulBlockableRemoveAllTimeBlocksCmdRep::Logged(LID destination, const CZulBlockable& blockable) {
  return CZulBlockableLogEntry(
      CZulBlockableLogEntryRep::Logged(BlockableHead::For(destination, blockable), LoggedRemoveAllTimeBlocks{}));
}

CZulBlockableLogEntry CZulBlockableRemoveAllTimeBlocksCmdRep::Queued(LID destination, const CZulBlockable& blockable) {
  const BlockableHead head = BlockableHead::For(destination, blockable);
  // Fails early for the same reason as in the other two commands: the writer has only the record
  // to go by.
  RequireRows(blockable);
  return CZulBlockableLogEntry(CZulBlockableLogEntryRep::Queued(head, QueuedRemoveAllTimeBlocks{}));
}

bool CZulBlockableRemoveAllTimeBlocksCmdRep::QueueRequest() {
  CZulServer::FindServer(m_Blockable.lid).CacheCommand(Queued(GetDestinationLID(), Blockable()));
  return true;
}

void CZulBlockableRemoveAllTimeBlocksCmdRep::Execute(CZulODBCConnection& database) {
  // Names no event, so the rows of this blockable's time block column go whichever event they
  // belong to.
  RemoveStoredTimeBlocks(database, TimeBlockRowsOf(Blockable()));
}

bool CZulBlockableRemoveAllTimeBlocksCmdRep::AfterExecute(bool done, bool firstHop, bool direct) {
  const HeldRelease release(*this);
  if (!done) return false;
  if (direct) {
    const CZulBlockable blockable = Blockable();
    const CZulType type = TimeBlockTypeOf(blockable);
    // The predicate accepts any block, but RemoveHeld still compares the type, so the blockable's
    // other keywords stay.
    RemoveHeld(*CZulObjectOIDRepWriteAccessor(blockable), type, [](const CZulTimeBlockKeyword&) { return true; });
    Stamp(firstHop);
  } else if (firstHop) {
    // The copy here drops its blocks through the constructor without an entry, so this second
    // command is not logged.
    CZulBlockableRemoveAllTimeBlocksCmd(Blockable()).SendLocal();
  }
  return true;
}
