#pragma once

#include <zul/values/CZulDateTime.h>

#include "commands/server/CZulServerCmdRep.h"

/// Fills the server table. It runs once, on the boot connection; sent to the local server it does nothing.
class CZulServerTableLoadCmdRep final : public CZulCmdRepT<CZulServerTableLoadCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulServerTableLoadCmdRep", .afterQueue = false};

  bool BeforeExecute(bool firstHop, bool direct) override;
  void Execute(CZulODBCConnection& database) override;
};
using CZulServerTableLoadCmd = CZulCmdT<CZulServerTableLoadCmdRep>;

/// Caches a record's row, unless it is cached already.
class CZulServerFetchCmdRep final : public CZulCmdRepT<CZulServerFetchCmdRep, CZulServerCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulServerFetchCmdRep", .fromPeers = true, .afterQueue = false};

  using CZulCmdRepT::CZulCmdRepT;

  /// The record with its data, once the reply is read.
  const CZulServer& Server() const { return m_Server; }

  void Reply(auto& wire) { wire(m_Server); }

  void Execute(CZulODBCConnection& database) override;

 private:
  bool Prepare(const CZulServer& server) override;

  CZulServer m_Server;
};
using CZulServerFetchCmd = CZulCmdT<CZulServerFetchCmdRep>;

/// Stores a new record, or a deleted one again under the DID that it had, and starts its service.
class CZulServerInsertCmdRep final : public CZulCmdRepT<CZulServerInsertCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{
      .name = "CZulServerInsertCmdRep", .login = true, .fromPeers = true, .afterQueue = false};

  CZulServerInsertCmdRep() = default;
  explicit CZulServerInsertCmdRep(const CZulServer& server, const CZulDateTime& timestamp = CZulDateTime::NoDate);

  const CZulServer& Server() const { return m_Server; }
  zul::DID DataID() const { return m_DID; }
  const CZulDateTime& Timestamp() const { return m_Timestamp; }

  void Request(auto& wire) { wire(m_Server, m_Timestamp); }
  void Reply(auto& wire) { wire(m_DID, m_Timestamp); }

  bool BeforeExecute(bool firstHop, bool direct) override;
  void Execute(CZulODBCConnection& database) override;
  bool AfterExecute(bool done, bool firstHop, bool direct) override;

 private:
  void PutInService() const;

  CZulServer m_Server;
  zul::DID m_DID = 0;
  CZulDateTime m_Timestamp = CZulDateTime::NoDate;
};
using CZulServerInsertCmd = CZulCmdT<CZulServerInsertCmdRep>;

/// Deletes a record and our copy of all that its server owns. The local server's own raises InvalidServer.
class CZulServerDeleteCmdRep final : public CZulCmdRepT<CZulServerDeleteCmdRep, CZulServerCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulServerDeleteCmdRep", .login = true, .fromPeers = true};

  using CZulCmdRepT::CZulCmdRepT;

  void Execute(CZulODBCConnection& database) override;

 private:
  void Check() const override;
  bool Prepare(const CZulServer& server) override;
  void Finish(const CZulServer& server) override;
};
using CZulServerDeleteCmd = CZulCmdT<CZulServerDeleteCmdRep>;

/// Asks a server what it can do, and notes the answer with its identifier.
class CZulServerGetInfoCmdRep final : public CZulCmdRepT<CZulServerGetInfoCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{
      .name = "CZulServerGetInfoCmdRep", .fromPeers = true, .afterQueue = false};

  CZulServerGetInfoCmdRep() = default;
  explicit CZulServerGetInfoCmdRep(const CZulServer& server);

  zul::LID ServerLID() const { return m_ServerLID; }
  bool AcceptsSubqueries() const { return m_AcceptsSubqueries; }

  void Request(auto& wire) { wire(m_ServerLID); }
  void Reply(auto& wire) { wire(m_AcceptsSubqueries); }

  void Execute(CZulODBCConnection& database) override;
  bool AfterExecute(bool done, bool firstHop, bool direct) override;

 private:
  zul::LID m_ServerLID = 0;
  bool m_AcceptsSubqueries = false;
};
using CZulServerGetInfoCmd = CZulCmdT<CZulServerGetInfoCmdRep>;
