/*
 * Stores a string's text behind its rep in one block and carries it over streams. MakeRep
 * allocates the block, and Write keeps length and terminator in step. Both classes send the same
 * form, marked as CZulStringRepBuffer. On the receiving side the buffer reads the text into
 * m_Received, and PostStreamingFixup then puts the finished rep in the buffer's place. Line ends
 * are converted, in both directions, only for a peer whose style is not CRLF.
 */
#include "foundation/CZulStringRep.h"

#include <algorithm>
#include <string>

#include <zul/foundation/CZulDump.h>
#include <zul/foundation/CZulException.h>
#include <zul/foundation/CZulStream.h>
#include <zul/foundation/CZulString.h>

#include "foundation/Text.h"

using namespace zul;

namespace {

constexpr size_t kMaxLength = CZulString::kMaxLength;
// One UTF-16 unit needs at most 3 bytes in UTF-8; a surrogate pair takes 4 bytes for its two
// units.
constexpr size_t kMaxBytesPerUnit = 3;

size_t BytesWithTerminator(size_t length) { return (length + 1) * sizeof(char16_t); }

char16_t LineEnd(CZulStream::LineStyle style) { return style == CZulStream::LF ? u'\n' : u'\r'; }

std::u16string ToPeerLineEnds(std::u16string_view text, char16_t lineEnd) {
  std::u16string converted;
  char16_t previous = 0;
  for (const char16_t unit : text) {
    // For an LF peer "a\r\nb" becomes "a\nb": the CR turns into the line end and the LF after it
    // is dropped. An LF without a CR before it is kept.
    if (unit != '\n' || previous != '\r') converted += unit == '\r' ? lineEnd : unit;
    previous = unit;
  }
  return converted;
}

std::u16string FromPeerLineEnds(std::u16string_view text, char16_t lineEnd) {
  std::u16string converted;
  for (const char16_t unit : text) {
    if (unit == lineEnd) {
      converted += u"\r\n";
    } else {
      converted += unit;
    }
  }
  return converted;
}

/// `text` is followed by its terminator.
void WriteUnits(CZulStream& stream, std::u16string_view text) {
  // The length is in UTF-16 units even when the text follows as UTF-8, because ReadUnits sizes its
  // buffer from it.
  stream << static_cast<int32_t>(text.size());
  if (stream.UnicodeEnabled()) {
    stream.WriteAll(text.data(), BytesWithTerminator(text.size()));
  } else {
    stream << ToUtf8(text).c_str();
  }
}

std::u16string ReadUnits(CZulStream& stream) {
  uint32_t length = 0;
  stream >> length;
  // Checked before any buffer is sized by it. A negative length reads as a huge unsigned one and
  // fails here too.
  if (length > kMaxLength) throw CZulException(Error::StreamRead);
  if (stream.UnicodeEnabled()) {
    std::u16string text(length + 1, 0);
    stream.ReadAll(text.data(), BytesWithTerminator(length));
    // The terminator came with the text but is not part of it.
    text.pop_back();
    return text;
  }
  std::string narrow(length * kMaxBytesPerUnit + 1, 0);
  stream >> std::span(narrow);
  // Going through c_str() ends the text at the first zero and drops the unused room.
  return ToUtf16(narrow.c_str());
}

void SendAsBuffer(CZulStream& stream, std::u16string_view text) {
  stream << &CZulStringRepBuffer::kClassInfo;
  const CZulStream::LineStyle style = stream.GetRemoteLineTerminationStyle();
  if (style == CZulStream::CRLF) {
    WriteUnits(stream, text);
  } else {
    WriteUnits(stream, ToPeerLineEnds(text, LineEnd(style)));
  }
}

}  // namespace

const CZulClassInfo CZulStringRep::kClassInfo{"CZulStringRep",
                                              []() -> CZulStreamable* { return MakeRep({}).release(); }};

std::unique_ptr<CZulStringRep> CZulStringRep::MakeRep(std::u16string_view text, size_t capacity) {
  // Must come before the clamp, which needs its lower bound, the text's size, not to exceed the
  // upper one.
  if (text.size() > kMaxLength) throw CZulException(Error::OutOfMemory);
  capacity = std::clamp(capacity, text.size(), kMaxLength);
  void* block = CZulSharedHeap::malloc(sizeof(CZulStringRep) + BytesWithTerminator(capacity));
  std::unique_ptr<CZulStringRep> rep(::new (block) CZulStringRep(static_cast<uint16_t>(capacity)));
  rep->Write(0, text);
  return rep;
}

// The caller must ensure that position plus size is within Capacity(); the terminator has a unit
// of its own beyond that. A move is used because `text` may overlap the target: writing the "CD"
// of "ABCD" at 0 leaves "CD" with length 2.
void CZulStringRep::Write(size_t position, std::u16string_view text) {
  std::char_traits<char16_t>::move(Units() + position, text.data(), text.size());
  m_Length = static_cast<uint16_t>(position + text.size());
  Units()[m_Length] = 0;
}

// The copy has room for the present text only, without the spare capacity.
CZulRep* CZulStringRep::Clone() const { return MakeRep(View()).release(); }

int CZulStringRep::get_size() const {
  const int size = CZulSharedHeap::get_size(this);
  // If the heap gives no positive size, it is worked out from the object and its text.
  return size > 0 ? size : static_cast<int>(sizeof(CZulStringRep) + m_Length * sizeof(char16_t));
}

void CZulStringRep::Dump(CZulDump& dump) const {
  const BriefScope scope(dump, "CZulString:  Data: ");
  dump << View();
}

const CZulClassInfo* CZulStringRep::GetClassInfo() const { return &kClassInfo; }

void CZulStringRep::SendTo(CZulStream& stream) const { SendAsBuffer(stream, View()); }

const CZulClassInfo CZulStringRepBuffer::kClassInfo{"CZulStringRepBuffer",
                                                    []() -> CZulStreamable* { return new CZulStringRepBuffer; }};

void CZulStringRepBuffer::Dump(CZulDump& dump) const {
  const BriefScope scope(dump, "CZulStringRepBuffer:  Data: ");
  dump << View();
}

const CZulClassInfo* CZulStringRepBuffer::GetClassInfo() const { return &kClassInfo; }

void CZulStringRepBuffer::SendTo(CZulStream& stream) const { SendAsBuffer(stream, View()); }

void CZulStringRepBuffer::ReceiveFrom(CZulStream& stream) {
  CZulRep::ReceiveFrom(stream);
  std::u16string text = ReadUnits(stream);
  const CZulStream::LineStyle style = stream.GetRemoteLineTerminationStyle();
  if (style != CZulStream::CRLF) text = FromPeerLineEnds(text, LineEnd(style));
  // Checked again, since each single line end has become two units and the text may have outgrown
  // the limit.
  if (text.size() > kMaxLength) throw CZulException(Error::StreamRead);
  m_Received = CZulStringRep::MakeRep(text);
}

// The caller must go on with the returned rep, as this object is gone afterwards. If nothing was
// received, the rep is empty.
CZulStreamable* CZulStringRepBuffer::PostStreamingFixup() {
  CZulStringRep* rep = (m_Received ? std::move(m_Received) : CZulStringRep::MakeRep({})).release();
  delete this;
  return rep;
}
