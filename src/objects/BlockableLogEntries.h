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
// written from identifiers where the change ends, and writing it stores the rows. docs/formats.md has their bytes.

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
  DID did = 0;
  Scope scope = Scope::NoScope;

  void Fields(auto& wire) { wire(op, form, sequenceMode, lid, did, scope); }

  CZulBlockable Blockable() const;
};

/// Where a blockable's time blocks are stored: its record, by its original DID, and the column of its server's
/// "_Time_Block" type.
struct TimeBlockRows {
  StoredKey record{};
  StoredKey column{};

  void Fields(auto& wire) { wire(record, column); }
};

/// One time block to store: the event by its original DID, the range, and the sequence that it asks for.
struct NewTimeBlock {
  StoredKey event{};
  CZulDateTime start = CZulDateTime::NoDate;
  CZulDateTime finish = CZulDateTime::NoDate;
  /// -1 for a value without a range, which only takes the event's blocks away.
  int32_t sequence = 0;

  bool HasRange() const { return sequence >= 0; }
  void Fields(auto& wire) { wire(event, start, finish, sequence); }
};

/// A count, then the blocks.
struct NewTimeBlocks {
  std::vector<NewTimeBlock> blocks;

  void Fields(auto& wire) {
    int32_t count = static_cast<int32_t>(blocks.size());
    wire(count);
    if constexpr (std::remove_cvref_t<decltype(wire)>::kReading) {
      // Each block takes 24 bytes at least, which bounds what a damaged count can ask for.
      if (count < 0 || count > kMaxBlocks) throw CZulException(Error::StreamRead);
      blocks.resize(static_cast<size_t>(count));
    }
    for (NewTimeBlock& block : blocks) wire(block);
  }

  static constexpr int32_t kMaxBlocks = 1 << 20;
};

struct LoggedBlockTime {
  static constexpr BlockableOp kOp = BlockableOp::BlockTime;

  CZulKeywordList keywords;
  bool replace = false;

  void Fields(auto& wire) { wire(keywords, replace); }
  void Replay(const BlockableHead& head) const;
};

struct LoggedFreeTime {
  static constexpr BlockableOp kOp = BlockableOp::FreeTime;

  RecordedOID event{};

  void Fields(auto& wire) { wire(event); }
  void Replay(const BlockableHead& head) const;
};

struct LoggedRemoveAllTimeBlocks {
  static constexpr BlockableOp kOp = BlockableOp::RemoveAllTimeBlocks;

  void Fields(auto& /*wire*/) {}
  void Replay(const BlockableHead& head) const;
};

struct QueuedBlockTime {
  static constexpr BlockableOp kOp = BlockableOp::BlockTime;

  TimeBlockRows rows{};
  NewTimeBlocks blocks{};
  bool replace = false;

  void Fields(auto& wire) { wire(rows, blocks, replace); }
  void Write(const BlockableHead& head, CZulODBCConnection& database) const;
};

struct QueuedFreeTime {
  static constexpr BlockableOp kOp = BlockableOp::FreeTime;

  TimeBlockRows rows{};
  StoredKey event{};

  void Fields(auto& wire) { wire(rows, event); }
  void Write(const BlockableHead& head, CZulODBCConnection& database) const;
};

struct QueuedRemoveAllTimeBlocks {
  static constexpr BlockableOp kOp = BlockableOp::RemoveAllTimeBlocks;

  TimeBlockRows rows{};

  void Fields(auto& wire) { wire(rows); }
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

/// The records of changes to a blockable's time blocks, made by the commands that carry them and by the blockable's
/// operations. `destination` is the server that the change is for; 0 stands for the blockable's. `form` 0 makes a
/// logged record from the values as they are; form 1 a queued one, which looks up the blockable, its "_Time_Block"
/// type and the events, and raises InvalidObject for a blockable that this process does not know.
///
/// Either form may run twice after a crash, to the same end: a block time leaves one block for each event and range.
class CZulBlockableLogEntry : public CZulLogEntry {
 public:
  enum Form : int32_t { Logged = 0, Queued = 1 };

  CZulBlockableLogEntry() = default;
  explicit CZulBlockableLogEntry(const CZulLogEntry& entry);

  /// With `replace` each value first takes away the blockable's blocks of its event.
  static CZulBlockableLogEntry MakeBlockTime(zul::LID destination, const CZulBlockable& blockable,
                                             const CZulKeywordList& keywords, bool replace, uint16_t sequenceMode,
                                             int32_t form);
  static CZulBlockableLogEntry MakeFreeTime(zul::LID destination, const CZulBlockable& blockable,
                                            const CZulObject& event, int32_t form);
  static CZulBlockableLogEntry MakeRemoveAllTimeBlocks(zul::LID destination, const CZulBlockable& blockable,
                                                       int32_t form);

 protected:
  bool CanHold(const CZulRep& rep) const override;
};
