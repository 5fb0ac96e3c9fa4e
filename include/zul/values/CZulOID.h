#pragma once

#include <zul/foundation/CZulHandle.h>
#include <zul/values/CZulOIDListT.h>
#include <zul/values/CZulOIDReferenceT.h>
#include <zul/values/Scope.h>

class CZulDateTime;
class CZulMutex;
class CZulOIDRep;
class CZulServer;
class CZulString;

namespace zul {
class DetachedCopies;
}

/// The identifier of a persistent thing, and the base of every handle on one. All handles on a stored thing, in every
/// process, share one representation: one lock, one time of the last change and one cached copy of its data. A `const`
/// handle keeps naming the same thing; the thing itself may change through it.
///
/// A thing is new (no DID yet), stored, or deleted (only its original DID is left). An empty identifier names nothing,
/// and what cannot be answered for it raises InvalidObject.
class CZulOID : public CZulHandle {
 public:
  using Scope = zul::Scope;

  static const CZulOID NoOID;

  constexpr CZulOID() = default;
  explicit CZulOID(CZulOIDRep* rep);

  /// The identifier with these numbers, whether or not such a thing exists; empty for a scope that names nothing. It is
  /// the shared one, which keeps the scope that it has, unless `did` is 0 or the server is unknown.
  static CZulOID MakeOID(zul::LID lid, zul::DID did, Scope scope, zul::DID originalDID = 0);
  /// The thing if it exists, for which its server may be asked; see CZulServer::FindOID. Empty for an unknown server.
  static CZulOID FindOID(zul::LID lid, zul::DID did, Scope scope, bool mustExist = false);
  /// Finds only what is loaded, and asks nobody.
  static CZulOID FindOID(zul::LID lid, zul::DID did, bool mustExist = false);
  /// Asks the owning server whether the thing exists. Always false for a server.
  static bool Verify(zul::LID lid, zul::DID did, Scope scope);

  /// An empty identifier belongs to the local server; its other numbers are 0.
  zul::LID GetLocationID() const;
  zul::DID GetDataID() const;
  zul::DID GetOriginalDataID() const;
  Scope GetScope() const;
  /// The LID and the original DID, which stay the same when the thing is deleted.
  zul::OIDKey GetKey() const;
  /// The owner; NoServer when it is unknown here.
  CZulServer GetServer() const;

  /// Whether the thing is stored; its server may be asked.
  bool IsValid() const;
  bool IsDeleted() const;
  bool IsObject() const { return zul::IsObjectScope(GetScope()); }
  /// As the query language writes it: O<1A@1> is the object with the DID 0x1A on the server 1.
  virtual CZulString GetDecoratedName() const;

  /// NoDate while it is not known. With `fetch`, objects and repeat specifications then ask their server.
  CZulDateTime GetLastModified(bool fetch = true) const;
  /// These two change only the cached time.
  void SetLastModified(const CZulDateTime& time) const;
  void UpdateLastModified() const;

  /// Marks the thing as stored under `did`, or with 0 as deleted. Nothing is sent to its server.
  void SetDataID(zul::DID did) const;
  zul::DID AssignNextDID() const;

  /// Drops the cached data and loads it again.
  void Fetch() const;
  /// Drops the cached data of a stored thing; the next use loads it.
  void Collapse() const;
  /// Forgets the cached data, and that the thing exists, after its rows have been purged.
  void Unshare() const;
  void Delete() const;
  void Undelete() const;

  /// The scope is not compared. A new or deleted thing equals only itself.
  bool operator==(const CZulOID& other) const;
  /// By GetKey, so that a deleted thing keeps its place. Empty identifiers come first.
  bool operator<(const CZulOID& other) const;
  bool operator>(const CZulOID& other) const { return other < *this; }

  /// The full form: the numbers, the time and the cached data. Receiving it replaces the time and the data that all
  /// processes share, except in a peer's request.
  ///
  /// In all three forms, impossible numbers give an empty handle, and a thing that this class of handle cannot name
  /// raises StreamRead.
  void SendTo(CZulStream& stream) const override;
  void ReceiveFrom(CZulStream& stream) override;
  /// Reads the full form into a copy that shares nothing.
  void ReceiveCopy(CZulStream& stream);
  /// The short form: LID, DID and scope.
  void SendReference(CZulStream& stream) const;
  void ReceiveReference(CZulStream& stream);
  /// Reads the full form as if it were the short one: the handle names the shared thing, and what the sender says of
  /// its time and data changes nothing here. A new or deleted thing keeps its numbers and no data; one that is known
  /// here as another kind raises StreamRead.
  void ReceiveFullAsReference(CZulStream& stream);

  /// Null for an empty identifier.
  const CZulMutex* GetMutex() const;
  /// For the library.
  CZulOIDRep& GetOIDRep() const;

 protected:
  CZulOID(zul::LID lid, zul::DID did, Scope scope);

  /// Whether a stream may make this class of handle name such a thing.
  virtual bool CanName(Scope scope) const;

  /// For a thing that is not stored yet.
  void SetLocationID(zul::LID lid) const;
  void SetScope(Scope scope) const;

 private:
  friend class zul::DetachedCopies;

  // They would miss that a peer's copy has given way to the shared representation. Use GetOIDRep.
  using CZulHandle::OwnRepAs;
  using CZulHandle::RepAs;

  /// Null for an empty identifier.
  CZulOIDRep* FindRep() const;
  void RequireFit(Scope scope) const;
  CZulOID SharedCounterpart(zul::LID lid, zul::DID did, Scope scope) const;
  void TakeStateOf(const CZulOID& copy) const;
};

CZulDump& operator<<(CZulDump& dump, const CZulOID& oid);

extern template class CZulList<CZulOID>;
extern template class CZulOIDListT<CZulOID>;
extern template class CZulOIDReferenceT<CZulOID>;
