#pragma once

#include <zul/foundation/CZulHandle.h>
#include <zul/foundation/CZulString.h>
#include <zul/objects/CZulObjectListT.h>
#include <zul/servers/CZulServer.h>
#include <zul/types/CZulType.h>
#include <zul/values/CZulOIDListT.h>
#include <zul/values/Scope.h>

class CZulObject;
class CZulMemoryQueryRep;

/// Selects objects of one kind from what this process has cached, by the types of their values, without asking any
/// server. Each server searched gives the objects with all of the with-all types and those with any of the with-any
/// types, less those that have all of the not-all types or any of the not-any types; an all-from server gives every
/// cached object of the kind, less the same. So NOT lists alone find nothing, except on all-from servers.
///
/// A subclass may filter and sort: when sorting is enabled, each object found is copied, kept if Filter says so and
/// ordered by GetSortKey. Without sorting nothing is filtered. Copies of the handle share one query, and the setters
/// change it for all of them. A query whose kind was never set finds nothing.
class CZulMemoryQuery : public CZulHandle {
 public:
  explicit CZulMemoryQuery(bool sortEnabled = false);
  CZulMemoryQuery(const CZulMemoryQuery& other);
  CZulMemoryQuery& operator=(const CZulMemoryQuery& other);
  ~CZulMemoryQuery() override;

  void SetSortEnabled(bool sortEnabled);
  bool GetSortEnabled() const;
  void SetScope(zul::Scope scope);
  zul::Scope GetScope() const;

  /// Empty means every server of the session.
  void SetServers(const CZulOIDListT<CZulServer>& servers);
  void SetAllFromServers(const CZulOIDListT<CZulServer>& servers);
  /// Not searched, unless they are all-from servers too.
  void SetNoneFromServers(const CZulOIDListT<CZulServer>& servers);
  CZulOIDListT<CZulServer> GetServers() const;
  CZulOIDListT<CZulServer> GetAllFromServers() const;
  CZulOIDListT<CZulServer> GetNoneFromServers() const;

  void SetWithAllTypes(const CZulOIDListT<CZulType>& types);
  void SetWithAnyType(const CZulOIDListT<CZulType>& types);
  void SetWithNotAllTypes(const CZulOIDListT<CZulType>& types);
  void SetWithNotAnyType(const CZulOIDListT<CZulType>& types);
  CZulOIDListT<CZulType> GetWithAllTypes() const;
  CZulOIDListT<CZulType> GetWithAnyType() const;
  CZulOIDListT<CZulType> GetWithNotAllTypes() const;
  CZulOIDListT<CZulType> GetWithNotAnyType() const;

  /// Server by server, in list order; sorted when sorting is enabled, where objects of equal keys come in no defined
  /// order.
  CZulObjectListT<CZulObject> Execute();

 protected:
  /// The base gives every object the empty key.
  virtual CZulString GetSortKey(const CZulObject& object);
  /// The base keeps every object.
  virtual bool Filter(const CZulObject& object);
  /// The objects kept by the last Execute, ordered by key, by 16-bit code unit.
  virtual CZulObjectListT<CZulObject> Sort();

 private:
  CZulMemoryQueryRep* Rep() const;
};
