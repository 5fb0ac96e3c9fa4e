#pragma once

#include <zul/foundation/CZulDump.h>

/// A dump that discards what it is given.
class CZulDebuggerDump : public CZulDump {
 protected:
  void RenderData(std::string_view text) override;
  void EndLine() override;
  void Flush() override;
};
