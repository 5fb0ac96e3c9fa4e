/*
 * Decides whether an access is granted, and words the reasons for a person. Decide applies its
 * exceptions in a fixed order and then tests a mask of privileges. Explain works from facts that
 * its caller has gathered: EntryVerdict walks the entries, a second pass looks at the rights of
 * the groups, and the outcome becomes paragraphs of text. Explain does not call Decide, so the
 * precedence of owners is written down in both.
 */
#include "directory/AccessRules.h"

#include <initializer_list>

#include <zul/directory/CZulEntity.h>
#include <zul/foundation/StringId.h>

namespace zul {
namespace {

using State = CZulACE::AccessState;
using Counts = ExplainedEntry::Counts;

CZulString AccessName(CZulACE::AccessType type) {
  switch (type) {
    case CZulACE::Read: return CZulString(StringId::AccessRead);
    case CZulACE::Modify: return CZulString(StringId::AccessModify);
    case CZulACE::Delete: return CZulString(StringId::AccessDelete);
    case CZulACE::ModifyAccess: return CZulString(StringId::AccessModifyAccess);
    case CZulACE::TakeOwnership: return CZulString(StringId::AccessTakeOwnership);
    case CZulACE::Create: return CZulString(StringId::AccessCreate);
  }
  // Reached for a value outside the enumeration, which then gets an empty name.
  return {};
}

/// The text with each "%s" replaced by the next argument. Names may hold any character, so no printf is involved.
CZulString Fill(StringId id, std::initializer_list<CZulString> arguments) {
  const CZulString text(id);
  const std::u16string_view format = text.View();
  std::u16string filled;
  auto argument = arguments.begin();
  for (size_t i = 0; i < format.size(); ++i) {
    // Inserted text is not scanned again, so a name that contains "%s" stays as it is. When the
    // arguments run out, the rest is copied literally: "%s may %s" with only "Ann" gives "Ann may
    // %s".
    if (format[i] == u'%' && i + 1 < format.size() && format[i + 1] == u's' && argument != arguments.end()) {
      filled += (argument++)->View();
      ++i;
    } else {
      filled += format[i];
    }
  }
  return CZulString(filled);
}

CZulString Join(const std::vector<CZulString>& names) {
  CZulString joined;
  for (const CZulString& name : names) {
    if (!joined.empty()) joined += CZulString(", ");
    joined += name;
  }
  return joined;
}

void AddParagraph(CZulString& result, const CZulString& paragraph) {
  if (!result.empty()) result += CZulString("\n\n");
  result += paragraph;
}

/// What the entries say, walked in list order: after the first deny, only denies count.
struct EntryVerdict {
  State state = State::Unspecified;
  bool hadEntry = false;
  bool ownEntry = false;
  std::vector<CZulString> listed;

  // Expects entries that do not count to be left out already, since whatever is not of a group is
  // taken for the entity's own.
  void Record(const ExplainedEntry& entry) {
    hadEntry = true;
    if (entry.counts == Counts::Group) {
      listed.push_back(entry.name);
    } else {
      ownEntry = true;
    }
  }

