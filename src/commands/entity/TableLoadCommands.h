#pragma once

#include <zul/foundation/CZulException.h>

#include "commands/CZulCmdRepT.h"
#include "foundation/SharedContainers.h"
#include "servers/LogHead.h"

/// Fills the user table, or the group table, from the local database: all rows in one pass, and then the links. An
/// entity that is cached already has its data replaced; its memberships and proxies are read anew.
template <bool kUsers>
class CZulTableLoadCmdRepT final : public CZulCmdRepT<CZulTableLoadCmdRepT<kUsers>> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = kUsers ? "CZulUserTableLoadCmdRep" : "CZulGroupTableLoadCmdRep",
                                              .afterQueue = false};

  /// The entities that were loaded.
  const zul::SharedVector<zul::RecordedOID>& Loaded() const { return m_Loaded; }

  /// The count, then each entity by reference.
  void Reply(auto& wire) {
    auto count = static_cast<int32_t>(m_Loaded.size());
    wire(count);
    if constexpr (std::remove_cvref_t<decltype(wire)>::kReading) {
      if (count < 0 || count > kMaxCount) throw CZulException(zul::Error::StreamRead);
      m_Loaded.resize(static_cast<size_t>(count));
    }
    for (zul::RecordedOID& entity : m_Loaded) wire(entity);
  }

  void Execute(CZulODBCConnection& database) override;
  /// The users that were loaded; a group load shows the common fields only.
  void DumpFields(CZulDump& dump) const override;

 private:
  static constexpr int32_t kMaxCount = 1 << 24;

  zul::SharedVector<zul::RecordedOID> m_Loaded;
};
// Constructed in the library only, so that every process finds the library's dispatch table.
extern template class CZulTableLoadCmdRepT<true>;
extern template class CZulTableLoadCmdRepT<false>;
using CZulUserTableLoadCmdRep = CZulTableLoadCmdRepT<true>;
using CZulGroupTableLoadCmdRep = CZulTableLoadCmdRepT<false>;
using CZulUserTableLoadCmd = CZulCmdT<CZulUserTableLoadCmdRep>;
using CZulGroupTableLoadCmd = CZulCmdT<CZulGroupTableLoadCmdRep>;
