#pragma once

#include <zul/foundation/CZulHandle.h>
#include <zul/foundation/CZulList.h>
#include <zul/values/Scope.h>

class CZulDIDMapRep;
class CZulObject;
class CZulServer;
template <class T>
class CZulObjectListT;

/// A set of the DIDs of one server: a sparse bitmap in the shared heap, copied on write. It takes no lock; whoever
/// shares the handle guards it.
///
/// Its members do not travel: a set read from a stream is empty. Send GetDIDs instead.
class CZulDIDMap : public CZulHandle {
 public:
  /// Takes nothing from the heap until the first change.
  CZulDIDMap();

  void AddDID(zul::DID did);
  void RemoveDID(zul::DID did);
  void AddDIDs(const CZulList<zul::DID>& dids);
  void RemoveDIDs(const CZulList<zul::DID>& dids);
  void RemoveAll();

  bool FindDID(zul::DID did) const;
  /// In ascending order.
  CZulList<zul::DID> GetDIDs() const;
  /// The objects of the kind `scope` that this process knows on `server` by these DIDs, in ascending order: NoScope
  /// and Object mean every kind of object. With `checkRead` only those that the effective user may read.
  CZulObjectListT<CZulObject> GetObjects(const CZulServer& server, zul::Scope scope, bool checkRead) const;

  bool operator==(const CZulDIDMap& other) const;
  CZulDIDMap& operator&=(const CZulDIDMap& other);
  CZulDIDMap& operator|=(const CZulDIDMap& other);
  CZulDIDMap& operator-=(const CZulDIDMap& other);
  CZulDIDMap operator&(const CZulDIDMap& other) const;
  CZulDIDMap operator|(const CZulDIDMap& other) const;
  CZulDIDMap operator-(const CZulDIDMap& other) const;

 protected:
  bool CanHold(const CZulRep& rep) const override;

 private:
  const CZulDIDMapRep& GetRep() const;
  CZulDIDMapRep& OwnRep();
};
