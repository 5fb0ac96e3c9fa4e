#pragma once

#include <type_traits>
#include <variant>

#include <zul/directory/CZulGroup.h>
#include <zul/servers/CZulServer.h>
#include <zul/values/CZulDateTime.h>

#include "commands/CZulCmdRepT.h"
#include "database/CZulODBCConnection.h"
#include "directory/EntityLogEntries.h"
#include "servers/LogHead.h"

/// A change to one user or group. Where it executes, it runs Check, Prepare, Execute, Finish and Propagate; on the way
/// to another server it runs Mirror once that has accepted it. Finish, Propagate and Mirror act as the system user,
/// because nothing may be refused any more, and the repeat on our copy skips Check. A server that is off line refuses
/// with NotWhileOffLine: nothing about users and groups is logged for later.
///
/// All this happens under the tables lock of the entity's server. So the changes to one server's entities, which often
/// touch several of them, run one at a time and reach our copy in their order. An entity's own lock is only taken for
/// the moment of reading or changing its data.
class CZulEntityCmdRep : public CZulCmdRep {
 public:
  /// The traits of a change that users ask the entity's server for.
  static constexpr zul::CommandTraits ChangeTraits(const char* name, bool rebuiltLogged = false) {
    return {.name = name,
            .login = true,
            .logged = true,
            .fromPeers = true,
            .afterQueue = false,
            .rebuiltLogged = rebuiltLogged};
  }

  /// What the record of a change holds besides the entity; a command that records a value names its type, and where
  /// its constructor takes something else, gives it through a static `FromRecord(value)`.
  using RecordValue = std::monostate;
  static const auto& FromRecord(const auto& value) { return value; }

  CZulEntityCmdRep() = default;
  /// With NoDate for `timestamp`, the entity's new time of modification, the executing server reads its own clock.
  explicit CZulEntityCmdRep(const CZulEntity& entity, const CZulDateTime& timestamp = CZulDateTime::NoDate);

  const zul::RecordedOID& Target() const { return m_Target; }
  const CZulDateTime& Timestamp() const { return m_Timestamp; }

  void Reply(auto& wire) { wire(m_Timestamp); }

  bool BeforeExecute(bool firstHop, bool direct) final;
  bool AfterExecute(bool done, bool firstHop, bool direct) final;

 protected:
  /// Raises unless the caller may make this change.
  virtual void Check() const = 0;
  /// Raises if the change cannot be made; false when there is nothing to change.
  virtual bool Prepare() = 0;
  /// Brings the cached data in line with the rows, and announces the change.
  virtual void Finish() = 0;
  /// What is left once the lock is released: carrying the change on to other things of the server, which takes
  /// commands of their own.
  virtual void Propagate() {}
  /// Repeats the change on the local copy.
  virtual void Mirror() = 0;

  /// The entity that is changed. These raise InvalidObject when there is none of that kind.
  CZulEntity Entity() const;
  CZulUser User() const;
  CZulGroup Group() const;
  /// Whether the entity is this server's own, and no copy.
  bool IsOwn() const;
  /// Whether the command came to this server from one of its clients, and not from another server; known from
  /// AfterExecute on.
  bool AtFirstHop() const { return m_FirstHop; }

  /// Raise a CZulSecurityException with `refusal` unless the effective user may administrate entities or, for the
  /// second, is the one who is changed.
  void RequireAdministrator(zul::Error refusal) const;
  void RequireSelfOrAdministrator(zul::Error refusal) const;

  /// The log entry of the change `Command`, whose record holds `value`, if the command records one.
  template <class Command>
  CZulLogEntry Recorded(const auto&... value) const {
    return zul::EntityLogEntry(m_Target, zul::LoggedEntityChange<Command>{value...});
  }

  /// Runs a zul::EntityUpdate on the entity's row.
  template <class Statement>
  void Store(CZulODBCConnection& database, const auto&... values) const {
    database.Borrow<Statement>().Execute(values..., m_Timestamp, m_Target.lid, m_Target.did);
  }

  /// Each marks the server's table as changed and tells the listeners. The first two give the entity its new time.
  void AnnounceInserted(const CZulEntity& entity) const;
  void AnnounceChanged(const CZulEntity& entity) const;
  void AnnounceDeleted(const CZulEntity& entity) const;

  zul::RecordedOID m_Target;
  CZulDateTime m_Timestamp = CZulDateTime::NoDate;

 private:
  /// Whether the command only repeats on our copy what the entity's server has done.
  bool IsMirrored() const;
  void MarkTableChanged(const CZulEntity& entity) const;

  /// Keeps the lock alive.
  CZulServer m_Server;
  bool m_FirstHop = false;
};

/// Sets one thing about an entity, the operation `kOperation` of its log. `Derived` adds its traits and the steps but
/// Mirror; this makes its log entry and repeats it on the local copy.
template <class Derived, auto kOperation, class Value, class Statement>
class CZulEntitySetCmdRepT : public CZulCmdRepT<Derived, CZulEntityCmdRep> {
 public:
  static constexpr auto kOp = kOperation;
  using Handle = CZulEntity;
  using RecordValue = Value;

  CZulEntitySetCmdRepT() = default;
  CZulEntitySetCmdRepT(const CZulEntity& entity, const Value& value,
                       const CZulDateTime& timestamp = CZulDateTime::NoDate)
      : CZulCmdRepT<Derived, CZulEntityCmdRep>(entity, timestamp), m_Value(value) {}

  const Value& GetValue() const { return m_Value; }

  void Request(auto& wire) { wire(this->m_Target, this->m_Timestamp, m_Value); }

  void Execute(CZulODBCConnection& database) override { this->template Store<Statement>(database, m_Value); }

  CZulLogEntry MakeLogEntry() const override { return this->template Recorded<Derived>(m_Value); }

 protected:
  void Mirror() override { CZulCmdT<Derived>(this->Entity(), m_Value, this->m_Timestamp).SendLocal(); }

  Value m_Value{};
};

namespace zul {

/// `Command` declares its `kOp`, names the entity by its `Handle`, and has the `RecordValue` of CZulEntityCmdRep or
/// its own. Replaying the record sends the command again, made from the entity alone where the record holds no value,
/// from the entity carried whole where the value is one, and otherwise from the entity and what `FromRecord` makes of
/// the value.
template <class Command>
struct LoggedEntityChange {
  using Head = EntityHead<std::remove_const_t<decltype(Command::kOp)>>;
  using Value = typename Command::RecordValue;
  static constexpr auto kOp = Command::kOp;

  Value value{};

  void Fields([[maybe_unused]] auto& wire) {
    if constexpr (!std::is_empty_v<Value>) wire(value);
  }
  void Replay(const Head& head) const { Replayed(head.entity).Send(head.destination); }

 private:
  CZulCmdT<Command> Replayed(const RecordedOID& entity) const {
    using Handle = typename Command::Handle;
    if constexpr (std::is_empty_v<Value>) {
      return CZulCmdT<Command>(Handle(entity.MakeOID()));
    } else if constexpr (std::is_same_v<Value, Handle>) {
      return CZulCmdT<Command>(value);
    } else {
      return CZulCmdT<Command>(Handle(entity.MakeOID()), Command::FromRecord(value));
    }
  }
};

}  // namespace zul
