#pragma once

#include <memory>

#include <zul/foundation/CZulDump.h>

namespace zul {
class File;
}

/// A dump that appends to "<process id>.log" in the server's log directory. What cannot be written is dropped.
class CZulPidDump : public CZulDump {
 public:
  CZulPidDump();

 protected:
  void RenderData(std::string_view text) override;
  void EndLine() override;
  /// Has nothing to do: text is written at once, so that it survives a crash of the process.
  void Flush() override {}

 private:
  std::shared_ptr<zul::File> m_File;
};
