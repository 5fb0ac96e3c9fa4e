#pragma once

#include <cstdint>
#include <vector>

#include <zul/objects/CZulBlockable.h>
#include <zul/types/CZulKeywordList.h>
#include <zul/types/CZulType.h>
#include <zul/values/CZulDateTimeRange.h>

#include "commands/CZulCmdRepT.h"
#include "objects/BlockableLogEntries.h"
#include "servers/LogHead.h"

class CZulODBCConnection;

namespace zul {

/// The traits of a change of a blockable's time blocks, which its server takes from any peer. Booking checks no
/// rights: the blockable's operations send these as the system user.
constexpr CommandTraits TimeBlockTraits(const char* name) {
  return {.name = name, .login = true, .logged = true, .fromPeers = true, .rebuiltLogged = false};
}

/// The highest sequence that a time block can have: the stored column is a signed 16-bit number.
inline constexpr int32_t kMaxTimeBlockSequence = INT16_MAX;

// The database side of the three commands, on plain values, for the commands and for the queue's writer. Each runs in
// one transaction, and each may run twice to the same end.

/// For each block in order: with `replace` the blocks that the event had before go first; then a block with a range is
/// stored, unless the same event and range is stored already. A block whose sequence is taken gets the next free one
/// after it, which is written back into `blocks`. Raises CZulODBCException when all sequences are taken.
void StoreTimeBlocks(CZulODBCConnection& database, const TimeBlockRows& rows, std::vector<NewTimeBlock>& blocks,
                     bool replace);
void FreeStoredTimeBlocks(CZulODBCConnection& database, const TimeBlockRows& rows, StoredKey event);
void RemoveStoredTimeBlocks(CZulODBCConnection& database, const TimeBlockRows& rows);

/// The rows of a blockable's time blocks; raises InvalidObject for an unknown blockable and InvalidType when its
/// server has no "_Time_Block" type here.
TimeBlockRows TimeBlockRowsOf(const CZulBlockable& blockable);
CZulType TimeBlockTypeOf(const CZulBlockable& blockable);
/// By the original DID, so that a deleted blockable or event keeps its rows addressable, in commands and records.
RecordedOID OriginalIdentifierOf(const CZulOID& oid);
/// The values as the queue and the rows name them: events by their original DIDs.
std::vector<NewTimeBlock> NewTimeBlocksOf(const CZulKeywordList& keywords);

}  // namespace zul

/// What the three commands share: the blockable, the record of the operation that sent it, and the way back to the
/// first server. Each is queued where it ends; there its copy of the blockable follows at once, under the blockable's
/// write lock, and on the first server of a change that its owner made the local copy is refreshed by the same
/// command, even in a replay. A change for a server that is off line is logged as the change that was made.
///
/// Each command makes its own records with `Logged` and `Queued`, for the server `destination`; 0 stands for the
/// blockable's. Both hold the values as they are given; a queued one is made only for a blockable that this process
/// knows (else InvalidObject) and whose server's "_Time_Block" type it knows (else InvalidType). Either may run twice
/// after a crash, to the same end: a block time leaves one block for each event and range.
class CZulBlockableTimeBlockCmdRep : public CZulCmdRep {
 public:
  CZulBlockableTimeBlockCmdRep() = default;
  CZulBlockableTimeBlockCmdRep(const CZulBlockable& blockable, const CZulLogEntry& entry);

  /// By its original DID.
  const zul::RecordedOID& GetBlockable() const { return m_Blockable; }

  /// Where the change ends, the blockable stays write-locked from here until its copy has changed, so that the
  /// numbers given in the queue and the list that follows them belong together.
  bool BeforeExecute(bool firstHop, bool direct) override;
  CZulLogEntry MakeLogEntry() const final;
  void Log() final;
  /// Lets the blockable go, also when the change ends early or fails.
  void Release();

 protected:
  /// For a replayed change: nothing is logged.
  void WithoutLogging();

  CZulBlockable Blockable() const;
  /// Marks the blockable as modified where its data is held, as the local server's change or as ours; a deleted one is
  /// left alone.
  void Stamp(bool firstHop) const;
  /// The change as it was made, as a logged record for `destination`.
  virtual CZulBlockableLogEntry Made(zul::LID destination) const = 0;

  zul::RecordedOID m_Blockable{};
  CZulLogEntry m_Entry;
  bool m_Logged = true;

 private:
  CZulBlockable m_Held;
};

