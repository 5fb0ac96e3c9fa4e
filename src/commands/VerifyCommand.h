#pragma once

#include <optional>

#include <zul/values/CZulDateTime.h>
#include <zul/values/Scope.h>

#include "commands/CZulCmdRep.h"

namespace zul {

/// Asks a server whether it has a thing of one kind under a DID, and when it last changed. What this process knows
/// already answers without the database: a deleted identifier, or one of another kind, is no such thing.
class VerifyCmdRep : public CZulCmdRep {
 public:
  VerifyCmdRep() = default;
  VerifyCmdRep(LID lid, DID did) : m_LID(lid), m_DID(did) {}

  void Request(auto& wire) { wire(m_LID, m_DID); }
  /// The scope and the time only for a thing that exists.
  void Reply(auto& wire) {
    wire(m_Exists);
    if (m_Exists) wire(m_Scope, m_LastModified);
  }

  bool BeforeExecute(bool firstHop, bool direct) override;

  bool Exists() const { return m_Exists; }
  LID GetLID() const { return m_LID; }
  DID GetDID() const { return m_DID; }
  Scope GetScope() const { return m_Scope; }
  const CZulDateTime& LastModified() const { return m_LastModified; }
  OIDKey Key() const { return {m_LID, m_DID}; }

 protected:
  virtual bool IsOfKind(Scope scope) const = 0;

  /// Keeps the index of the thing's server as the answer found it, and `done`.
  bool NoteInIndex(bool done) const;

  /// From the row that the server's statement found, if any.
  template <class Row>
  void Answer(const std::optional<Row>& row) {
    Answer(row && IsOfKind(row->scope), row ? row->scope : Scope::NoScope, row ? row->timestamp : CZulDateTime::NoDate);
  }

  LID m_LID = 0;
  DID m_DID = 0;
  Scope m_Scope = Scope::NoScope;
  CZulDateTime m_LastModified = CZulDateTime::NoDate;
  bool m_Exists = false;

 private:
  void Answer(bool exists, Scope scope, const CZulDateTime& lastModified);
};

}  // namespace zul
