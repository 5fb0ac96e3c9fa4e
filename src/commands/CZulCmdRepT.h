#pragma once

#include <concepts>
#include <utility>

#include <zul/commands/CZulCmd.h>

#include "commands/CZulCmdRep.h"
#include "foundation/Wire.h"

/// Gives a command its registry entry, its clone and its stream forms, from its `kTraits`, `Request` and `Reply`.
/// `Base` is for what a family of commands has in common. A command needs a default constructor, and one virtual
/// function that is defined out of line.
template <class Derived, class Base = CZulCmdRep>
class CZulCmdRepT : public Base {
 public:
  static const CZulClassInfo kClassInfo;

  const zul::CommandTraits& Traits() const override { return Derived::kTraits; }
  const CZulClassInfo* GetClassInfo() const override { return &kClassInfo; }
  CZulRep* Clone() const override { return new Derived(Self()); }

  void SendTo(CZulStream& stream) const override {
    CZulCmdRep::SendTo(stream);
    Payload(zul::WireWriter{stream});
  }

  void ReceiveFrom(CZulStream& stream) override {
    CZulCmdRep::ReceiveFrom(stream);
    Payload(zul::WireReader{stream});
  }

  CZulCmdRepT() { Require(); }
  /// Passes its arguments on to `Base`.
  template <class First, class... Rest>
  requires(!std::derived_from<std::remove_cvref_t<First>, CZulCmdRepT>) explicit CZulCmdRepT(First&& first,
                                                                                             Rest&&... rest)
      : Base(std::forward<First>(first), std::forward<Rest>(rest)...) {
    Require();
  }

 private:
  static CZulStreamable* CreateObject() {
    auto* command = new Derived;
    command->SetRequirements(Derived::kTraits.rebuiltLogin, Derived::kTraits.rebuiltLogged);
    return command;
  }

  void Require() { this->SetRequirements(Derived::kTraits.login, Derived::kTraits.logged); }
  Derived& Self() const { return const_cast<Derived&>(static_cast<const Derived&>(*this)); }

  void Payload(auto wire) const {
    if (wire.stream.IsOutgoing()) {
      Self().Request(wire);
    } else {
      Self().Reply(wire);
    }
  }
};

template <class Derived, class Base>
const CZulClassInfo CZulCmdRepT<Derived, Base>::kClassInfo{Derived::kTraits.name, &CreateObject};

/// The handle of one class of command, built from the arguments of that class's constructor:
///
///     using CZulServerGetMoreDIDsCmd = CZulCmdT<CZulServerGetMoreDIDsCmdRep>;
///     const DID first = CZulServerGetMoreDIDsCmd(server, count).Send(lid)->FirstDID();
template <class Command>
class CZulCmdT : public CZulCmd {
 public:
  template <class... Arguments>
  requires std::constructible_from<Command, Arguments...>
  explicit CZulCmdT(Arguments&&... arguments) : CZulCmd(new Command(std::forward<Arguments>(arguments)...)) {}

  /// A reply may come in a new representation, so do not keep this pointer across a send.
  Command* operator->() const { return RepAs<Command>(); }

  /// Sends the command to the server `destination`, waits for the reply and throws what the server raised.
  CZulCmdT& Send(zul::LID destination) {
    SendToServer(destination);
    return *this;
  }
  CZulCmdT& SendLocal() {
    SendToLocalServer();
    return *this;
  }

  /// Runs only the database body, inside the caller's transaction: for one command that is part of another.
  CZulCmdT& RunOn(CZulODBCConnection& database) {
    RepAs<CZulCmdRep>()->Execute(database);
    return *this;
  }

  /// For a replayed change: the local copy is not refreshed.
  CZulCmdT& WithoutRecursion() {
    SetNoRecurse(true);
    return *this;
  }
};
