#pragma once

#include <cstdint>

#include "servers/CZulLogEntryRepT.h"
#include "servers/LogHead.h"

// The queued changes to the conflict rows. They wait in the command cache of the object's server, so that they are
// written in order with the object's own changes, also after a restart.

namespace zul {

enum class ConflictOp : int32_t { Add = 0, Remove = 1 };

struct ConflictHead : LogHead {
  ConflictOp op{};

  void Fields(auto& wire) { wire(op); }

  /// For a change that the local server makes for the object's server `lid`.
  static ConflictHead For(LID lid);
};

/// The row goes in, and the object's rows here become its conflict copy.
struct QueuedConflictAdd {
  static constexpr ConflictOp kOp = ConflictOp::Add;

  LID lid = 0;
  DID did = 0;
  Scope scope = Scope::NoScope;

  void Fields(auto& wire) { wire(lid, did, scope); }
  void Write(const ConflictHead& head, CZulODBCConnection& database) const;
};

/// The row goes.
struct QueuedConflictRemove {
  static constexpr ConflictOp kOp = ConflictOp::Remove;

  RecordedOID object;

  void Fields(auto& wire) { wire(object); }
  void Write(const ConflictHead& head, CZulODBCConnection& database) const;
};

}  // namespace zul

class CZulConflictTableLogEntryRep final : public CZulLogEntryRepT<CZulConflictTableLogEntryRep, zul::ConflictHead,
                                                                   zul::QueuedConflictAdd, zul::QueuedConflictRemove> {
 public:
  static constexpr const char* kClassName = "CZulConflictTableLogEntryRep";
  ~CZulConflictTableLogEntryRep() override;
};