  void Take(const ExplainedEntry& entry, CZulACE::AccessType type) {
    if (entry.permit & type) {
      if (state == State::Denied) return;
      state = State::Permitted;
      Record(entry);
    }
    if (entry.deny & type) {
      // The first deny discards what the permits gathered, so that `listed` and `ownEntry` explain
      // the final state alone. A permit of group A, a deny of group B and a permit of group C
      // leave Denied with just B listed.
      if (state != State::Denied) {
        listed.clear();
        ownEntry = false;
      }
      state = State::Denied;
      Record(entry);
    }
  }
};

}  // namespace

// The order of the tests is the rule: the system user passes even if `nobody` is set, and
// ownership does not help nobody. Otherwise one shared bit is enough: privileges 0b0101 with type
// 0b0100 are permitted.
CZulACE::AccessState Decide(const Asker& asker, uint8_t privileges, CZulACE::AccessType type) {
  if (asker.systemUser) return State::Permitted;
  if (asker.nobody) return State::Denied;
  if (asker.owner) return State::Permitted;
  return (privileges & type) != 0 ? State::Permitted : State::Denied;
}

int32_t ObjectRightFor(CZulACE::AccessType type) {
  switch (type) {
    case CZulACE::Read: return CZulEntity::ReadObject;
    case CZulACE::Modify: return CZulEntity::ModifyObject;
    case CZulACE::Delete: return CZulEntity::DeleteObject;
    case CZulACE::ModifyAccess: return CZulEntity::ProtectObject;
    // Taking ownership and creating have no object right here, which 0 expresses.
    default: return 0;
  }
}

CZulString Explain(const ExplanationFacts& facts) {
  const CZulString access = AccessName(facts.type);
  if (facts.noEntity) {
    return Fill(facts.isUser ? StringId::NoUserNotPermitted : StringId::NoGroupNotPermitted, {access});
  }
  // Returns before the entries are read, so a deny entry does not change the answer for an owner.
  if (facts.isUser && facts.isOwner) return Fill(StringId::PermittedForOwner, {facts.name});

  EntryVerdict verdict;
  for (const ExplainedEntry& entry : facts.entries) {
    if (entry.counts != Counts::No) verdict.Take(entry, facts.type);
  }

  std::vector<CZulString> lacking;
  const ExplainedGroup* firstLacking = nullptr;
  bool groupsLacking = false;
  if (facts.isUser && facts.rightsMissing) {
    for (const ExplainedGroup& group : facts.groups) {
      // One group with the right is enough and clears the names gathered so far. `firstLacking`
      // may stay set then, but it is used only when `groupsLacking` is true, which guarantees that
      // it is not null.
      if (group.hasRight) {
        lacking.clear();
        break;
      }
      if (!firstLacking) firstLacking = &group;
      lacking.push_back(group.name);
    }
    groupsLacking = !lacking.empty();
  }
  // A permit among the entries does not suffice while every group of the user lacks the right.
  const bool permitted = verdict.state == State::Permitted && !groupsLacking;

  CZulString result;
  if (!permitted && facts.isUser && facts.rightsMissing) {
    AddParagraph(result, Fill(StringId::UserLacksRight, {facts.name, access, facts.serverName}));
  }
  if (!permitted && groupsLacking) {
    AddParagraph(result, Fill(StringId::GroupsLackRight, {facts.name, access, firstLacking->serverName}));
  }
  // Exactly one paragraph of this chain follows those about rights. An own permit comes before the
  // groups' names, whereas an own deny has no text of its own: groups that deny are named first,
  // and without them it falls through to the "not granted" texts.
  if (!verdict.hadEntry) {
    AddParagraph(result, CZulString(StringId::NoExplicitPermission));
  } else if (verdict.ownEntry && permitted) {
    AddParagraph(result, Fill(StringId::PermittedForEntity, {facts.name}));
  } else if (!verdict.listed.empty()) {
    const bool several = verdict.listed.size() > 1;
    // Follows the state of the entries, not `permitted`, so a permit through groups is still named
    // after a paragraph about missing rights.
    const StringId id = verdict.state == State::Permitted
                            ? (several ? StringId::PermittedForGroups : StringId::PermittedForGroup)
                            : (several ? StringId::ProhibitedForGroups : StringId::ProhibitedForGroup);
    AddParagraph(result, Fill(id, {Join(verdict.listed)}));
  } else if (!lacking.empty()) {
    const StringId id = lacking.size() > 1 ? StringId::NotGrantedToEntityOrGroups : StringId::NotGrantedToEntityOrGroup;
    AddParagraph(result, Fill(id, {access, facts.name, Join(lacking)}));
  } else {
    AddParagraph(result, Fill(StringId::NotGrantedToEntity, {access, facts.name}));
  }
  return result;
}

}  // namespace zul
