#pragma once

#include <atomic>
#include <cstdint>

#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulUser.h>

#include "foundation/CZulRepT.h"
#include "foundation/SharedContainers.h"

/// The data of an access list, in the shared heap: all processes that read one list share its cache.
class CZulACLRep final : public CZulRepT<CZulACLRep> {
 public:
  static constexpr const char* kClassName = "CZulACLRep";

  CZulACLRep();
  /// The copy starts with an empty cache.
  CZulACLRep(const CZulACLRep& other);
  ~CZulACLRep() override;

  int get_size() const override;
  void Dump(CZulDump& dump) const override;
  void SendTo(CZulStream& stream) const override;
  /// A count beyond the limit raises StreamRead.
  void ReceiveFrom(CZulStream& stream) override;

  /// The first entry of the DID, whatever its kind; null without one.
  const CZulACE* Find(zul::DID did) const;
  CZulACE* Find(zul::DID did);
  /// At its sorted place, before any entry with the same SID. Raises ACLFull.
  void Insert(const CZulACE& entry);
  void Sort();

  /// The privileges of the user whose SID is `sid`, if they are cached.
  bool Cached(int32_t sid, uint8_t& privileges) const;
  void Cache(int32_t sid, uint8_t privileges) const;
  void ClearCache() const { m_Cache.store(0, std::memory_order_relaxed); }

  CZulUser m_Owner;
  zul::SharedVector<CZulACE> m_Entries;

 private:
  /// The key and the privileges in one word, so that no reader pairs one user's key with another's answer. 0 is empty.
  mutable std::atomic<uint64_t> m_Cache = 0;
};
