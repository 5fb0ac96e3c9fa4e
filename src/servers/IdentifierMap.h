#pragma once

#include <memory>
#include <vector>

#include <zul/values/CZulDIDMap.h>
#include <zul/values/CZulOID.h>

#include "foundation/ReadMostlyMutex.h"
#include "foundation/SharedContainers.h"

namespace zul {

/// The shared identifiers of one server, by DID, and the DIDs that the server has been asked about. Its lock is never
/// held while anything else is waited for, so the queue's writer may use it.
///
/// A DID is *verified* once the server has answered whether it names a thing, or its data is loaded. A *placeholder*
/// is an identifier of an unverified DID that is only numbers somebody once named, rightly or not: it has no data and
/// nobody else holds it, so a real one of another scope may take its place.
class IdentifierMap {
 public:
  struct Entry {
    CZulOID oid;
    bool verified = false;
  };

  /// An identifier whose data is loaded counts as verified.
  Entry Find(DID did) const;
  /// The identifier of `did`, which is made if there is none.
  CZulOID Make(LID lid, DID did, Scope scope, DID originalDID);
  void Add(const CZulOID& oid);
  void RemoveIfUnused(DID did, const CZulOIDRep* rep);
  void SetVerified(DID did, bool verified);

  /// All identifiers, in no order.
  std::vector<CZulOID> Snapshot() const;
  /// Without what the identifiers themselves take.
  int get_size() const;

 private:
  struct Release {
    void operator()(CZulOIDRep* rep) const;
  };
  /// A counted reference, at half the size of a handle.
  using Reference = std::unique_ptr<CZulOIDRep, Release>;

  CZulOIDRep* Lookup(DID did) const;
  /// Overlooks a placeholder of another scope.
  CZulOIDRep* LookupFor(DID did, Scope scope) const;
  bool IsPlaceholder(DID did, const CZulOIDRep& rep) const;
  /// Returns what was there before.
  Reference Enter(DID did, CZulOIDRep& rep);

  ReadMostlyMutex m_Mutex;
  SharedHashMap<DID, Reference> m_Reps;
  CZulDIDMap m_Verified;
};

}  // namespace zul
