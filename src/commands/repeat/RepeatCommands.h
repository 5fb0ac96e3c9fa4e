#pragma once

#include <zul/values/CZulDateTime.h>
#include <zul/values/CZulOID.h>

#include "commands/CZulCmdRepT.h"
#include "servers/LogHead.h"

class CZulEventRepeatSpec;

// The commands that store, read, check and drop repeat specifications. A specification is one row of
// ZULEventRepeats; its events name it by their "_Repeat" value. Where the specification's server is reached (or stood
// in for while it is off line) a change is queued in that server's command cache and the copy in memory follows at
// once; the first server on the way to another server keeps a copy of what that server stored. Another server may
// change only the specifications that this one serves.

/// Stores a new specification, or a deleted one again under its original DID. A specification without a DID gets one
/// where it is queued, and the reply brings it back with the time stamp; NoDate for the time stamp stands for the
/// executing server's clock.
class CZulEventRepeatInsertCmdRep final : public CZulCmdRepT<CZulEventRepeatInsertCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{
      .name = "CZulEventRepeatInsertCmdRep", .login = true, .logged = true, .fromPeers = true, .rebuiltLogged = false};

  CZulEventRepeatInsertCmdRep() = default;
  CZulEventRepeatInsertCmdRep(const CZulEventRepeatSpec& spec, const CZulDateTime& timeStamp,
                              const CZulLogEntry& entry);
  /// For a replayed change: nothing is logged.
  CZulEventRepeatInsertCmdRep(const CZulEventRepeatSpec& spec, const CZulDateTime& timeStamp);

  const CZulOID& Spec() const { return m_Spec; }
  zul::DID DataID() const { return m_DID; }
  const CZulDateTime& Timestamp() const { return m_Timestamp; }

  void Request(auto& wire) { wire(m_Spec, m_Timestamp); }
  void Reply(auto& wire) { wire(m_DID, m_Timestamp); }

  bool BeforeExecute(bool firstHop, bool direct) override;
  bool QueueRequest() override;
  void Execute(CZulODBCConnection& database) override;
  bool AfterExecute(bool done, bool firstHop, bool direct) override;
  CZulLogEntry MakeLogEntry() const override;
  /// The record is made once the specification has its DID, so that its server stores it under the same one.
  void Log() override;

  /// The records of an insert for `destination`, which carry the specification whole; the queued one also has the
  /// time stamp of its row. The specification needs its DID.
  static CZulLogEntry Logged(zul::LID destination, const CZulEventRepeatSpec& spec);
  static CZulLogEntry Queued(zul::LID destination, const CZulEventRepeatSpec& spec, const CZulDateTime& timeStamp);

 private:
  void GiveDID();

  CZulOID m_Spec;
  CZulDateTime m_Timestamp = CZulDateTime::NoDate;
  zul::DID m_DID = 0;
  CZulLogEntry m_Entry;
  bool m_Logged = true;
};
using CZulEventRepeatInsertCmd = CZulCmdT<CZulEventRepeatInsertCmdRep>;

/// Reads a specification with its data and its events. What is held in memory with a known time stamp is answered
/// without the database. A deleted specification raises InvalidObject, and so does one without a row; a first server
/// that has no copy of another server's specification asks that server once, and keeps what it answers.
class CZulEventRepeatFetchCmdRep final : public CZulCmdRepT<CZulEventRepeatFetchCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulEventRepeatFetchCmdRep", .fromPeers = true};

  CZulEventRepeatFetchCmdRep() = default;
  explicit CZulEventRepeatFetchCmdRep(const CZulEventRepeatSpec& spec);

  /// The specification, with its data installed.
  const CZulOID& Spec() const { return m_Spec; }
  const zul::RecordedOID& Reference() const { return m_Reference; }

  void Request(auto& wire) { wire(m_Reference); }
  void Reply(auto& wire) { wire(m_Spec); }

  bool BeforeExecute(bool firstHop, bool direct) override;
  void Execute(CZulODBCConnection& database) override;
  bool AfterExecute(bool done, bool firstHop, bool direct) override;

 private:
  CZulOID m_Spec;
  zul::RecordedOID m_Reference{};
};
using CZulEventRepeatFetchCmd = CZulCmdT<CZulEventRepeatFetchCmdRep>;

