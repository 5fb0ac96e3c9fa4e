#pragma once

#include <atomic>
#include <cstdint>

#include <zul/foundation/CZulDiagObject.h>
#include <zul/foundation/CZulSharedHeap.h>
#include <zul/foundation/CZulStreamable.h>

/// The counted body behind one or more handles, in the memory of one process. It is born, also as a copy, with a count
/// of 0, and deletes itself when the last reference goes.
class CZulRep : public CZulDiagObject, public CZulStreamable {
 public:
  CZulRep& operator=(const CZulRep&) = delete;
  ~CZulRep() override;

  virtual void AddReference();
  virtual void RemoveReference();
  int ReferenceCount() const { return m_References.load(std::memory_order_acquire); }

  /// Null for a representation that cannot be copied.
  virtual CZulRep* Clone() const;
  /// The bytes of storage that it occupies.
  virtual int get_size() const;

  void Dump(CZulDump& dump) const override;
  const CZulClassInfo* GetClassInfo() const override;

 protected:
  constexpr CZulRep() = default;
  CZulRep(const CZulRep& other) : CZulDiagObject(other), CZulStreamable(other) {}

  /// Takes one from the count and returns what is left. Unless that is 0, the object may be gone on return.
  int DropReference() { return m_References.fetch_sub(1, std::memory_order_acq_rel) - 1; }

 private:
  std::atomic<int32_t> m_References = 0;
};

/// A representation in the shared heap: any process of the instance may use it, and may be the one to delete it.
class CZulSharedRep : public CZulRep, public zul::InSharedHeap {
 public:
  int get_size() const override;
};

/// The data of a persistent thing, as its identifier caches it.
class CZulDataRep : public CZulSharedRep {
 public:
  ~CZulDataRep() override;
};
