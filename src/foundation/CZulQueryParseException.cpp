/*
 * Reports a query that failed to parse, with its text, the parse error and the position.
 * Construction always ends in the overload that takes file and line, which fills the fixed buffers
 * that the message functions later print.
 */
#include <zul/foundation/CZulQueryParseException.h>

#include "foundation/ExceptionTemplate.h"
#include "foundation/Text.h"

using namespace zul;

template class CZulExceptionT<CZulQueryParseException>;

CZulQueryParseException::CZulQueryParseException(TYPE type, std::string_view queryText, std::string_view parseError,
                                                 int position, std::source_location where)
    : CZulQueryParseException(type, queryText, parseError, position, where.file_name(),
                              static_cast<int>(where.line())) {}

CZulQueryParseException::CZulQueryParseException(TYPE type, std::string_view queryText, std::string_view parseError,
                                                 int position, const char* file, int line)
    : CZulExceptionT(type, file, line), m_Position(position) {
  // Copies both texts, so the caller's views need not outlive the constructor; text beyond a
  // buffer's size does not fit.
  CopyText(parseError, m_ParseError, kErrorSize);
  CopyText(queryText, m_QueryText, kQuerySize);
}

void CZulQueryParseException::ReceiveFrom(CZulStream& stream) {
  CZulExceptionT::ReceiveFrom(stream);
  // Empties what the object held before, so a received exception prints an empty query text next
  // to its error and position.
  m_QueryText[0] = '\0';
}

std::string CZulQueryParseException::MessageText() const {
  return Format("%s\n\n Query text:  %s\n   Position:  %d\nParse error:  %s\n       File:  %s\n       Line:  %d\n",
                what(), m_QueryText, m_Position, m_ParseError, GetFile(), GetLine());
}

std::string CZulQueryParseException::ExtraDetail() const {
  return Format("Query Text: \"%s\", Parse Error: \"%s\", at character position %d\r\n%s", m_QueryText, m_ParseError,
                m_Position, what());
}
