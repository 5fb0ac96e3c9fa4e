#pragma once

#include <vector>

#include <zul/foundation/CZulMutex.h>
#include <zul/values/CZulDIDMap.h>
#include <zul/values/CZulOID.h>

#include "foundation/SharedContainers.h"

namespace zul {

/// The shared identifiers of one server, by DID, and the DIDs that the server has been asked about. Its lock is never
/// held while anything else is waited for, so the queue's writer may use it.
class IdentifierMap {
 public:
  struct Entry {
    CZulOID oid;
    bool verified = false;
  };

  IdentifierMap() = default;
  IdentifierMap(const IdentifierMap&) = delete;
  IdentifierMap& operator=(const IdentifierMap&) = delete;
  ~IdentifierMap();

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
  CZulOIDRep* Lookup(DID did) const;
  bool IsPlaceholder(DID did, const CZulOIDRep& rep) const;
  CZulOID Replace(DID did, CZulOIDRep* rep);

  CZulMutex m_Mutex;
  /// Counted references.
  SharedHashMap<DID, CZulOIDRep*> m_Reps;
  CZulDIDMap m_Verified;
};

}  // namespace zul
