/*
 * Cuts the text of a query into tokens on request: the caller names the kind it expects and learns
 * whether that kind comes next. An attempt starts with BeginScan, which notes the position and the
 * white space; a length function then measures the shape at the front of the rest, and EndScan
 * takes that length. A length of 0 means no match and leaves m_Position alone, so another kind can
 * be tried at the same place. Date and time literals are turned into GMT on the way.
 */
#include "query/CZulQueryLexer.h"

#include <algorithm>
#include <array>

#include <zul/foundation/CZulDump.h>
#include <zul/values/CZulDateTime.h>

#include "foundation/Text.h"

namespace zul {
namespace {

using Kind = CZulQueryToken::Kind;

/// The white space of Unicode, which the letters beyond ASCII exclude.
bool IsSpace(char16_t c) {
  return (c >= u'\t' && c <= u'\r') || c == u' ' || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

/// Beyond ASCII, letters are the Latin-1 ones and every unit from U+0100 on that is neither white space nor general
/// punctuation; surrogates among them, so that a character stays whole.
bool IsLetter(char16_t c) {
  if (c < 0x80) return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
  // Leaves out the multiplication sign 0xD7 and the division sign 0xF7, which sit among the
  // Latin-1 letters.
  if (c < 0x100) return c == 0xAA || c == 0xB5 || c == 0xBA || (c >= 0xC0 && c != 0xD7 && c != 0xF7);
  return !IsSpace(c) && !(c >= 0x2000 && c <= 0x206F) && !(c >= 0x3000 && c <= 0x3003);
}

bool IsLetterOrDigit(char16_t c) { return IsLetter(c) || IsDigit(c); }

// Upper case only, which the digit arithmetic in Shape::Run relies on.
bool IsHexDigit(char16_t c) { return IsDigit(c) || (c >= u'A' && c <= u'F'); }

/// Reads shapes at the beginning of a text; every step fails once one has failed. The end of the text reads as NUL.
class Shape {
 public:
  // Holds a view, so the text has to outlive the shape. A copy carries its own position, which
  // TimestampLength uses to try one ending and go back.
  explicit Shape(std::u16string_view text) : m_Text(text) {}

  /// How many characters matched, or 0.
  size_t Length() const { return m_Good ? m_Next : 0; }
  bool Good() const { return m_Good; }
  char16_t Peek(size_t ahead = 0) const { return m_Next + ahead < m_Text.size() ? m_Text[m_Next + ahead] : u'\0'; }

  Shape& Literal(std::u16string_view word) {
    if (m_Good && m_Text.substr(m_Next).starts_with(word)) {
      m_Next += word.size();
    } else {
      m_Good = false;
    }
    return *this;
  }

  Shape& Space() { return TakeWhile(IsSpace); }

  /// Exactly `count` decimal digits.
  Shape& Digits(size_t count) {
    for (size_t i = 0; i < count; ++i) Require(IsDigit(Peek()));
    return *this;
  }

  /// One or more of them, whose value, when asked for, must fit 32 bits.
  Shape& Run(bool (*accept)(char16_t), int base = 0, uint32_t* value = nullptr) {
    const size_t first = m_Next;
    TakeWhile(accept);
    if (m_Next == first) m_Good = false;
    if (m_Good && value) {
      uint64_t number = 0;
      for (const char16_t digit : m_Text.substr(first, m_Next - first)) {
        number = number * static_cast<uint64_t>(base) + (IsDigit(digit) ? digit - u'0' : digit - u'A' + 10);
        // FFFFFFFF just fits and 100000000 fails. The failure sticks, so it does not matter if
        // later digits make the 64-bit number wrap.
        if (number > UINT32_MAX) m_Good = false;
      }
      *value = static_cast<uint32_t>(number);
    }
    return *this;
  }

  // `accept` must refuse NUL, which Peek gives past the end; otherwise the loop would not stop
  // there.
  Shape& TakeWhile(bool (*accept)(char16_t)) {
    while (m_Good && accept(Peek())) ++m_Next;
    return *this;
  }

  void Require(bool condition) {
    if (m_Good && condition) {
      ++m_Next;
    } else {
      m_Good = false;
    }
  }

  void Fail() { m_Good = false; }

 private:
  std::u16string_view m_Text;
  size_t m_Next = 0;
  bool m_Good = true;
};

bool IsDigitChar(char16_t c) { return IsDigit(c); }

// Compares without regard to case. As a whole word, `in` matches before a space or a parenthesis
// but not at the front of `india`. An empty word counts as no match.
size_t KeywordLength(std::u16string_view text, std::u16string_view word, bool wholeWord) {
  if (word.empty() || word.size() > text.size()) return 0;
  for (size_t i = 0; i < word.size(); ++i) {
    if (FoldCase(text[i]) != FoldCase(word[i])) return 0;
  }
  if (wholeWord && word.size() < text.size() && IsLetterOrDigit(text[word.size()])) return 0;
  return word.size();
}

// Takes 12, 12. and 12.5, but not .5 or 12a; a sign is no part of the number.
size_t NumberLength(std::u16string_view text) {
  Shape shape(text);
  shape.Run(IsDigitChar);
  if (shape.Good() && shape.Peek() == u'.') shape.Literal(u".").TakeWhile(IsDigitChar);
  if (IsLetter(shape.Peek())) shape.Fail();
  return shape.Length();
}

/// A NUL ends the text for every scanner, so no literal holds one: the statement's text would end there.
size_t StringLength(std::u16string_view text) {
  // The explicit length keeps the NUL in the set; without it the view would end there.
  constexpr std::u16string_view kQuoteOrEnd(u"'\0", 2);
  if (text.empty() || text.front() != u'\'') return 0;
  // A doubled quote stands for one inside the literal, so the search goes on behind the pair. In
  // 'it''s' it stops at 3, sees the quote at 4, goes on from 5 and ends at 6, which gives a length
  // of 7.
  for (size_t at = text.find_first_of(kQuoteOrEnd, 1); at != std::u16string_view::npos && text[at] == u'\'';
       at = text.find_first_of(kQuoteOrEnd, at + 2)) {
    if (at + 1 >= text.size() || text[at + 1] != u'\'') return at + 1;
  }
  return 0;
}

bool StartsPart(char16_t c) { return IsLetter(c) || c == u'_'; }
bool ContinuesPart(char16_t c) { return IsLetterOrDigit(c) || c == u'_'; }

// Names may have several parts, as in a.b_1. A dot without a part after it fails the whole name
// and not just the dot.
size_t IdentifierLength(std::u16string_view text) {
  Shape shape(text);
  shape.Require(StartsPart(shape.Peek()));
  shape.TakeWhile(ContinuesPart);
  while (shape.Good() && shape.Peek() == u'.') {
    // Since C++17 the object of a call is evaluated before its arguments, so Peek() already looks
    // behind the dot.
    shape.Literal(u".").Require(StartsPart(shape.Peek()));
    shape.TakeWhile(ContinuesPart);
  }
  return shape.Length();
}

// The letter has to match in case, and white space may stand between the parts: T < 1F @ 2 > gives
// 31 and 2. The outputs count only when the length is not 0.
size_t DecoratedNameLength(std::u16string_view text, char16_t letter, uint32_t& did, uint32_t& lid) {
  Shape shape(text);
  shape.Require(shape.Peek() == letter);
  shape.Space().Literal(u"<").Space().Run(IsHexDigit, 16, &did).Space().Literal(u"@").Space();
  shape.Run(IsHexDigit, 16, &lid).Space().Literal(u">");
  return shape.Length();
}

// Counts digits and does not check ranges, so 2024-13-45 has the right shape; what it means is
// left to CZulDateTime in InGMT.
Shape& Date(Shape& shape) { return shape.Digits(4).Literal(u"-").Digits(2).Literal(u"-").Digits(2); }
Shape& Time(Shape& shape) { return shape.Digits(2).Literal(u":").Digits(2).Literal(u":").Digits(2); }
Shape& Close(Shape& shape) { return shape.Literal(u"'").Space().Literal(u"}"); }

// Gives 16 for {d '2024-05-01'}: 4 up to the opening quote, 10 for the date and 2 to close.
size_t DateLength(std::u16string_view text) {
  Shape shape(text);
  Date(shape.Literal(u"{d").Space().Literal(u"'"));
  return Close(shape).Length();
}

// A timestamp also begins with {t, but its s stands where white space or the quote is due, so it
// fails here.
size_t TimeLength(std::u16string_view text) {
  Shape shape(text);
  Time(shape.Literal(u"{t").Space().Literal(u"'"));
  return Close(shape).Length();
}

/// A fraction counts only in full; without it the closing quote may be missing, which the date reader then refuses.
size_t TimestampLength(std::u16string_view text) {
  Shape shape(text);
  Time(Date(shape.Literal(u"{ts").Space().Literal(u"'")).Space());
  if (!shape.Good()) return 0;
  // Tries the fraction on a copy, so that `shape` still stands behind the seconds if there is
  // none. Three digits are required: .123 passes, while .12 fails here and then again at the
  // closing brace below.
  Shape fraction = shape;
  if (Close(fraction.Literal(u".").Digits(3)).Good()) return fraction.Length();
  if (shape.Peek() == u'\'') shape.Literal(u"'").Space();
  return shape.Literal(u"}").Length();
}

// Checks the shape {oid '1@2@3'} only; the numbers are not read, so their size is not limited
// here.
size_t OIDLength(std::u16string_view text) {
  Shape shape(text);
  shape.Literal(u"{oid").Space().Literal(u"'").Run(IsDigitChar).Literal(u"@").Run(IsDigitChar).Literal(u"@");
  shape.Run(IsDigitChar);
  return Close(shape).Length();
}

/// The escape of the instant in GMT. A date stands for the instant at which its day begins here.
std::u16string InGMT(std::u16string_view escape, uint32_t kind) {
  const CZulDateTime gmt = CZulDateTime(CZulString(escape)).GetGMT();
  // A time literal keeps only the time of day; the other two become a full date and time.
  const CZulString text = kind == Kind::TimeLiteral ? gmt.GetTimeString() : gmt.GetDateTimeString();
  return std::u16string(text.View());
}

// Indexed by token kind, so the entries follow the order of Kind. Leaving one out would still
// compile, but shift the labels after it and put a null at the end. A null marks a kind that Dump
// shows as unknown.
constexpr std::array<const char*, Kind::InvalidToken + 1> kLabels = {
    "{Open Paren:",
    "{Close Paren:",
    "{Open Brace:",
    "{Close Brace:",
    "{Plus:",
    "{Minus:",
    "{Star:",
    "{Slash:",
    "{Hyphen:",
    "{Period:",
    "{Comma:",
    "{Colon:",
    "{Greater Than:",
    "{Less Than:",
    "{Equal:",
    "{Greater Than or Equal:",
    "{Less Than or Equal:",
    "{In:",
    "{Is:",
    "{All:",
    "{Any:",
    "{And:",
    "{Not:",
    "{Null:",
    "{Like:",
    "{Events:",
    "{Contacts:",
    "{Distribution Lists:",
    "{Resources:",
    "{Attachments:",
    "{Invitations:",
    "{Project:",
    "{Between:",
    "{Attributes:",
    "{Keywords:",
    "{Pattern:",
    "{Start:",
    "{Finish:",
    "{Order Token:",
    "{By Token:",
    "{Descending Token:",
    "{Ascending Token:",
    "{LocationID:",
    "{DataID:",
    nullptr,
    nullptr,
    "{Relational Operator:",
    "{Decorated Type Name:",
    nullptr,
    "{Identifier:",
    "{String Literal:",
    "{Numeric Literal:",
    "{OID Literal:",
    "{Date Literal:",
    "{Time Literal:",
    "{Timestamp Literal:",
    "{Invalid Token:",
};

}  // namespace
}  // namespace zul

using zul::IsSpace;

CZulQueryToken::~CZulQueryToken() = default;

void CZulQueryToken::Dump(CZulDump& dump) const {
  const char* const label = m_Kind < zul::kLabels.size() ? zul::kLabels[m_Kind] : nullptr;
  dump << zul::indent << zul::endl;
  if (label) {
    dump << label << std::u16string_view(m_Text) << "}";
  } else {
    dump << "{Unknown Token}";
  }
  dump << zul::unindent << zul::endl;
}

CZulQueryLexer::CZulQueryLexer(const CZulIString& text) : m_Text(text.View()) {}

CZulIString CZulQueryLexer::GetText() const { return CZulString(m_Text); }

int32_t CZulQueryLexer::CountWhiteSpace() const {
  int32_t count = 0;
  for (size_t at = static_cast<size_t>(m_Position); at < m_Text.size() && IsSpace(m_Text[at]); ++at) ++count;
  return count;
}

// m_Start is the place before the white space, so the token's own first character is at m_Start +
// m_WhiteSpace. The kind stays invalid unless EndScan sets another, so even a failed attempt
// changes the token.
std::u16string_view CZulQueryLexer::BeginScan(CZulQueryToken& token) const {
  token.m_Kind = CZulQueryToken::InvalidToken;
  token.m_Start = static_cast<uint32_t>(m_Position);
  token.m_WhiteSpace = static_cast<uint32_t>(CountWhiteSpace());
  const size_t from = std::min(m_Text.size(), static_cast<size_t>(m_Position) + token.m_WhiteSpace);
  return std::u16string_view(m_Text).substr(from);
}

// With m_Position at 6, one space and a length of 4, the text is taken from 7 and m_Position
// becomes 11.
bool CZulQueryLexer::EndScan(CZulQueryToken& token, size_t length, uint32_t kind) {
  if (length == 0) return false;
  const size_t from = static_cast<size_t>(m_Position) + token.m_WhiteSpace;
  token.m_Text = m_Text.substr(from, length);
  token.m_Kind = kind;
  m_Position = static_cast<int32_t>(from + length);
  return true;
}

bool CZulQueryLexer::MatchKeyword(CZulQueryToken& token, std::u16string_view word, uint32_t kind, bool wholeWord) {
  return EndScan(token, zul::KeywordLength(BeginScan(token), word, wholeWord), kind);
}

bool CZulQueryLexer::MatchEvents(CZulQueryToken& token) {
  return MatchKeyword(token, u"events", CZulQueryToken::Events, true);
}

bool CZulQueryLexer::MatchContacts(CZulQueryToken& token) {
  return MatchKeyword(token, u"contacts", CZulQueryToken::Contacts, true);
}

// Two words make one token, with any white space between them. They are read into tokens of their
// own, so `token` changes only on success.
bool CZulQueryLexer::MatchDistributionLists(CZulQueryToken& token) {
  const int32_t entry = m_Position;
  CZulQueryToken first;
  CZulQueryToken second;
  if (!MatchKeyword(first, u"distribution", CZulQueryToken::DistributionLists, true)) return false;
  if (!MatchKeyword(second, u"lists", CZulQueryToken::DistributionLists, true)) {
    // The first word has moved m_Position already, so it has to be put back to keep the rule that
    // a failed match moves nothing.
    m_Position = entry;
    return false;
  }
  const size_t from = first.m_Start + first.m_WhiteSpace;
  token.m_Text = m_Text.substr(from, static_cast<size_t>(m_Position) - from);
  token.m_Kind = CZulQueryToken::DistributionLists;
  token.m_Start = first.m_Start;
  token.m_WhiteSpace = first.m_WhiteSpace;
  return true;
}

bool CZulQueryLexer::MatchResources(CZulQueryToken& token) {
  return MatchKeyword(token, u"resources", CZulQueryToken::Resources, true);
}

bool CZulQueryLexer::MatchAttachments(CZulQueryToken& token) {
  return MatchKeyword(token, u"attachments", CZulQueryToken::Attachments, true);
}

bool CZulQueryLexer::MatchInvitations(CZulQueryToken& token) {
  return MatchKeyword(token, u"invitations", CZulQueryToken::Invitations, true);
}

bool CZulQueryLexer::MatchProjects(CZulQueryToken& token) {
  return MatchKeyword(token, u"projects", CZulQueryToken::Project, true);
}

// Signs are matched without the whole-word rule, because a letter may follow directly, as in
// (start.
bool CZulQueryLexer::MatchOpenParen(CZulQueryToken& token) {
  return MatchKeyword(token, u"(", CZulQueryToken::OpenParen, false);
}

bool CZulQueryLexer::MatchCloseParen(CZulQueryToken& token) {
  return MatchKeyword(token, u")", CZulQueryToken::CloseParen, false);
}

// The brace kinds stand for square brackets; curly ones occur only within literals such as {d
// '2024-05-01'}.
bool CZulQueryLexer::MatchOpenBrace(CZulQueryToken& token) {
  return MatchKeyword(token, u"[", CZulQueryToken::OpenBrace, false);
}

bool CZulQueryLexer::MatchCloseBrace(CZulQueryToken& token) {
  return MatchKeyword(token, u"]", CZulQueryToken::CloseBrace, false);
}

bool CZulQueryLexer::MatchRelationalOperator(CZulQueryToken& token) {
  // Longer operators come first: with > ahead of >=, the text >=5 would give > and leave =5
  // behind. One kind covers them all, and the token's text tells which it was.
  for (const std::u16string_view op : {u">=", u"<=", u"!=", u">", u"<", u"="}) {
    if (MatchKeyword(token, op, CZulQueryToken::RelationalOperator, false)) return true;
  }
  return false;
}

bool CZulQueryLexer::MatchAll(CZulQueryToken& token) { return MatchKeyword(token, u"all", CZulQueryToken::All, true); }

bool CZulQueryLexer::MatchAny(CZulQueryToken& token) { return MatchKeyword(token, u"any", CZulQueryToken::Any, true); }

bool CZulQueryLexer::MatchAnd(CZulQueryToken& token) { return MatchKeyword(token, u"and", CZulQueryToken::And, true); }

bool CZulQueryLexer::MatchNot(CZulQueryToken& token) { return MatchKeyword(token, u"not", CZulQueryToken::Not, true); }

bool CZulQueryLexer::MatchNull(CZulQueryToken& token) {
  return MatchKeyword(token, u"null", CZulQueryToken::Null, true);
}

bool CZulQueryLexer::MatchBetween(CZulQueryToken& token) {
  return MatchKeyword(token, u"between", CZulQueryToken::Between, true);
}

bool CZulQueryLexer::MatchIn(CZulQueryToken& token) { return MatchKeyword(token, u"in", CZulQueryToken::In, true); }

bool CZulQueryLexer::MatchIs(CZulQueryToken& token) { return MatchKeyword(token, u"is", CZulQueryToken::Is, true); }

bool CZulQueryLexer::MatchLike(CZulQueryToken& token) {
  return MatchKeyword(token, u"like", CZulQueryToken::Like, true);
}

bool CZulQueryLexer::MatchAttributes(CZulQueryToken& token) {
  return MatchKeyword(token, u"attributes", CZulQueryToken::Attributes, true);
}

bool CZulQueryLexer::MatchKeywords(CZulQueryToken& token) {
  return MatchKeyword(token, u"keywords", CZulQueryToken::Keywords, true);
}

bool CZulQueryLexer::MatchStart(CZulQueryToken& token) {
  return MatchKeyword(token, u"start", CZulQueryToken::Start, true);
}

bool CZulQueryLexer::MatchFinish(CZulQueryToken& token) {
  return MatchKeyword(token, u"finish", CZulQueryToken::Finish, true);
}

bool CZulQueryLexer::MatchLocationID(CZulQueryToken& token) {
  return MatchKeyword(token, u"locationid", CZulQueryToken::LocationID, true);
}

bool CZulQueryLexer::MatchDataID(CZulQueryToken& token) {
  return MatchKeyword(token, u"dataid", CZulQueryToken::DataID, true);
}

bool CZulQueryLexer::MatchPlus(CZulQueryToken& token) { return MatchKeyword(token, u"+", CZulQueryToken::Plus, false); }

bool CZulQueryLexer::MatchMinus(CZulQueryToken& token) {
  return MatchKeyword(token, u"-", CZulQueryToken::Minus, false);
}

bool CZulQueryLexer::MatchStar(CZulQueryToken& token) { return MatchKeyword(token, u"*", CZulQueryToken::Star, false); }

bool CZulQueryLexer::MatchSlash(CZulQueryToken& token) {
  return MatchKeyword(token, u"/", CZulQueryToken::Slash, false);
}

bool CZulQueryLexer::MatchComma(CZulQueryToken& token) {
  return MatchKeyword(token, u",", CZulQueryToken::Comma, false);
}

bool CZulQueryLexer::MatchFrom(CZulQueryToken& token) {
  return MatchKeyword(token, u"from", CZulQueryToken::From, true);
}

bool CZulQueryLexer::MatchOrder(CZulQueryToken& token) {
  return MatchKeyword(token, u"order", CZulQueryToken::OrderToken, true);
}

bool CZulQueryLexer::MatchBy(CZulQueryToken& token) {
  return MatchKeyword(token, u"by", CZulQueryToken::ByToken, true);
}

// The whole-word rule keeps `desc` from matching the front of `descending`. The second try starts
// at the same place because a failed one moves nothing.
bool CZulQueryLexer::MatchDescending(CZulQueryToken& token) {
  return MatchKeyword(token, u"descending", CZulQueryToken::DescendingToken, true) ||
         MatchKeyword(token, u"desc", CZulQueryToken::DescendingToken, true);
}

bool CZulQueryLexer::MatchAscending(CZulQueryToken& token) {
  return MatchKeyword(token, u"ascending", CZulQueryToken::AscendingToken, true) ||
         MatchKeyword(token, u"asc", CZulQueryToken::AscendingToken, true);
}

bool CZulQueryLexer::MatchSelect(CZulQueryToken& token) {
  return MatchKeyword(token, u"select", CZulQueryToken::Select, true);
}

// Does not know the keywords: `select` is an identifier here, so where both may stand the keyword
// has to be tried first.
bool CZulQueryLexer::ScanIdentifier(CZulQueryToken& token) {
  return EndScan(token, zul::IdentifierLength(BeginScan(token)), CZulQueryToken::Identifier);
}

bool CZulQueryLexer::ScanNumber(CZulQueryToken& token) {
  return EndScan(token, zul::NumberLength(BeginScan(token)), CZulQueryToken::NumericLiteral);
}

// The text keeps its outer quotes and the doubled ones inside.
bool CZulQueryLexer::ScanString(CZulQueryToken& token) {
  return EndScan(token, zul::StringLength(BeginScan(token)), CZulQueryToken::StringLiteral);
}

bool CZulQueryLexer::ScanPattern(CZulQueryToken& token) {
  if (!ScanString(token)) return false;
  token.m_Kind = CZulQueryToken::Pattern;
  return true;
}

bool CZulQueryLexer::ScanDate(CZulQueryToken& token) {
  const std::u16string_view text = BeginScan(token);
  const size_t length = zul::DateLength(text);
  if (length == 0) return false;
  // Converts before EndScan, so if the conversion throws, m_Position still stands before the
  // literal.
  const std::u16string gmt = zul::InGMT(text.substr(0, length), CZulQueryToken::DateLiteral);
  EndScan(token, length, CZulQueryToken::DateLiteral);
  // Replaces the literal as written, which EndScan stored. The length of this text therefore says
  // nothing about how far m_Position moved.
  token.m_Text = gmt;
  return true;
}

bool CZulQueryLexer::ScanTime(CZulQueryToken& token) {
  const std::u16string_view text = BeginScan(token);
  const size_t length = zul::TimeLength(text);
  if (length == 0) return false;
  const std::u16string gmt = zul::InGMT(text.substr(0, length), CZulQueryToken::TimeLiteral);
  EndScan(token, length, CZulQueryToken::TimeLiteral);
  token.m_Text = gmt;
  return true;
}

bool CZulQueryLexer::ScanTimestamp(CZulQueryToken& token) {
  const std::u16string_view text = BeginScan(token);
  const size_t length = zul::TimestampLength(text);
  if (length == 0) return false;
  const std::u16string gmt = zul::InGMT(text.substr(0, length), CZulQueryToken::TimestampLiteral);
  EndScan(token, length, CZulQueryToken::TimestampLiteral);
  token.m_Text = gmt;
  return true;
}

// Keeps the literal whole as its text, braces and quotes included, and leaves m_DID and m_LID
// alone.
bool CZulQueryLexer::ScanOIDLiteral(CZulQueryToken& token) {
  return EndScan(token, zul::OIDLength(BeginScan(token)), CZulQueryToken::OIDLiteral);
}

bool CZulQueryLexer::ScanDecoratedTypeName(CZulQueryToken& token) {
  // Locals take the numbers first, as a shape that fails may have filled in one of them; the token
  // gets both only after a match.
  uint32_t did = 0;
  uint32_t lid = 0;
  if (!EndScan(token, zul::DecoratedNameLength(BeginScan(token), u'T', did, lid), CZulQueryToken::DecoratedTypeName)) {
    return false;
  }
  token.m_DID = did;
  token.m_LID = lid;
  return true;
}

// Differs from ScanDecoratedTypeName only in the letter and the kind, so S<1@2> fits here and
// T<1@2> does not.
bool CZulQueryLexer::ScanDecoratedServerName(CZulQueryToken& token) {
  uint32_t did = 0;
  uint32_t lid = 0;
  if (!EndScan(token, zul::DecoratedNameLength(BeginScan(token), u'S', did, lid),
               CZulQueryToken::DecoratedServerName)) {
    return false;
  }
  token.m_DID = did;
  token.m_LID = lid;
  return true;
}
