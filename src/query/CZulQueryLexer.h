#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include <zul/foundation/CZulDiagObject.h>
#include <zul/foundation/CZulIString.h>

/// One token of a query text, as a scan of the lexer found it.
class CZulQueryToken : public CZulDiagObject {
 public:
  /// Stored nowhere; the numbers only order the dump's labels. Some kinds have no scanner: every relational operator
  /// is one RelationalOperator token whose text says which.
  enum Kind : uint32_t {
    OpenParen,
    CloseParen,
    OpenBrace,
    CloseBrace,
    Plus,
    Minus,
    Star,
    Slash,
    Hyphen,
    Period,
    Comma,
    Colon,
    GreaterThan,
    LessThan,
    Equal,
    GreaterThanOrEqual,
    LessThanOrEqual,
    In,
    Is,
    All,
    Any,
    And,
    Not,
    Null,
    Like,
    Events,
    Contacts,
    DistributionLists,
    Resources,
    Attachments,
    Invitations,
    Project,
    Between,
    Attributes,
    Keywords,
    Pattern,
    Start,
    Finish,
    OrderToken,
    ByToken,
    DescendingToken,
    AscendingToken,
    LocationID,
    DataID,
    Select,
    From,
    RelationalOperator,
    DecoratedServerName,
    DecoratedTypeName,
    Identifier,
    StringLiteral,
    NumericLiteral,
    OIDLiteral,
    DateLiteral,
    TimeLiteral,
    TimestampLiteral,
    InvalidToken,
  };

  CZulQueryToken() = default;
  CZulQueryToken(const CZulQueryToken& other) = default;
  CZulQueryToken& operator=(const CZulQueryToken& other) = default;
  ~CZulQueryToken() override;

  uint32_t GetKind() const { return m_Kind; }
  void SetKind(uint32_t kind) { m_Kind = kind; }
  /// As written, except that a date, time or timestamp literal holds the escape of the instant that it names, in GMT.
  std::u16string GetText() const { return m_Text; }
  const std::u16string& Text() const { return m_Text; }
  void SetText(std::u16string text) { m_Text = std::move(text); }
  /// Of a decorated name.
  uint32_t GetLID() const { return m_LID; }
  uint32_t GetDID() const { return m_DID; }
  uint32_t GetLeadingWhiteSpace() const { return m_WhiteSpace; }
  /// Where the scan began, before the white space.
  uint32_t GetStart() const { return m_Start; }

  void Dump(CZulDump& dump) const override;

 private:
  friend class CZulQueryLexer;

  std::u16string m_Text;
  uint32_t m_Kind = InvalidToken;
  uint32_t m_WhiteSpace = 0;
  uint32_t m_Start = 0;
  uint32_t m_LID = 0;
  uint32_t m_DID = 0;
};

/// Reads a query text for the parser, which asks at each place for the shape that it expects. A scan that matches
/// fills the token and moves past it; one that does not leaves the position where it was, and the token's kind
/// InvalidToken. Keywords are not reserved and ignore case. Only a date literal that the date reader refuses raises:
/// InvalidDateTime.
class CZulQueryLexer {
 public:
  CZulQueryLexer() = default;
  explicit CZulQueryLexer(const CZulIString& text);

  /// In characters; the parser's errors report it.
  int32_t GetPosition() const { return m_Position; }
  void SetPosition(int32_t position) { m_Position = position; }
  CZulIString GetText() const;
  const std::u16string& Text() const { return m_Text; }
  int32_t CountWhiteSpace() const;

  bool MatchEvents(CZulQueryToken& token);
  bool MatchContacts(CZulQueryToken& token);
  /// Two words, with white space between them that the token's text keeps. On failure the token is left as it was.
  bool MatchDistributionLists(CZulQueryToken& token);
  bool MatchResources(CZulQueryToken& token);
  bool MatchAttachments(CZulQueryToken& token);
  bool MatchInvitations(CZulQueryToken& token);
  bool MatchProjects(CZulQueryToken& token);
  bool MatchOpenParen(CZulQueryToken& token);
  bool MatchCloseParen(CZulQueryToken& token);
  bool MatchOpenBrace(CZulQueryToken& token);
  bool MatchCloseBrace(CZulQueryToken& token);
  /// ">=", "<=", "!=", ">", "<" or "=", the longest first.
  bool MatchRelationalOperator(CZulQueryToken& token);
  bool MatchAll(CZulQueryToken& token);
  bool MatchAny(CZulQueryToken& token);
  bool MatchAnd(CZulQueryToken& token);
  bool MatchNot(CZulQueryToken& token);
  bool MatchNull(CZulQueryToken& token);
  bool MatchBetween(CZulQueryToken& token);
  bool MatchIn(CZulQueryToken& token);
  bool MatchIs(CZulQueryToken& token);
  bool MatchLike(CZulQueryToken& token);
  bool MatchAttributes(CZulQueryToken& token);
  bool MatchKeywords(CZulQueryToken& token);
  bool MatchStart(CZulQueryToken& token);
  bool MatchFinish(CZulQueryToken& token);
  bool MatchLocationID(CZulQueryToken& token);
  bool MatchDataID(CZulQueryToken& token);
  bool MatchPlus(CZulQueryToken& token);
  bool MatchMinus(CZulQueryToken& token);
  bool MatchStar(CZulQueryToken& token);
  bool MatchSlash(CZulQueryToken& token);
  bool MatchComma(CZulQueryToken& token);
  bool MatchFrom(CZulQueryToken& token);
  bool MatchOrder(CZulQueryToken& token);
  bool MatchBy(CZulQueryToken& token);
  /// "descending" or "desc".
  bool MatchDescending(CZulQueryToken& token);
  /// "ascending" or "asc".
  bool MatchAscending(CZulQueryToken& token);
  bool MatchSelect(CZulQueryToken& token);

  /// Letters, digits and "_", not starting with a digit, in parts joined by ".".
  bool ScanIdentifier(CZulQueryToken& token);
  /// Digits, optionally with a point and more digits; no sign, no exponent, and no letter straight after.
  bool ScanNumber(CZulQueryToken& token);
  /// A quoted literal in which a doubled quote stands for one; the text keeps both quotes and every doubling.
  bool ScanString(CZulQueryToken& token);
  bool ScanPattern(CZulQueryToken& token);
  /// {d 'yyyy-mm-dd'}: the instant at which that day begins here, as a timestamp escape in GMT.
  bool ScanDate(CZulQueryToken& token);
  bool ScanTime(CZulQueryToken& token);
  bool ScanTimestamp(CZulQueryToken& token);
  /// {oid 'n@n@n'}, carried as written.
  bool ScanOIDLiteral(CZulQueryToken& token);
  /// T<did@lid> and S<did@lid>, in upper-case hexadecimal.
  bool ScanDecoratedTypeName(CZulQueryToken& token);
  bool ScanDecoratedServerName(CZulQueryToken& token);

  bool MatchKeyword(CZulQueryToken& token, std::u16string_view word, uint32_t kind, bool wholeWord);

 private:
  /// What follows the white space at the position. Readies the token for a scan: kind InvalidToken, start, white space.
  std::u16string_view BeginScan(CZulQueryToken& token) const;
  /// Takes that many characters after the white space as the token's text and moves past them; none is no match.
  bool EndScan(CZulQueryToken& token, size_t length, uint32_t kind);

  std::u16string m_Text;
  int32_t m_Position = 0;
};
