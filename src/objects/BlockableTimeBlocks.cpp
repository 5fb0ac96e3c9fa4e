#include <set>
#include <tuple>
#include <vector>

#include <zul/calendar/CZulEvent.h>
#include <zul/calendar/CZulEventList.h>
#include <zul/foundation/CZulDualMutexLock.h>
#include <zul/foundation/CZulException.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulBlockable.h>
#include <zul/servers/CZulServer.h>
#include <zul/types/CZulKeywordList.h>
#include <zul/types/Keywords.h>
#include <zul/values/CZulDateTimeRange.h>

#include "commands/blockable/TimeBlockCommands.h"
#include "objects/BlockableLogEntries.h"
#include "objects/CZulBlockableOIDRep.h"
#include "types/KeywordKinds.h"

using namespace zul;

namespace {

/// The values of a block time that the blockable operations send: new ones, numbered where they are queued.
constexpr uint16_t kNewValues = 1;

/// One stored time block, read apart once.
struct Block {
  CZulTimeBlockKeyword value;
  CZulOID event;
  /// NoRange when the block takes up no time: without an event, without a range, or of no length.
  CZulDateTimeRange blocking;
};

CZulDateTimeRange BlockingRange(const CZulOID& event, const CZulDateTimeRange& range) {
  if (event.IsNull() || range.IsNull() || range.GetStart() == range.GetEnd()) return CZulDateTimeRange::NoRange;
  return range;
}

void CheckServer(const CZulBlockable& blockable) {
  if (blockable.GetServer().IsNull()) throw CZulException(Error::InvalidServer);
}

CZulType TimeBlockType(const CZulBlockable& blockable) {
  return TypeOfPredefined(blockable.GetServer(), Predefined::Time_Block);
}

/// Every time block of the blockable, in stored order, in one pass over its values.
std::vector<Block> ReadBlocks(const CZulBlockable& blockable) {
  const CZulTimeBlockKeyword probe(TimeBlockType(blockable), CZulObject::NoObject, CZulDateTimeRange::NoRange);
  std::vector<Block> blocks;
  for (const CZulKeyword& value : blockable.GetKeywords(probe)) {
    const CZulTimeBlockKeyword block(value);
    const CZulOID event = block.GetEvent();
    blocks.push_back({block, event, BlockingRange(event, block.GetTimeBlock())});
  }
  return blocks;
}

/// Identifiers of one event, also when one of them is a temporary copy of it or it has been deleted since.
bool SameEvent(const CZulOID& a, const CZulOID& b) {
  if (a.IsNull() || b.IsNull()) return a.IsNull() && b.IsNull();
  return a == b || (a.GetOriginalDataID() != 0 && a.GetKey() == b.GetKey());
}

/// The time block of `event` for its present time.
CZulTimeBlockKeyword BlockOf(const CZulType& type, const CZulEvent& event) {
  return {type, event, event.GetDateTime()};
}

/// The event and range of a block, for finding a block that is there already.
using BlockIdentity = std::tuple<OIDKey, CivilTime, CivilTime>;

BlockIdentity IdentityOf(const CZulOID& event, const CZulDateTimeRange& range) {
  return {event.GetKey(), range.GetStart().Value(), range.GetEnd().Value()};
}

/// Whether the thing is known by its key: a temporary one without a stored original is not.
bool HasKey(const CZulOID& oid) { return oid.GetOriginalDataID() != 0; }

/// Whether a block can name the event: it is stored, or a temporary copy of a stored one. A new temporary event has no
/// identifier yet, and a block of it would take up time that nothing could free.
bool CanBlock(const CZulEvent& event) { return !event.IsNull() && event.IsValid() && HasKey(event); }

/// Blocks are stored on the blockable's server: one that is not stored yet would be refused there, after its events
/// had been told that it joined them.
void CheckStored(const CZulBlockable& blockable) {
  if (!HasKey(blockable)) throw CZulException(Error::InvalidObject);
}

/// A blockable that blocks the event's time is an invitee or one of its uninvited blockables; an invitee's No
/// becomes a Maybe.
void JoinEvent(const CZulBlockable& blockable, const CZulEvent& event) {
  if (!event.GetInvitees().contains(blockable)) {
    event.AddUninvitedBlockable(blockable);
  } else if (event.GetAttending(blockable) == CZulYesNo::No) {
    event.SetAttending(blockable, CZulYesNo::Maybe);
  }
}

void LeaveEvent(const CZulBlockable& blockable, const CZulEvent& event) {
  if (!event.GetInvitees().contains(blockable)) {
    event.RemoveUninvitedBlockable(blockable);
  } else {
    event.SetAttending(blockable, CZulYesNo::No);
  }
}

void SendBlockTime(const CZulBlockable& blockable, const CZulKeywordList& values) {
  const LID lid = blockable.GetLocationID();
  const CZulBlockableLogEntry entry =
      CZulBlockableBlockTimeCmdRep::Logged(lid, blockable, values, /*replace=*/true, kNewValues);
  CZulBlockableBlockTimeCmd(blockable, values, /*replace=*/true, kNewValues, entry).Send(lid);
}

void SendFreeTime(const CZulBlockable& blockable, const CZulEvent& event) {
  const LID lid = blockable.GetLocationID();
  const CZulBlockableLogEntry entry = CZulBlockableFreeTimeCmdRep::Logged(lid, blockable, event);
  CZulBlockableFreeTimeCmd(blockable, event, entry).Send(lid);
}

void SendRemoveAllTimeBlocks(const CZulBlockable& blockable) {
  const LID lid = blockable.GetLocationID();
  const CZulBlockableLogEntry entry = CZulBlockableRemoveAllTimeBlocksCmdRep::Logged(lid, blockable);
  CZulBlockableRemoveAllTimeBlocksCmd(blockable, entry).Send(lid);
}

/// The stored event for a temporary copy of one; the event itself otherwise. NoObject when there is none.
CZulEvent StoredEvent(const CZulEvent& event) {
  if (!event.IsTemporary()) return event;
  return CZulEvent(CZulObject::FindObject(event.GetLocationID(), event.GetDataID(), /*mustExist=*/false));
}

/// The readable events of the blocks that take up time and overlap `range`, or all of them without one, leaving out
/// `except`; one for each block. An event that cannot be read is left out.
CZulEventList BlockEvents(const CZulBlockable& blockable, const CZulDateTimeRange* range, const CZulEvent& except) {
  CheckServer(blockable);
  const CZulEvent left = except.IsNull() ? except : StoredEvent(except);
  CZulEventList events;
  for (const Block& block : ReadBlocks(blockable)) {
    if (block.blocking.IsNull() || (range && !block.blocking.Overlaps(*range))) continue;
    try {
      const CZulEvent event = StoredEvent(CZulEvent(block.event));
      if (event.IsNull() || !event.CanRead()) continue;
      if (!left.IsNull() && SameEvent(event, left)) continue;
      events.push_back(event);
    } catch (const CZulException&) {
      continue;
    }
  }
  return events;
}

/// The blocks that overlap `range`, whole, leaving out those of `except`; with `blocked` false the free pieces of
/// `range`.
CZulList<CZulDateTimeRange> BlockRanges(const CZulBlockable& blockable, const CZulDateTimeRange& range,
                                        const CZulEvent& except, bool blocked) {
  CheckServer(blockable);
  CZulList<CZulDateTimeRange> ranges;
  for (const Block& block : ReadBlocks(blockable)) {
    if (block.blocking.IsNull() || !block.blocking.Overlaps(range)) continue;
    if (!except.IsNull() && SameEvent(block.event, except)) continue;
    ranges.push_back(block.blocking);
  }
  return blocked ? ranges : CZulBlockable::InvertBlockedList(ranges, range);
}

/// Reads the values of the blockable's "_Invitation_Object" type, passing on each that names something.
template <class Visit>
void ForEachInvitation(const CZulBlockable& blockable, Visit visit) {
  CheckServer(blockable);
  const CZulOIDKeyword probe(Predefined::Invitation_Object, CZulOID::NoOID, blockable.GetServer());
  for (const CZulKeyword& value : blockable.GetKeywords(probe)) {
    try {
      const CZulOID invitation = CZulOIDKeyword(value).GetValue();
      if (!invitation.IsNull()) visit(invitation);
    } catch (const CZulException&) {
      continue;
    }
  }
}

}  // namespace

