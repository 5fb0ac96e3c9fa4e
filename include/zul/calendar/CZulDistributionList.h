#pragma once

#include <zul/objects/CZulBlockable.h>
#include <zul/objects/CZulObjectListT.h>

class CZulDistributionListOIDRep;
class CZulDump;
class CZulString;

/// A named set of blockables, lists among them, that is booked as one. It answers the blockable's questions for its
/// members together: each member that is no list, once, however deep and however often it is named, cycles included.
class CZulDistributionList : public CZulBlockable {
 public:
  constexpr CZulDistributionList() = default;
  /// Creates a list on `server`, stored before it returns. NoACL stands for the effective user's default list.
  CZulDistributionList(const CZulServer& server, const CZulACL& acl);
  /// With `saveAsNew` a new list with a copy of the contents; otherwise the same one.
  CZulDistributionList(const CZulDistributionList& other, bool saveAsNew);
  explicit CZulDistributionList(const CZulObject& object) : CZulBlockable(object) {}
  explicit CZulDistributionList(const CZulOID& oid) : CZulBlockable(oid) {}
  CZulDistributionList(const CZulDistributionList& other) = default;
  CZulDistributionList& operator=(const CZulDistributionList& other) = default;
  ~CZulDistributionList() override;

  CZulString GetName() const;
  void SetName(const CZulString& name) const;
  CZulString GetDescription() const;
  void SetDescription(const CZulString& description) const;

  /// Raises InvalidObject for a member that is not valid, and DistributionListCycle for the list itself.
  void AddMember(const CZulBlockable& member) const;
  void RemoveMember(const CZulBlockable& member) const;
  /// Whether `member` is reached through the list; the list always reaches itself.
  bool FindMember(const CZulBlockable& member) const;
  /// The direct members, without those that no longer exist.
  CZulObjectListT<CZulBlockable> GetMembers() const;
  /// Every member that is no list, once, depth first.
  CZulObjectListT<CZulBlockable> GetNonListMembers() const;

 protected:
  explicit CZulDistributionList(CZulDistributionListOIDRep* rep);

  bool CanName(Scope scope) const override;

 private:
  /// Adds the members of this list in depth-first order: each list that it reaches to `lists`, once, and each other
  /// member to `members`, once. A list met again is not entered again, so cycles end.
  void GetUniqueMembers(CZulList<CZulOID>& lists, CZulObjectListT<CZulBlockable>& members) const;
};

CZulDump& operator<<(CZulDump& dump, const CZulDistributionList& list);
