#pragma once

#include <unordered_set>

#include <zul/values/CZulOID.h>

#include "foundation/SharedContainers.h"

namespace zul {

/// The stored things that a peer's request carries in their full form. Until the request has passed its checks they are
/// private copies, so a check finds the peer's claims behind the command's handles and the truth through FindOID.
///
///     stream.SetPeerRequest(&copies);
///     stream >> command;
///     if (command.BeforeExecute(…)) copies.Install();
class DetachedCopies {
 public:
  void Add(const CZulOID& copy) { m_Copies.push_back(copy); }

  /// Gives the shared identifiers the times and the data of the copies, in the order of their arrival. From then on the
  /// handles on a copy lead to the shared identifier. Raises StreamRead, and installs nothing, if one of those names
  /// another kind of thing.
  void Install();
  /// Raises what Install would raise, and changes nothing else.
  void Check() const;
  /// The representations of the copies. A thing that came without its data has none of them.
  std::unordered_set<const CZulOIDRep*> Reps() const;
  /// Leaves the copy that `thing` leads to out of the install: the shared identifier keeps what it has.
  void Leave(const CZulOID& thing);

 private:
  SharedVector<CZulOID> m_Copies;
};

}  // namespace zul
