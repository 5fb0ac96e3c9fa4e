#pragma once

#include <exception>
#include <string>
#include <string_view>

class CZulException;
class CZulString;

namespace zul {

/// Something that the library has to tell the user. Showing it needs no shared heap, whose failure may be the news.
struct Message {
  std::string_view title;
  std::string_view text;
  /// Offered on request.
  std::string_view details = {};
  /// Asks "Retry" or "Cancel" instead of offering "OK".
  bool offerRetry = false;
};

/// Returns when the user has answered: true for "Retry".
bool ShowMessage(const Message& message);
/// The way of a process that has no person to ask: it never retries.
bool WriteToStandardError(const Message& message);

/// Replaces the way in which this process shows messages, and returns the former one. The first writes to standard
/// error and never retries.
using MessageHook = bool (*)(const Message& message);
MessageHook SetMessageHook(MessageHook hook);

/// Shows an exception in the error dialog, with the place where it was caught; `extraDetail` goes before the details
/// that every exception has. Without a hook the exception shows its message box.
void ShowException(const CZulException& exception, std::string_view extraDetail, const CZulString& caughtFile,
                   int caughtLine);
using ExceptionHook = void (*)(const CZulException& exception, std::string_view extraDetail,
                               const CZulString& caughtFile, int caughtLine);
ExceptionHook SetExceptionHook(ExceptionHook hook);

/// The message, with what the database or the system said.
std::string Describe(const std::exception& failure);

}  // namespace zul
