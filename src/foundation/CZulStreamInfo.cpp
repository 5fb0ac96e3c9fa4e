/*
 * Sends, receives and dumps the header that opens a stream, with one Fields function fixing the
 * order of the members for both directions.
 */
#include "foundation/CZulStreamInfo.h"

#include <bit>

#include <zul/foundation/CZulDump.h>

#include "foundation/Wire.h"

using namespace zul;

static_assert(std::endian::native == std::endian::little, "the header that is sent says little endian");

void CZulStreamInfo::SendTo(CZulStream& stream) const {
  WireWriter wire{stream};
  // Fields cannot be const because receiving uses it too, hence the cast. It passes 2 + 4 + 4 + 1
  // + 1 + 1 = 13 bytes.
  const_cast<CZulStreamInfo*>(this)->Fields(wire);
}

void CZulStreamInfo::ReceiveFrom(CZulStream& stream) {
  WireReader wire{stream};
  Fields(wire);
}

void CZulStreamInfo::Dump(CZulDump& dump) const {
  const char* unicode = m_Unicode ? "ON" : "OFF";
  // Whatever is neither CR nor LF, even an unknown value from a peer, is shown as CRLF.
  const char* lineStyle = m_LineStyle == CZulStream::CR ? "CR" : m_LineStyle == CZulStream::LF ? "LF" : "CRLF";
  const BriefScope scope(dump, "CZulStreamInfo: Version ");
  if (scope.WasVerbose()) {
    dump << m_MajorVersion << "." << m_MinorVersion << endl;
    dump << "             Byte order " << (m_BigEndian ? "Big" : "Little") << " endian" << endl;
    dump << "                Unicode " << unicode << endl;
    dump << "       Line termination " << lineStyle << endl;
  } else {
    dump << "v" << m_MajorVersion << "." << m_MinorVersion << ", endian: " << (m_BigEndian ? "BIG" : "LITTLE")
         << ", unicode: " << unicode << ", eol: " << lineStyle;
  }
}
