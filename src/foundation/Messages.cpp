/*
 * Sends messages and exceptions through two hooks that hold for the whole process, and turns a
 * failure into text. The hooks are atomics, so one thread can replace a hook while another
 * reports; a call already under way finishes with the hook it loaded.
 */
#include "foundation/Messages.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include <zul/foundation/CZulException.h>
#include <zul/foundation/CZulODBCException.h>
#include <zul/foundation/CZulOSException.h>

namespace zul {

bool WriteToStandardError(const Message& message) {
  std::string output;
  for (const std::string_view part : {message.title, message.text, message.details}) {
    output += part;
    // The parts "a", "" and "b\n" give "a\nb\n": an empty part leaves no blank line.
    if (!part.empty() && !part.ends_with('\n')) output += '\n';
  }
  std::erase(output, '\r');
  std::fputs(output.c_str(), stderr);
  return false;
}

namespace {

// Set before any constructor of a static object runs, so that those can report too. ShowMessage
// calls it unchecked, so it must not become null.
constinit std::atomic<MessageHook> messageHook = WriteToStandardError;
constinit std::atomic<ExceptionHook> exceptionHook = nullptr;

}  // namespace

bool ShowMessage(const Message& message) { return messageHook.load()(message); }

MessageHook SetMessageHook(MessageHook hook) { return messageHook.exchange(hook); }

void ShowException(const CZulException& exception, std::string_view extraDetail, const CZulString& caughtFile,
                   int caughtLine) {
  // Loaded once, so that the pointer tested is the one called, even if the hook is cleared in
  // between.
  if (const ExceptionHook hook = exceptionHook.load()) return hook(exception, extraDetail, caughtFile, caughtLine);
  exception.ShowMessage();
}

ExceptionHook SetExceptionHook(ExceptionHook hook) { return exceptionHook.exchange(hook); }

std::string Describe(const std::exception& failure) {
  std::string text = failure.what();
  if (const auto* refusal = dynamic_cast<const CZulODBCException*>(&failure)) {
    text.append(" ").append(refusal->GetSQLError());
  } else if (const auto* system = dynamic_cast<const CZulOSException*>(&failure); system && system->GetOSErrorValue()) {
    // Error 2 on Linux adds ": No such file or directory"; a value of 0 adds nothing.
    text.append(": ").append(std::strerror(system->GetOSErrorValue()));
  }
  return text;
}

}  // namespace zul