void CZulBlockableOIDRep::BlockTime(const CZulEvent& event) {
  if (!CanBlock(event)) throw CZulException(Error::InvalidObject);
  const CZulBlockable blockable = Blockable();
  CheckServer(blockable);
  CheckStored(blockable);
  const CZulSystemUserScope systemUser;
  const CZulTimeBlockKeyword value = BlockOf(TimeBlockType(blockable), event);
  const CZulDateTimeRange range = BlockingRange(event, value.GetTimeBlock());
  if (range.IsNull()) return;
  for (const Block& block : ReadBlocks(blockable)) {
    if (SameEvent(block.event, event) && block.value.GetTimeBlock() == range) return;
  }
  JoinEvent(blockable, event);
  SendBlockTime(blockable, {value});
}

void CZulBlockableOIDRep::BlockTime(const CZulEventList& events) {
  const CZulBlockable blockable = Blockable();
  CheckServer(blockable);
  CheckStored(blockable);
  const CZulSystemUserScope systemUser;
  const CZulType type = TimeBlockType(blockable);
  // Read once: each event then costs a look-up, whatever the number of blocks.
  std::set<BlockIdentity> present;
  for (const Block& block : ReadBlocks(blockable)) {
    const CZulDateTimeRange range = block.value.GetTimeBlock();
    if (HasKey(block.event) && !range.IsNull()) present.insert(IdentityOf(block.event, range));
  }
  CZulKeywordList values;
  for (const CZulEvent& event : events) {
    if (!CanBlock(event)) continue;
    const CZulTimeBlockKeyword value = BlockOf(type, event);
    const CZulDateTimeRange range = BlockingRange(event, value.GetTimeBlock());
    if (range.IsNull() || !present.insert(IdentityOf(event, range)).second) continue;
    values.push_back(value);
    JoinEvent(blockable, event);
  }
  SendBlockTime(blockable, values);
}

