#pragma once

#include <cstdint>
#include <ctime>

#include <zul/foundation/CZulString.h>
#include <zul/types/CZulType.h>
#include <zul/values/CZulDateTime.h>

#include "foundation/Atomic.h"
#include "foundation/CZulRepT.h"
#include "values/OIDAccessor.h"

/// A server's row. Its numbers and flags may be read without a lock.
class CZulServerRep : public CZulDataRep {
 public:
  /// As a sync interval: that of the setting "Server Sync Interval".
  static constexpr int32_t kDefaultSyncInterval = -1;
  static constexpr uint32_t kDefaultDIDAllotment = 1000;
  static constexpr uint32_t kDefaultMaxBlobSize = 10 * 1024 * 1024;

  /// Cuts `name`, as every text of the record, to what its row keeps.
  explicit CZulServerRep(const CZulString& name = {});

  /// A text of the record as its row keeps it: cut to the width of its column, never inside a character.
  static CZulString AsStored(const CZulString& text);

  void SendTo(CZulStream& stream) const override;
  void ReceiveFrom(CZulStream& stream) override;

  CZulString m_Name;
  /// Once the data is cached, change it through CZulServerOIDRep::SetServerLID.
  zul::Atomic<zul::LID> m_LID;
  /// The block in use, and the one for the time off line. A block is empty when its current DID is the greater.
  zul::Atomic<zul::DID> m_CurrentDID = 1;
  zul::Atomic<zul::DID> m_MaxDID;
  zul::Atomic<zul::DID> m_ReserveCurrentDID = 1;
  zul::Atomic<zul::DID> m_ReserveMaxDID;
  zul::Atomic<uint32_t> m_MaxDIDAllotment = kDefaultDIDAllotment;
  zul::Atomic<uint32_t> m_RequestedDIDAllotment = kDefaultDIDAllotment;
  zul::Atomic<uint32_t> m_MaxBlobSize = kDefaultMaxBlobSize;
  zul::Atomic<int32_t> m_SyncInterval = kDefaultSyncInterval;
  zul::Atomic<bool> m_SyncEverything;
  zul::Atomic<bool> m_OffLine;
  CZulOIDListT<CZulType> m_QueryTypes;
  CZulDateTime m_TypeLastChanged;
  CZulDateTime m_GroupLastChanged;
  CZulDateTime m_UserLastChanged;
  CZulDateTime m_TablesLastSynced{std::time_t{0}};

 private:
  void Fields(auto& wire) {
    wire(m_Name, m_LID, m_MaxDID, m_CurrentDID, m_ReserveMaxDID, m_ReserveCurrentDID, m_MaxBlobSize, m_MaxDIDAllotment);
  }
};

class CZulODBCServerRep final : public CZulRepT<CZulODBCServerRep, CZulServerRep> {
 public:
  static constexpr const char* kClassName = "CZulODBCServerRep";

  explicit CZulODBCServerRep(const CZulString& name = {});
  ~CZulODBCServerRep() override;
};

class CZulTCPIPServerRep final : public CZulRepT<CZulTCPIPServerRep, CZulServerRep> {
 public:
  static constexpr const char* kClassName = "CZulTCPIPServerRep";

  /// `port`, or for 0 the setting "TCPIP Port Number". A setting that is no port raises Registry.
  static uint16_t PortOrDefault(uint16_t port);

  explicit CZulTCPIPServerRep(const CZulString& name = {}, const CZulString& address = {}, uint16_t port = 0);
  ~CZulTCPIPServerRep() override;

  void Fields(auto& wire) { wire(m_Address, m_Port); }

  CZulString m_Address;
  zul::Atomic<uint16_t> m_Port;
  CZulString m_IPAddress;
};

// Pass these `&server.Rep()` where NoServer is to raise InvalidServer.
using CZulServerOIDRepAccessor = zul::PlainAccessor<CZulServerRep>;
using CZulServerOIDRepReadAccessor = zul::ReadAccessor<CZulServerRep>;
using CZulServerOIDRepWriteAccessor = zul::WriteAccessor<CZulServerRep>;
using CZulTCPIPServerOIDRepReadAccessor = zul::ReadAccessor<CZulTCPIPServerRep>;
using CZulTCPIPServerOIDRepWriteAccessor = zul::WriteAccessor<CZulTCPIPServerRep>;
