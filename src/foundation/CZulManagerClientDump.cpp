/*
 * Collects dump text in a line buffer and hands it to a process-wide callback at the end of a
 * line. EndLine leaves the buffer filled; Flush empties it.
 */
#include <zul/foundation/CZulManagerClientDump.h>

#include "foundation/CZulDumpRep.h"
#include "foundation/Text.h"

namespace {

struct LineDumpRep : CZulDumpRep {
  std::string line;
};

}  // namespace

constinit std::atomic<CZulManagerClientDump::LogCallback> CZulManagerClientDump::m_LogCallback = nullptr;

CZulManagerClientDump::CZulManagerClientDump() : CZulDump(std::make_shared<LineDumpRep>()) {}

void CZulManagerClientDump::RenderData(std::string_view text) { RepAs<LineDumpRep>().line += text; }

void CZulManagerClientDump::EndLine() {
  // Reads the atomic once, so that the callback tested is also the one called.
  if (const LogCallback callback = m_LogCallback) {
    callback(zul::CutToSize(RepAs<LineDumpRep>().line, CZulString::kMaxLength), GetEmphasisLevel());
  }
}

void CZulManagerClientDump::Flush() { RepAs<LineDumpRep>().line.clear(); }
