#pragma once

#include <cstdio>

#include <zul/foundation/CZulDump.h>

/// A dump into a file, with lines that end in CR LF. Diagnostics must not add failures of their own, so what cannot
/// be written is dropped.
class CZulFileDump : public CZulDump {
 public:
  /// Creates or empties the file, and closes it when the last copy of the dump goes.
  explicit CZulFileDump(const char* path);
  /// The caller keeps `file` open while the dump is in use, and closes it.
  explicit CZulFileDump(std::FILE* file);

  bool IsOpen() const;

 protected:
  void RenderData(std::string_view text) override;
  void EndLine() override;
  void Flush() override;
};
