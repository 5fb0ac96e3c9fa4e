#pragma once

#include <cstdint>
#include <vector>

#include <zul/objects/CZulBlockable.h>
#include <zul/types/CZulKeywordList.h>
#include <zul/values/CZulDateTime.h>

#include "database/Records.h"
#include "servers/CZulLogEntryRepT.h"
#include "servers/LogHead.h"

// The records of changes to a blockable's time blocks. A *logged* record (form 0) is written by the operation that
// sends the change, and replaying it sends the change to the blockable's server again; a *queued* one (form 1) is
// written where the change ends, with the same fields, and writing it stores the rows. docs/formats.md has their bytes.

class CZulODBCConnection;

namespace zul {

enum class BlockableOp : int32_t {
  BlockTime = 0,
  FreeTime = 1,
  RemoveAllTimeBlocks = 2,
};

struct BlockableHead : LogHead {
  BlockableOp op{};
  int32_t form = 0;
  /// Of a block time: 1 when its values are new and are numbered where they are queued. 0 for the other operations.
  int32_t sequenceMode = 0;
  LID lid = 0;
  /// The original DID, so that a deleted blockable's rows can still be named.
  DID did = 0;
  Scope scope = Scope::NoScope;

  void Fields(auto& wire) { wire(op, form, sequenceMode, lid, did, scope); }

  /// The head of a change to `blockable`, named by its original DID, for the server `destination`; 0 stands for the
  /// blockable's.
  static BlockableHead For(LID destination, const CZulBlockable& blockable, int32_t sequenceMode = 0);

  CZulBlockable Blockable() const;
};

/// Where a blockable's time blocks are stored: its record, by its original DID, and the column of its server's
/// "_Time_Block" type.
struct TimeBlockRows {
  StoredKey record{};
  StoredKey column{};

  /// Those of the blockable that the head names, without a look-up: "_Time_Block" has the same DID on every server.
  static TimeBlockRows Of(const BlockableHead& head);
};

/// One time block to store: the event by its original DID, the range, and the sequence that it asks for.
struct NewTimeBlock {
  StoredKey event{};
  CZulDateTime start = CZulDateTime::NoDate;
  CZulDateTime finish = CZulDateTime::NoDate;
  /// -1 for a value without a range, which only takes the event's blocks away.
  int32_t sequence = 0;

  bool HasRange() const { return sequence >= 0; }
};

/// The values, as the operation gives them and, queued, with the sequences that they were given there.
struct BlockTimeRecord {
  static constexpr BlockableOp kOp = BlockableOp::BlockTime;

  CZulKeywordList keywords;
  bool replace = false;

  void Fields(auto& wire) { wire(keywords, replace); }
};

/// The event by its original DID, so that the blocks of a deleted one can still be freed.
struct FreeTimeRecord {
  static constexpr BlockableOp kOp = BlockableOp::FreeTime;

  RecordedOID event{};

  void Fields(auto& wire) { wire(event); }
};

struct RemoveAllTimeBlocksRecord {
  static constexpr BlockableOp kOp = BlockableOp::RemoveAllTimeBlocks;

  void Fields(auto& /*wire*/) {}
};

struct LoggedBlockTime : BlockTimeRecord {
  void Replay(const BlockableHead& head) const;
};

struct LoggedFreeTime : FreeTimeRecord {
  void Replay(const BlockableHead& head) const;
};

struct LoggedRemoveAllTimeBlocks : RemoveAllTimeBlocksRecord {
  void Replay(const BlockableHead& head) const;
};

struct QueuedBlockTime : BlockTimeRecord {
  void Write(const BlockableHead& head, CZulODBCConnection& database) const;
};

struct QueuedFreeTime : FreeTimeRecord {
  void Write(const BlockableHead& head, CZulODBCConnection& database) const;
};

struct QueuedRemoveAllTimeBlocks : RemoveAllTimeBlocksRecord {
  void Write(const BlockableHead& head, CZulODBCConnection& database) const;
};

}  // namespace zul

class CZulBlockableLogEntryRep final
    : public CZulLogEntryRepT<CZulBlockableLogEntryRep, zul::BlockableHead, zul::LoggedBlockTime, zul::LoggedFreeTime,
                              zul::LoggedRemoveAllTimeBlocks, zul::QueuedBlockTime, zul::QueuedFreeTime,
                              zul::QueuedRemoveAllTimeBlocks> {
 public:
  static constexpr const char* kClassName = "CZulBlockableLogEntryRep";
  ~CZulBlockableLogEntryRep() override;
};

/// A record of a change to a blockable's time blocks. The commands that carry the changes make them
/// (commands/blockable/TimeBlockCommands.h).
class CZulBlockableLogEntry : public CZulLogEntry {
 public:
  CZulBlockableLogEntry() = default;
  explicit CZulBlockableLogEntry(const CZulLogEntry& entry);

 protected:
  bool CanHold(const CZulRep& rep) const override;
};