/// Whether a server has a specification, and its time stamp. A specification held in memory is answered from there.
/// Where it ends, the server's table of identifiers follows the answer.
class CZulEventRepeatVerifyCmdRep final : public CZulCmdRepT<CZulEventRepeatVerifyCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulEventRepeatVerifyCmdRep", .login = true, .fromPeers = true};

  CZulEventRepeatVerifyCmdRep() = default;
  CZulEventRepeatVerifyCmdRep(zul::LID lid, zul::DID did);
  explicit CZulEventRepeatVerifyCmdRep(const CZulEventRepeatSpec& spec);

  zul::OIDKey Key() const { return {m_LID, m_DID}; }
  bool Exists() const { return m_Exists; }
  /// NoDate when it does not exist.
  const CZulDateTime& LastModified() const { return m_LastModified; }

  void Request(auto& wire) { wire(m_LID, m_DID); }
  void Reply(auto& wire) {
    wire(m_Exists);
    if (m_Exists) wire(m_LastModified);
  }

  bool BeforeExecute(bool firstHop, bool direct) override;
  void Execute(CZulODBCConnection& database) override;
  bool AfterExecute(bool done, bool firstHop, bool direct) override;

 private:
  zul::LID m_LID = 0;
  zul::DID m_DID = 0;
  CZulDateTime m_LastModified = CZulDateTime::NoDate;
  bool m_Exists = false;
};
using CZulEventRepeatVerifyCmd = CZulCmdT<CZulEventRepeatVerifyCmdRep>;

/// Deletes a specification. Its identifier stays, with DID 0; the events keep their "_Repeat" values.
class CZulEventRepeatDeleteCmdRep final : public CZulCmdRepT<CZulEventRepeatDeleteCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{
      .name = "CZulEventRepeatDeleteCmdRep", .login = true, .logged = true, .fromPeers = true, .rebuiltLogged = false};

  CZulEventRepeatDeleteCmdRep() = default;
  CZulEventRepeatDeleteCmdRep(const CZulEventRepeatSpec& spec, const CZulLogEntry& entry);
  CZulEventRepeatDeleteCmdRep(zul::LID lid, zul::DID did, const CZulLogEntry& entry);

  zul::OIDKey Key() const { return {m_LID, m_DID}; }

  void Request(auto& wire) { wire(m_LID, m_DID); }

  bool BeforeExecute(bool firstHop, bool direct) override;
  bool QueueRequest() override;
  void Execute(CZulODBCConnection& database) override;
  bool AfterExecute(bool done, bool firstHop, bool direct) override;
  CZulLogEntry MakeLogEntry() const override;

  static CZulLogEntry Logged(zul::LID destination, const CZulEventRepeatSpec& spec);
  static CZulLogEntry Queued(zul::LID destination, zul::LID lid, zul::DID did);

 private:
  zul::LID m_LID = 0;
  zul::DID m_DID = 0;
  CZulLogEntry m_Entry;
};
using CZulEventRepeatDeleteCmd = CZulCmdT<CZulEventRepeatDeleteCmdRep>;

/// Drops this server's copy of another server's specification, which that server no longer has. The identifier keeps
/// its DID, and nothing else is told.
class CZulEventRepeatDeleteLocalCmdRep final : public CZulCmdRepT<CZulEventRepeatDeleteLocalCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulEventRepeatDeleteLocalCmdRep", .login = true};

  CZulEventRepeatDeleteLocalCmdRep() = default;
  explicit CZulEventRepeatDeleteLocalCmdRep(const CZulEventRepeatSpec& spec);
  CZulEventRepeatDeleteLocalCmdRep(zul::LID lid, zul::DID did);

  /// The record that drops our copy of another server's specification.
  static CZulLogEntry Queued(zul::LID destination, zul::LID lid, zul::DID did);

  zul::OIDKey Key() const { return {m_LID, m_DID}; }

  void Request(auto& wire) { wire(m_LID, m_DID); }

  bool QueueRequest() override;
  void Execute(CZulODBCConnection& database) override;
  bool AfterExecute(bool done, bool firstHop, bool direct) override;

 private:
  zul::LID m_LID = 0;
  zul::DID m_DID = 0;
};
using CZulEventRepeatDeleteLocalCmd = CZulCmdT<CZulEventRepeatDeleteLocalCmdRep>;

/// Deletes the rows of every specification of one server, at once and without the queue.
class CZulEventRepeatDeleteAllCmdRep final : public CZulCmdRepT<CZulEventRepeatDeleteAllCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulEventRepeatDeleteAllCmdRep", .rebuiltLogin = true};

  CZulEventRepeatDeleteAllCmdRep() = default;
  explicit CZulEventRepeatDeleteAllCmdRep(zul::LID lid);

  /// The server whose specifications go.
  zul::LID ServerLID() const { return m_LID; }

  void Request(auto& wire) { wire(m_LID); }

  void Execute(CZulODBCConnection& database) override;

 private:
  zul::LID m_LID = 0;
};
using CZulEventRepeatDeleteAllCmd = CZulCmdT<CZulEventRepeatDeleteAllCmdRep>;
