#include <zul/foundation/CZulFileDump.h>

#include "foundation/CZulDumpRep.h"

namespace {

struct FileDumpRep : CZulDumpRep {
  FileDumpRep(std::FILE* openFile, bool ownsFile) : file(openFile), owned(ownsFile) {}
  FileDumpRep(const FileDumpRep&) = delete;
  FileDumpRep& operator=(const FileDumpRep&) = delete;
  ~FileDumpRep() {
    if (file && owned) std::fclose(file);
  }

  std::FILE* file;
  bool owned;
};

}  // namespace

CZulFileDump::CZulFileDump(const char* path)
    : CZulDump(std::make_shared<FileDumpRep>(std::fopen(path, "we"), /*ownsFile=*/true)) {}

CZulFileDump::CZulFileDump(std::FILE* file) : CZulDump(std::make_shared<FileDumpRep>(file, /*ownsFile=*/false)) {}

bool CZulFileDump::IsOpen() const { return RepAs<FileDumpRep>().file != nullptr; }

void CZulFileDump::RenderData(std::string_view text) {
  if (IsOpen() && !text.empty()) std::fwrite(text.data(), 1, text.size(), RepAs<FileDumpRep>().file);
}

void CZulFileDump::EndLine() { RenderData("\r\n"); }

void CZulFileDump::Flush() {
  if (IsOpen()) std::fflush(RepAs<FileDumpRep>().file);
}
