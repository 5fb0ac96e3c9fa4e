#include "foundation/Messages.h"

#include <atomic>
#include <cstdio>
#include <string>

#include <zul/foundation/CZulException.h>

namespace zul {

bool WriteToStandardError(const Message& message) {
  std::string output;
  for (const std::string_view part : {message.title, message.text, message.details}) {
    output += part;
    if (!part.empty() && !part.ends_with('\n')) output += '\n';
  }
  std::erase(output, '\r');
  std::fputs(output.c_str(), stderr);
  return false;
}

namespace {

constinit std::atomic<MessageHook> messageHook = WriteToStandardError;
constinit std::atomic<ExceptionHook> exceptionHook = nullptr;

}  // namespace

bool ShowMessage(const Message& message) { return messageHook.load()(message); }

MessageHook SetMessageHook(MessageHook hook) { return messageHook.exchange(hook); }

void ShowException(const CZulException& exception, std::string_view extraDetail, const CZulString& caughtFile,
                   int caughtLine) {
  if (const ExceptionHook hook = exceptionHook.load()) return hook(exception, extraDetail, caughtFile, caughtLine);
  exception.ShowMessage();
}

ExceptionHook SetExceptionHook(ExceptionHook hook) { return exceptionHook.exchange(hook); }

}  // namespace zul
