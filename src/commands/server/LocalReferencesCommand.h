#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <zul/foundation/CZulString.h>

#include "commands/CZulCmdRepT.h"

namespace zul {

/// The selection that ResolveLocalReferences runs: the DIDs of a server's things with values that only the local
/// server has, of the given column types when there are any.
struct LocalReferences {
  int64_t recordLID = 0;
  /// LID and DID of each column type.
  std::vector<std::pair<int64_t, int64_t>> columns;

  /// Nothing but text of exactly this form is read; anything else gives nothing.
  static std::optional<LocalReferences> Parse(std::string_view text);
  std::string Text() const;
};

}  // namespace zul

/// Runs that selection on the local server and answers with the DIDs.
class CZulServerResolveLocalReferencesCmdRep final : public CZulCmdRepT<CZulServerResolveLocalReferencesCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulServerResolveLocalReferencesCmdRep"};

  CZulServerResolveLocalReferencesCmdRep() = default;
  explicit CZulServerResolveLocalReferencesCmdRep(const CZulString& selectionText) : m_SelectionText(selectionText) {}

  const CZulList<zul::DID>& RecordDIDs() const { return m_RecordDIDs; }

  void Request(auto& wire) { wire(m_SelectionText); }
  void Reply(auto& wire) { wire(m_RecordDIDs); }

  /// Text of another form raises InvalidCommand, and nothing runs.
  void Execute(CZulODBCConnection& database) override;

 private:
  CZulString m_SelectionText;
  CZulList<zul::DID> m_RecordDIDs;
};
using CZulServerResolveLocalReferencesCmd = CZulCmdT<CZulServerResolveLocalReferencesCmdRep>;
