#pragma once

#include <string_view>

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

/// Replaces the way in which this process shows messages, and returns the former one. The first writes to standard
/// error and never retries.
using MessageHook = bool (*)(const Message& message);
MessageHook SetMessageHook(MessageHook hook);

}  // namespace zul
