#pragma once

#include <atomic>

#include <zul/foundation/CZulDump.h>
#include <zul/foundation/CZulString.h>

/// The library's log: hands each line, when `endl` finishes it, to the application's callback.
class CZulManagerClientDump : public CZulDump {
 public:
  using LogCallback = void (*)(CZulString line, int emphasisLevel);

  /// Of this process, and called on the thread that ends the line. While it is null, lines are discarded.
  static std::atomic<LogCallback> m_LogCallback;

  CZulManagerClientDump();

 protected:
  void RenderData(std::string_view text) override;
  void EndLine() override;
  void Flush() override;
};
