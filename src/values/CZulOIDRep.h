#pragma once

#include <atomic>
#include <cstdint>
#include <typeinfo>

#include <zul/foundation/CZulMutex.h>
#include <zul/values/CZulOID.h>

/// A counted reference to the data of a persistent thing, or to none while that is not loaded.
class CZulRepHandle final : public CZulHandle {
 public:
  using CZulHandle::CZulHandle;

  CZulRep* GetRep() const { return RepAs(); }
  /// Rebinds without counting.
  void Take(CZulRepHandle&& other) noexcept { SwapReps(other); }
};

namespace zul {

class IdentifierMap;

[[noreturn]] void ThrowInvalidObject();

/// A downcast that raises InvalidObject, since numbers from outside can put any kind of thing behind a handle.
template <class T>
T& CheckedCast(CZulRep& rep) {
  T* result = typeid(rep) == typeid(T) ? static_cast<T*>(&rep) : dynamic_cast<T*>(&rep);
  if (!result) ThrowInvalidObject();
  return *result;
}
template <class T>
const T& CheckedCast(const CZulRep& rep) {
  return CheckedCast<T>(const_cast<CZulRep&>(rep));
}

}  // namespace zul

/// What all handles on one thing share. A kind of thing derives from it through CZulOIDRepT, and code reaches the data
/// through an accessor.
///
/// The mutex guards the contents of the data. Nothing here needs it: the numbers, the time and which data is cached may
/// be read and replaced by any thread.
class CZulOIDRep : public CZulSharedRep {
 public:
  /// Null for a scope that names nothing. An `originalDID` of 0 stands for `did`.
  static CZulOIDRep* CreateOIDRep(zul::LID lid, zul::DID did, zul::Scope scope, zul::DID originalDID = 0);

  /// About to be read from a stream.
  CZulOIDRep();
  CZulOIDRep(zul::LID lid, zul::DID did, zul::Scope scope);
  /// A new thing of `server`, with its data.
  CZulOIDRep(const CZulServer& server, zul::Scope scope, CZulRep* data);
  /// A new thing on the same server, with a clone of the data, which is loaded for that.
  CZulOIDRep(const CZulOIDRep& other);
  ~CZulOIDRep() override;

  zul::LID GetLocationID() const { return m_LID; }
  zul::DID GetDataID() const { return m_DID; }
  zul::DID GetOriginalDataID() const { return m_OriginalDID; }
  zul::Scope GetScope() const { return m_Scope; }
  bool IsDeleted() const { return m_DID == 0 && m_OriginalDID != 0; }
  const CZulMutex& Mutex() const { return m_Mutex; }

  /// Here the cached time, whatever `fetch` says.
  virtual CZulDateTime GetLastModified(bool fetch);
  void SetLastModified(const CZulDateTime& time);

  bool HasData() const { return m_Data.load(std::memory_order_acquire) != nullptr; }
  CZulRepHandle GetData() const;
  /// Null drops the data.
  virtual void SetData(CZulRep* data);
  /// Whether a stream may deliver this as the data. It is asked before the fields are read.
  virtual bool CanCache(const CZulRep& data) const = 0;
  /// Calls Fetch under the write lock, unless the data is there by then. After a failure no data is cached.
  void Load();

  virtual bool IsValid();
  virtual void Delete() = 0;
  virtual void Undelete() = 0;
  virtual void Collapse();
  /// The letter follows from the scope.
  CZulString GetDecoratedName() const;

  /// When only its server's map still holds a deleted identifier, the map lets it go.
  void RemoveReference() override;
  int get_size() const override;
  void Dump(CZulDump& dump) const override;
  /// The time and the data. The numbers travel in front, with the handle.
  void SendTo(CZulStream& stream) const override;
  void ReceiveFrom(CZulStream& stream) override;

 protected:
  /// Gets the data from the thing's server and caches it.
  virtual void Fetch() = 0;

  /// For an accessor in a `const` function, which may have to load the data.
  CZulOIDRep* Self() const { return const_cast<CZulOIDRep*>(this); }

 private:
  friend class CZulOID;
  friend class zul::DetachedCopies;
  friend class zul::IdentifierMap;

  /// A CZulDateTime in one word.
  struct alignas(uint64_t) PackedTime {
    int32_t seconds;
    int16_t year;
    uint8_t month;
    bool known : 1;
    bool local : 1;
    bool repeated : 1;
  };

  /// This representation, or the last of those to which it has given way: a peer's copy gives way to the shared one,
  /// and a deleted identifier to the one under which its thing came back.
  CZulOIDRep& Current() const {
    CZulOIDRep* current = Self();
    while (CZulOIDRep* successor = current->m_Successor.load(std::memory_order_acquire)) current = successor;
    return *current;
  }
  void GiveWayTo(CZulOIDRep& shared);
  CZulDateTime CachedTime() const;

  CZulMutex m_Mutex;
  std::atomic<zul::LID> m_LID = 0;
  std::atomic<zul::DID> m_DID = 0;
  std::atomic<zul::DID> m_OriginalDID = 0;
  std::atomic<zul::Scope> m_Scope = zul::Scope::NoScope;
  std::atomic<PackedTime> m_LastModified{};
  /// Both are counted references.
  std::atomic<CZulRep*> m_Data = nullptr;
  std::atomic<CZulOIDRep*> m_Successor = nullptr;
};