/// Adds time blocks, each a CZulTimeBlockKeyword of an event. With Replace each first takes the place of the event's
/// blocks; a value without a range then only frees the event's time. With AssignSequence 1 the values are numbered
/// where they are queued, after those that the blockable has. The reply carries the values with their sequences.
class CZulBlockableBlockTimeCmdRep final
    : public CZulCmdRepT<CZulBlockableBlockTimeCmdRep, CZulBlockableTimeBlockCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits = zul::TimeBlockTraits("CZulBlockableBlockTimeCmdRep");

  CZulBlockableBlockTimeCmdRep() = default;
  CZulBlockableBlockTimeCmdRep(const CZulBlockable& blockable, const CZulKeywordList& timeBlocks, bool replace,
                               uint16_t assignSequence, const CZulLogEntry& entry);
  /// For a replayed change.
  CZulBlockableBlockTimeCmdRep(const CZulBlockable& blockable, const CZulKeywordList& timeBlocks, bool replace,
                               uint16_t assignSequence);

  const CZulKeywordList& GetTimeBlocks() const { return m_TimeBlocks; }
  bool Replaces() const { return m_Replace; }
  uint16_t GetAssignSequence() const { return m_AssignSequence; }

  void Request(auto& wire) { wire(m_Blockable, m_TimeBlocks, m_Replace, m_AssignSequence); }
  void Reply(auto& wire) { wire(m_TimeBlocks); }

  /// Raises InvalidObject for a deleted blockable and InvalidType for a value that is not one of the blockable's
  /// "_Time_Block" values, before anything is queued.
  bool BeforeExecute(bool firstHop, bool direct) override;
  bool QueueRequest() override;
  void Execute(CZulODBCConnection& database) override;
  bool AfterExecute(bool done, bool firstHop, bool direct) override;

  /// With `replace` each value first takes away the blockable's blocks of its event.
  static CZulBlockableLogEntry Logged(zul::LID destination, const CZulBlockable& blockable,
                                      const CZulKeywordList& timeBlocks, bool replace, uint16_t assignSequence);
  static CZulBlockableLogEntry Queued(zul::LID destination, const CZulBlockable& blockable,
                                      const CZulKeywordList& timeBlocks, bool replace, uint16_t assignSequence);

 private:
  CZulBlockableLogEntry Made(zul::LID destination) const override;
  void Number(const CZulKeywordList& held);
  void Apply(const CZulBlockable& blockable) const;

  CZulKeywordList m_TimeBlocks;
  /// Kept with the command, and never sent.
  CZulList<CZulDateTimeRange> m_Ranges;
  bool m_Replace = false;
  uint16_t m_AssignSequence = 0;
};
using CZulBlockableBlockTimeCmd = CZulCmdT<CZulBlockableBlockTimeCmdRep>;

/// Takes away every time block of one event.
class CZulBlockableFreeTimeCmdRep final
    : public CZulCmdRepT<CZulBlockableFreeTimeCmdRep, CZulBlockableTimeBlockCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits = zul::TimeBlockTraits("CZulBlockableFreeTimeCmdRep");

  CZulBlockableFreeTimeCmdRep() = default;
  CZulBlockableFreeTimeCmdRep(const CZulBlockable& blockable, const CZulObject& event, const CZulLogEntry& entry);
  /// For a replayed change.
  CZulBlockableFreeTimeCmdRep(const CZulBlockable& blockable, const CZulObject& event);

  /// By its original DID.
  const zul::RecordedOID& GetEvent() const { return m_Event; }

  void Request(auto& wire) { wire(m_Blockable, m_Event); }

  bool QueueRequest() override;
  void Execute(CZulODBCConnection& database) override;
  bool AfterExecute(bool done, bool firstHop, bool direct) override;

  static CZulBlockableLogEntry Logged(zul::LID destination, const CZulBlockable& blockable, const CZulObject& event);
  static CZulBlockableLogEntry Queued(zul::LID destination, const CZulBlockable& blockable, const CZulObject& event);

 private:
  CZulBlockableLogEntry Made(zul::LID destination) const override;
  CZulObject Event() const;

  zul::RecordedOID m_Event{};
};
using CZulBlockableFreeTimeCmd = CZulCmdT<CZulBlockableFreeTimeCmdRep>;

/// Takes away every time block of the blockable.
class CZulBlockableRemoveAllTimeBlocksCmdRep final
    : public CZulCmdRepT<CZulBlockableRemoveAllTimeBlocksCmdRep, CZulBlockableTimeBlockCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits = zul::TimeBlockTraits("CZulBlockableRemoveAllTimeBlocksCmdRep");

  CZulBlockableRemoveAllTimeBlocksCmdRep() = default;
  CZulBlockableRemoveAllTimeBlocksCmdRep(const CZulBlockable& blockable, const CZulLogEntry& entry);
  /// For a replayed change.
  explicit CZulBlockableRemoveAllTimeBlocksCmdRep(const CZulBlockable& blockable);

  void Request(auto& wire) { wire(m_Blockable); }

  bool QueueRequest() override;
  void Execute(CZulODBCConnection& database) override;
  bool AfterExecute(bool done, bool firstHop, bool direct) override;

  static CZulBlockableLogEntry Logged(zul::LID destination, const CZulBlockable& blockable);
  static CZulBlockableLogEntry Queued(zul::LID destination, const CZulBlockable& blockable);

 private:
  CZulBlockableLogEntry Made(zul::LID destination) const override;
};
using CZulBlockableRemoveAllTimeBlocksCmd = CZulCmdT<CZulBlockableRemoveAllTimeBlocksCmdRep>;
