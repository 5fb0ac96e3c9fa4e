#pragma once

#include <type_traits>

#include "values/CZulOIDRep.h"

namespace zul {

enum class Locking : uint8_t { None, Read, Write };

/// What all accessors have in common.
class AccessorBase {
 public:
  AccessorBase(const AccessorBase&) = delete;
  AccessorBase& operator=(const AccessorBase&) = delete;

  /// Takes the data that is cached now; if there is none and `fetch` is set, has it loaded first. A reader gives up its
  /// lock for the loading.
  void Load(bool fetch);
  /// Gives the lock back early. The data stays alive, but others may then change it.
  void Unlock() noexcept;
  /// Takes the lock again. The cached data may have been replaced meanwhile: Load it anew.
  void Lock();

  CZulOIDRep& GetOIDRep() const { return m_Rep; }

 protected:
  AccessorBase(CZulOIDRep& rep, Locking locking) : m_Rep(rep), m_Locking(locking) { Lock(); }
  ~AccessorBase();

  CZulRep* Data() const { return m_Data.GetRep(); }
  void SetData(CZulRep* data);

 private:
  void Fetch();

  CZulOIDRep& m_Rep;
  CZulRepHandle m_Data;
  const Locking m_Locking;
  bool m_Locked = false;
};

/// What a lock allows: under a read lock the data is const, since even a reading use of a list that is not const
/// would give the data a copy of its own, a change that other readers see.
template <class DataRep, Locking kLocking>
using AccessUnder = std::conditional_t<kLocking == Locking::Read, const DataRep, DataRep>;

/// The way to the cached data of a persistent thing, for the span of one operation: it holds the thing's lock, loads
/// the data on first use, and keeps it alive. The identifier must outlive the accessor.
///
///     CZulString CZulServer::GetName() const { return CZulServerOIDRepReadAccessor(*this)->m_Name; }
///
/// Without a lock, read only what never changes or is atomic. An empty identifier, and data of another class than
/// `DataRep`, raise InvalidObject.
template <class DataRep, Locking kLocking>
class OIDAccessor : public AccessorBase {
 public:
  explicit OIDAccessor(CZulOIDRep* rep, bool fetch = true) : AccessorBase(*rep, kLocking) { Load(fetch); }
  explicit OIDAccessor(const CZulOID& oid, bool fetch = true) : OIDAccessor(&oid.GetOIDRep(), fetch) {}

  using Access = AccessUnder<DataRep, kLocking>;

  /// Null while the data is not loaded; the two operators then raise InvalidObject.
  Access* GetDataRep() const { return Data() ? &**this : nullptr; }
  Access* operator->() const { return &**this; }
  Access& operator*() const {
    if (!Data()) ThrowInvalidObject();
    return CheckedCast<DataRep>(*Data());
  }

  /// Replaces the cached data; null drops it.
  DataRep* SetDataRep(DataRep* data) {
    SetData(data);
    return data;
  }
};

template <class DataRep>
using PlainAccessor = OIDAccessor<DataRep, Locking::None>;
template <class DataRep>
using ReadAccessor = OIDAccessor<DataRep, Locking::Read>;
template <class DataRep>
using WriteAccessor = OIDAccessor<DataRep, Locking::Write>;

}  // namespace zul

using CZulOIDRepAccessor = zul::PlainAccessor<CZulRep>;
using CZulOIDRepReadAccessor = zul::ReadAccessor<CZulRep>;
using CZulOIDRepWriteAccessor = zul::WriteAccessor<CZulRep>;
