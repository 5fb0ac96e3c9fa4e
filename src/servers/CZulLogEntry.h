#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include <zul/foundation/CZulMemoryBlock.h>

#include "foundation/CZulMemoryBlockRep.h"

class CZulODBCConnection;

namespace zul {

/// One record of a kind of log entry: its operation, whether it is queued or logged, and the type that holds it, which
/// kinds that read the records of another share with it.
struct RecordKind {
  int32_t op = 0;
  bool queued = false;
  std::type_index record = typeid(void);
};

/// An entry read back: the record that it holds, and the bytes of each of its fields in order, the head's first. A
/// field is a number, a value or a handle; groups of them are taken apart.
struct RecordFields {
  RecordKind kind;
  std::vector<std::string> fields;
};

}  // namespace zul

/// The bytes of one change. Each kind of change is a class of its own, made with CZulLogEntryRepT; this one does
/// nothing.
class CZulLogEntryRep : public CZulRepT<CZulLogEntryRep, CZulMemoryBlockRep> {
 public:
  static constexpr const char* kClassName = "CZulLogEntryRep";

  virtual void Write(CZulODBCConnection& database) const;
  virtual void Replay() const;
  virtual std::string FileToRemove() const;
  virtual std::string Subject() const;
  /// As CZulLogEntry::RecordKinds. None for this class.
  virtual std::vector<zul::RecordKind> RecordKinds() const;
  /// As CZulLogEntry::ReadFields.
  virtual std::optional<zul::RecordFields> ReadFields() const;
};

/// One change, recorded so that it can be made later: a *queued* entry waits in a command cache to be written to our
/// database, and a *logged* one waits in a command log to be replayed to its server. An entry never changes, and a null
/// one does nothing.
class CZulLogEntry : public CZulMemoryBlock {
 public:
  explicit CZulLogEntry(CZulLogEntryRep* rep);
  CZulLogEntry();

  /// Null when the class is no kind of entry.
  static CZulLogEntry OfKind(const CZulClassInfo& kind, std::string_view bytes);

  /// Changes the rows, and nothing else.
  void Write(CZulODBCConnection& database) const;
  /// Sends the change again as a command, in a private session, with the users and rights that it was recorded with.
  void Replay() const;
  /// A file that is needed for as long as the entry is kept, and no longer. Empty for none.
  std::string FileToRemove() const;
  /// What the entry changes, as "<operation> of <DID>@<LID>", for the line that reports a refusal. Empty for an entry
  /// that names no single object.
  std::string Subject() const;
  /// Every record that the entry's kind reads, in the order in which it tries them; none for a null entry.
  std::vector<zul::RecordKind> RecordKinds() const;
  /// None for a null entry, and for one that holds no record that its kind reads.
  std::optional<zul::RecordFields> ReadFields() const;

 protected:
  bool CanHold(const CZulRep& rep) const override;
};

extern template class CZulList<CZulLogEntry>;
