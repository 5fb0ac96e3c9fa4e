#pragma once

#include <type_traits>

#include <zul/values/CZulDateTime.h>

#include "commands/server/CZulServerCmdRep.h"
#include "database/CZulODBCConnection.h"
#include "foundation/Atomic.h"
#include "servers/CZulServerRep.h"

/// Changes part of a server record: the row first, then the cached data. A change to what is there already does
/// nothing.
class CZulServerChangeCmdRep : public CZulServerCmdRep {
 public:
  CZulServerChangeCmdRep() = default;
  /// With NoDate for `timestamp`, the record's new time of modification, the executing server reads its own clock.
  CZulServerChangeCmdRep(const CZulServer& server, const CZulDateTime& timestamp);

  const CZulDateTime& Timestamp() const { return m_Timestamp; }

  void Reply(auto& wire) { wire(m_Timestamp); }

  bool AfterExecute(bool done, bool firstHop, bool direct) override;

 protected:
  /// As a rule a change takes the right to manage servers.
  void Check() const override;
  bool Prepare(const CZulServer& server) override;
  void Finish(const CZulServer& server) override;

  virtual bool Changes(CZulServerRep& data) const = 0;
  virtual void Apply(CZulServerRep& data) const = 0;
  /// What follows the change here. As a rule the listeners are told.
  virtual void Announce(const CZulServer& server) const;
  /// Repeats on the local copy what another server has done.
  virtual void Mirror(const CZulServer& server) const = 0;

  /// Runs a zul::ServerUpdate on the record's row.
  template <class Statement>
  void Store(CZulODBCConnection& database, const auto&... values) const {
    const CZulServer server = Record();
    database.Borrow<Statement>().Execute(values..., m_Timestamp, server.GetLocationID(), server.GetDataID());
  }

  CZulDateTime m_Timestamp = CZulDateTime::NoDate;
};

/// Sets one column of a server record. `Derived` adds its traits and says where the value is cached; `Base` is for
/// what some of these have in common.
template <class Derived, class Value, class Statement, class Base = CZulServerChangeCmdRep>
class CZulServerSetCmdRepT : public CZulCmdRepT<Derived, Base> {
 public:
  CZulServerSetCmdRepT() = default;
  CZulServerSetCmdRepT(const CZulServer& server, const Value& value,
                       const CZulDateTime& timestamp = CZulDateTime::NoDate)
      : CZulCmdRepT<Derived, Base>(server, timestamp), m_Value(value) {}

  const Value& GetValue() const { return m_Value; }

  void Request(auto& wire) { wire(this->m_RecordLID, this->m_RecordDID, m_Value, this->m_Timestamp); }

  void Execute(CZulODBCConnection& database) override { this->template Store<Statement>(database, m_Value); }

 protected:
  /// A text is taken as the row keeps it, so that the cached data holds the same.
  bool Prepare(const CZulServer& server) override {
    if constexpr (std::is_same_v<Value, CZulString>) m_Value = CZulServerRep::AsStored(m_Value);
    return Base::Prepare(server);
  }

  virtual std::conditional_t<std::is_arithmetic_v<Value>, zul::Atomic<Value>, Value>& Cached(
      CZulServerRep& data) const = 0;

  bool Changes(CZulServerRep& data) const override { return Cached(data) != m_Value; }
  void Apply(CZulServerRep& data) const override { Cached(data) = m_Value; }
  void Mirror(const CZulServer& server) const override {
    CZulCmdT<Derived>(server, m_Value, this->m_Timestamp).SendLocal();
  }

  Value m_Value{};
};
