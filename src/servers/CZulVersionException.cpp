/*
 * Carries the expected and the found version, with the name of the class they concern, and renders
 * them for a message, a dump and a detail text. Construction does more than fill fields: given a
 * server that is not null, it also records the mismatch on that server and writes it to the log.
 * The constructor that takes a source location hands over to the one with file and line, so both
 * have these effects.
 */
#include <zul/foundation/CZulManagerClientDump.h>
#include <zul/servers/CZulVersionException.h>

#include "foundation/ExceptionTemplate.h"
#include "foundation/Text.h"

using namespace zul;

template class CZulExceptionT<CZulVersionException, CZulConnectionException>;

// Sets the error type alone: no server is marked and nothing is logged.
CZulVersionException::CZulVersionException() : CZulExceptionT(Error::VersionMismatch) {}

CZulVersionException::CZulVersionException(TYPE type, const CZulServer& server, uint32_t majorExpected,
                                           uint32_t minorExpected, uint32_t majorFound, uint32_t minorFound,
                                           std::string_view className, std::source_location where)
    : CZulVersionException(type, server, majorExpected, minorExpected, majorFound, minorFound, className,
                           where.file_name(), static_cast<int>(where.line())) {}

CZulVersionException::CZulVersionException(TYPE type, const CZulServer& server, uint32_t majorExpected,
                                           uint32_t minorExpected, uint32_t majorFound, uint32_t minorFound,
                                           std::string_view className, const char* file, int line)
    : CZulExceptionT(type, server, /*osError=*/0, file, line),
      m_MajorExpected(majorExpected),
      m_MinorExpected(minorExpected),
      m_MajorFound(majorFound),
      m_MinorFound(minorFound) {
  // The name is copied into the exception's own buffer, so the caller's view need not outlive the
  // throw.
  CopyText(className, m_ClassName, kClassNameSize);
  // Without a server the exception still carries both versions, but there is nothing to mark, and
  // the log entry is left out too.
  if (server.IsNull()) return;
  // In a connection's handshake the local version is the expected one and the remote version the
  // found one. A local 7.2 that meets a remote 8.0 is recorded and logged as expected 7.2, found
  // 8.0.
  server.SetVersionMismatch(majorExpected, minorExpected, majorFound, minorFound);
  CZulManagerClientDump log;
  log << brief << "Version Mismatch" << endl;
  log << "   Expected: " << majorExpected << "." << minorExpected << endl;
  log << "   Found: " << majorFound << "." << minorFound << endl;
}

char* CZulVersionException::GetVersionedClassName(char* buffer, int size) const {
  return CopyText(m_ClassName, buffer, size);
}

char16_t* CZulVersionException::GetVersionedClassName(char16_t* buffer, int size) const {
  return CopyText(m_ClassName, buffer, size);
}

// Unlike the other failures of a connection, this one is shown.
void CZulVersionException::ShowMessage() const { CZulException::ShowMessage(); }

void CZulVersionException::ShowMessage(const CZulString& caughtFile, int caughtLine) const {
  CZulException::ShowMessage(caughtFile, caughtLine);
}

void CZulVersionException::Dump(CZulDump& dump) const {
  dump << endl << "ZulVersionException: " << what() << endl;
  dump << "    Versioned class: " << m_ClassName << endl;
  dump << "           Expected: " << m_MajorExpected << ", " << m_MinorExpected << endl;
  dump << "              Found: " << m_MajorFound << ", " << m_MinorFound << endl;
  dump << "               File: " << GetFile() << endl;
  dump << "               Line: " << GetLine() << endl;
}

std::string CZulVersionException::MessageText() const {
  return Format("%s\n\nVersioned class:  %s\nExpected: %u.%u,  found: %u.%u\n     File:  %s\n     Line:  %d\n", what(),
                m_ClassName, m_MajorExpected, m_MinorExpected, m_MajorFound, m_MinorFound, GetFile(), GetLine());
}

// Holds only what is particular to this exception. MessageText adds what(), file and line, and
// breaks its lines with a bare newline, where this text uses a carriage return as well.
std::string CZulVersionException::ExtraDetail() const {
  return Format("Versioned class:  %s\r\nExpected: %u.%u,  found: %u.%u", m_ClassName, m_MajorExpected, m_MinorExpected,
                m_MajorFound, m_MinorFound);
}
