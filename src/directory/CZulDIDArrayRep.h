#pragma once

#include <cstdint>

#include <zul/values/Scope.h>

#include "foundation/SharedContainers.h"
#include "foundation/Wire.h"

class CZulDump;

/// The DIDs of a user's groups or of a group's users, each once, in the order of their arrival.
class CZulDIDArrayRep {
 public:
  auto begin() const { return m_DIDs.begin(); }
  auto end() const { return m_DIDs.end(); }
  bool Contains(zul::DID did) const;

  /// These two return whether anything changed.
  bool Add(zul::DID did);
  bool Remove(zul::DID did);
  /// For a DID that is known to be absent; it does not search.
  void Append(zul::DID did) { m_DIDs.push_back(did); }
  void Clear() { m_DIDs.clear(); }

  int get_size() const;
  void Fields(zul::WireWriter& wire) const;
  void Fields(zul::WireReader& wire);

 private:
  zul::SharedVector<zul::DID> m_DIDs;
};

CZulDump& operator<<(CZulDump& dump, const CZulDIDArrayRep& dids);