void CZulBlockableOIDRep::FreeTime(const CZulEvent& event) {
  if (event.IsNull()) throw CZulException(Error::InvalidObject);
  const CZulBlockable blockable = Blockable();
  CheckServer(blockable);
  // Whoever unbooks may not be able to read the blockable's blocks; the time is freed all the same.
  const CZulSystemUserScope systemUser;
  if (!IsBlocking(event)) return;
  if (!event.IsDeleted()) LeaveEvent(blockable, event);
  SendFreeTime(blockable, event);
}

bool CZulBlockableOIDRep::IsBlocking(const CZulEvent& event) {
  if (event.IsNull()) return false;
  const CZulBlockable blockable = Blockable();
  CheckServer(blockable);
  for (const Block& block : ReadBlocks(blockable)) {
    if (!block.blocking.IsNull() && SameEvent(block.event, event)) return true;
  }
  return false;
}

void CZulBlockableOIDRep::TransferTimeBlocks(const CZulBlockable& source) {
  if (source.IsNull() || !source.IsValid()) throw CZulException(Error::InvalidObject);
  const CZulBlockable destination = Blockable();
  if (source == destination) return;
  const CZulDualWriteLock lock(destination, source);

  const std::vector<Block> blocks = ReadBlocks(source);
  if (blocks.empty()) return;
  CZulKeywordList originals;
  CZulKeywordList copies;
  const CZulType type = TimeBlockType(destination);
  for (const Block& block : blocks) {
    originals.push_back(block.value);
    if (!block.blocking.IsNull()) copies.push_back(CZulTimeBlockKeyword(type, block.event, block.blocking));
  }
  SendRemoveAllTimeBlocks(source);
  if (copies.empty()) return;
  try {
    SendBlockTime(destination, copies);
  } catch (const CZulException&) {
    SendBlockTime(source, originals);
    throw;
  }
}

CZulObjectListT<CZulObject> CZulBlockableOIDRep::GetInvitations() {
  CZulObjectListT<CZulObject> invitations;
  ForEachInvitation(Blockable(), [&](const CZulOID& invitation) { invitations.push_back(CZulObject(invitation)); });
  return invitations;
}

CZulList<uint32_t> CZulBlockableOIDRep::GetInvitationDIDs() {
  CZulList<uint32_t> dids;
  ForEachInvitation(Blockable(), [&](const CZulOID& invitation) { dids.push_back(invitation.GetDataID()); });
  return dids;
}

CZulList<CZulDateTimeRange> CZulBlockableOIDRep::GetTimeBlocks(const CZulDateTimeRange& range, bool blocked) {
  return BlockRanges(Blockable(), range, CZulEvent(), blocked);
}

CZulList<CZulDateTimeRange> CZulBlockableOIDRep::GetTimeBlocksExceptEvent(const CZulDateTimeRange& range,
                                                                          const CZulEvent& event, bool blocked) {
  return BlockRanges(Blockable(), range, event.IsNull() ? event : StoredEvent(event), blocked);
}

CZulEventList CZulBlockableOIDRep::GetTimeBlockEvents(const CZulDateTimeRange& range) {
  return BlockEvents(Blockable(), &range, CZulEvent());
}

CZulEventList CZulBlockableOIDRep::GetTimeBlockEvents() { return BlockEvents(Blockable(), nullptr, CZulEvent()); }

CZulEventList CZulBlockableOIDRep::GetTimeBlockEventsExceptEvent(const CZulDateTimeRange& range,
                                                                 const CZulEvent& event) {
  return BlockEvents(Blockable(), &range, event);
}

CZulEventList CZulBlockableOIDRep::GetTimeBlockEventsExceptEvent(const CZulEvent& event) {
  return BlockEvents(Blockable(), nullptr, event);
}

bool CZulBlockableOIDRep::IsFreeTime(const CZulDateTimeRange& range) {
  return GetTimeBlocks(range, /*blocked=*/true).empty() &&
         GetWorkdayBlockedRangesForRange(range, /*blocked=*/true).empty();
}

int CZulBlockableOIDRep::GetBlockingEventCount(const CZulDateTimeRange& range) {
  return GetTimeBlockEvents(range).size();
}
