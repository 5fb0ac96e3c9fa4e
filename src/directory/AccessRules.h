#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <zul/directory/CZulACL.h>
#include <zul/foundation/CZulString.h>

// What decides access, on plain values, so that the rules can be read and tested apart from the tables.

namespace zul {

/// Who asks, as far as the entries do not say it.
struct Asker {
  bool systemUser = false;
  bool nobody = false;
  bool owner = false;
};

/// The kinds of access that the masks of the asker's entries give: a deny anywhere beats every permit.
constexpr uint8_t Privileges(uint8_t permit, uint8_t deny) { return permit & ~deny & CZulACE::kAllAccess; }

/// The system user and the owner beat any deny; Nobody gets nothing.
CZulACE::AccessState Decide(const Asker& asker, uint8_t privileges, CZulACE::AccessType type);

/// Ors into the masks the first entry of `user` (0 for none) and of each of `groups`. It takes no lock.
void GatherMasks(const CZulACL& acl, DID user, std::span<const DID> groups, uint8_t& permit, uint8_t& deny);

/// An entry as an explanation sees it.
struct ExplainedEntry {
  enum class Counts : uint8_t { No, Own, Group };
  Counts counts = Counts::No;
  /// For a group entry.
  CZulString name;
  uint8_t permit = 0;
  uint8_t deny = 0;
};

/// One of a user's groups, Everyone last.
struct ExplainedGroup {
  CZulString name;
  CZulString serverName;
  bool hasRight = false;
};

/// All that an explanation needs to know.
struct ExplanationFacts {
  CZulACE::AccessType type = CZulACE::Read;
  bool noEntity = false;
  bool isUser = false;
  bool isOwner = false;
  CZulString name;
  CZulString serverName;
  /// In list order.
  std::vector<ExplainedEntry> entries;
  /// The user's own rights lack the object right behind the type.
  bool rightsMissing = false;
  std::vector<ExplainedGroup> groups;
};

/// The paragraphs that say why, in the words of the string table.
CZulString Explain(const ExplanationFacts& facts);

/// The right of the entity that stands behind a kind of access; 0 where none does.
int32_t ObjectRightFor(CZulACE::AccessType type);

}  // namespace zul
