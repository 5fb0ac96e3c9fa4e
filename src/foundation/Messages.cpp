#include "foundation/Messages.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace zul {
namespace {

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

constinit std::atomic<MessageHook> messageHook = WriteToStandardError;

}  // namespace

bool ShowMessage(const Message& message) { return messageHook.load()(message); }

MessageHook SetMessageHook(MessageHook hook) { return messageHook.exchange(hook); }

}  // namespace zul
