/*
 * Appends dump text to a log file named after the process id, such as 1234.log. Failures to open
 * or write it are swallowed, and without a file the text is dropped.
 */
#include <system_error>

#include <zul/foundation/CZulPidDump.h>

#include "foundation/Directories.h"
#include "platform/File.h"
#include "platform/Process.h"

using namespace zul;

namespace {

std::shared_ptr<File> OpenLog() {
  try {
    const std::string name = std::to_string(CurrentProcessId()) + ".log";
    return std::make_shared<File>(JoinPath(LogDirectory(), name), File::Mode::Append);
  } catch (const std::system_error&) {
    return nullptr;
  }
}

}  // namespace

CZulPidDump::CZulPidDump() : m_File(OpenLog()) {}

void CZulPidDump::RenderData(std::string_view text) {
  try {
    if (m_File) m_File->Write(text);
  } catch (const std::system_error&) {
    // Diagnostics must not add failures of their own.
  }
}

void CZulPidDump::EndLine() { RenderData("\n"); }
