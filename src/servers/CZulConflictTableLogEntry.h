#pragma once

#include <cstdint>

#include <zul/objects/CZulObject.h>

#include "servers/CZulLogEntryRepT.h"
#include "servers/LogHead.h"
#include "values/OIDWire.h"

// The queued changes to the conflict rows. An add and a remove wait in the command cache of the object's server, so
// that they are written in order with the object's own changes, also after a restart; a remove-all waits in the local
// server's, which stays when the other server's record and cache go.

namespace zul {

enum class ConflictOp : int32_t { Add = 0, Remove = 1, RemoveAll = 2 };

struct ConflictHead : LogHead {
  ConflictOp op{};

  void Fields(auto& wire) { wire(op); }

  /// For a change that the local server makes, headed with its users.
  static ConflictHead For(LID destination);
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

/// The row goes. The object is the version that was chosen, as a detached copy; only its LID and DID are read.
struct QueuedConflictRemove {
  static constexpr ConflictOp kOp = ConflictOp::Remove;

  CZulObject object;

  void Fields(auto& wire) { wire(AsCopy(object)); }
  void Write(const ConflictHead& head, CZulODBCConnection& database) const;
};

/// The rows of the objects of one server go.
struct QueuedConflictRemoveAll {
  static constexpr ConflictOp kOp = ConflictOp::RemoveAll;

  LID lid = 0;

  void Fields(auto& wire) { wire(lid); }
  void Write(const ConflictHead& head, CZulODBCConnection& database) const;
};

}  // namespace zul

class CZulConflictTableLogEntryRep final
    : public CZulLogEntryRepT<CZulConflictTableLogEntryRep, zul::ConflictHead, zul::QueuedConflictAdd,
                              zul::QueuedConflictRemove, zul::QueuedConflictRemoveAll> {
 public:
  static constexpr const char* kClassName = "CZulConflictTableLogEntryRep";
  ~CZulConflictTableLogEntryRep() override;
};
