#pragma once

#include <memory>
#include <string>
#include <tuple>
#include <type_traits>

#include "platform/Process.h"
#include "support/Parcel.h"

namespace zul::test {

/// A freshly executed copy of the test program that runs one function. Its failed expectations are the test's.
/// Destruction kills it.
class ChildProcess {
 public:
  /// Takes the function and its arguments out of the first parcel and puts the result into the second.
  using Entry = void (*)(Parcel& call, Parcel& result);
  static constexpr std::string_view kOption = "--child";

  /// `call` starts with the Entry.
  ChildProcess(const Environment& environment, const Parcel& call);
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ~ChildProcess();

  /// The child's side.
  static int Main(const std::string& name);

  uint32_t Id() const;
  bool IsAlive() const;
  void Signal(int signal);
  /// `kill -9`; returns when the child is gone.
  void Kill();
  /// Waits for an end of any kind: the exit code, or minus the signal.
  int Join();

 protected:
  Parcel WaitForResult();

 private:
  class State;
  std::unique_ptr<State> m_State;
};

template <class Result = void>
class [[nodiscard]] Child : public ChildProcess {
 public:
  using ChildProcess::ChildProcess;

  /// What the function returned. Any other end of the child ends the test with a failure.
  Result Wait() {
    Parcel result = WaitForResult();
    if constexpr (!std::is_void_v<Result>) return result.Take<Result>();
  }
};

namespace detail {

template <class Result, class... Parameters>
void Enter(Parcel& call, Parcel& result) {
  const auto function = call.Take<Result (*)(Parameters...)>();
  std::tuple<std::decay_t<Parameters>...> arguments{call.Take<std::decay_t<Parameters>>()...};
  if constexpr (std::is_void_v<Result>) {
    std::apply(function, arguments);
  } else {
    result.Put(std::apply(function, arguments));
  }
}

template <class Result, class... Parameters>
Child<Result> Start(const Environment& environment, Result (*function)(Parameters...),
                    const std::decay_t<Parameters>&... arguments) {
  Parcel call;
  call.Put<ChildProcess::Entry>(&Enter<Result, Parameters...>);
  call.Put(function);
  (call.Put(arguments), ...);
  return {environment, call};
}

}  // namespace detail

/// A function of the test program (not one of the library), or a lambda that captures nothing.
template <class T>
concept PlainFunction = requires(T function) {
  +function;
};

/// Starts `function(arguments...)` in a child, in this test's instance unless the environment says otherwise.
/// Arguments and result are what a Parcel can carry.
auto Spawn(const Environment& environment, PlainFunction auto function, const auto&... arguments) {
  return detail::Start(environment, +function, arguments...);
}
auto Spawn(PlainFunction auto function, const auto&... arguments) { return detail::Start({}, +function, arguments...); }

/// Runs it to its end and gives its result.
auto InChild(const Environment& environment, PlainFunction auto function, const auto&... arguments) {
  return Spawn(environment, function, arguments...).Wait();
}
auto InChild(PlainFunction auto function, const auto&... arguments) { return Spawn(function, arguments...).Wait(); }

}  // namespace zul::test
