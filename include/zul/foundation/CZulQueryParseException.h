/*
 * Reports a failed parse of a query, with the message, the query text and a position all held in
 * the object itself, so that a copy depends on no outside buffer.
 */
#pragma once

#include <string_view>

#include <zul/foundation/CZulExceptionT.h>

/// A query text could not be understood. The text itself does not travel on a stream, and `Create` keeps only the
/// part that every exception has.
class CZulQueryParseException : public CZulExceptionT<CZulQueryParseException> {
 public:
  static constexpr const char* kClassName = "CZulQueryParseException";

  explicit CZulQueryParseException(TYPE type = TYPE::QueryParse, std::string_view queryText = {},
                                   std::string_view parseError = {}, int position = 0,
                                   std::source_location where = std::source_location::current());
  CZulQueryParseException(TYPE type, std::string_view queryText, std::string_view parseError, int position,
                          const char* file, int line);

  // This view and the next end at the first zero byte and point into this object; copy the text if
  // it is needed after the exception is gone.
  std::string_view GetQueryText() const { return m_QueryText; }
  std::string_view GetParseError() const { return m_ParseError; }
  int GetPosition() const { return m_Position; }

  void ReceiveFrom(CZulStream& stream) override;
  // Both ends of a stream must list the same fields in the same order, so a change here changes
  // the stream form.
  void Fields(auto& wire) { wire(m_ParseError, m_Position); }

 protected:
  std::string MessageText() const override;
  std::string ExtraDetail() const override;

 private:
  static constexpr int kErrorSize = 128;
  // Counts the terminator, which leaves room for 255 characters.
  static constexpr int kQuerySize = 256;

  char m_ParseError[kErrorSize]{};
  char m_QueryText[kQuerySize]{};
  int32_t m_Position;
};

extern template class CZulExceptionT<CZulQueryParseException>;
