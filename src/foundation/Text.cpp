#include "foundation/Text.h"

#include <algorithm>
#include <cstdint>

namespace zul {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kFirstHighSurrogate = 0xD800;
constexpr char32_t kFirstLowSurrogate = 0xDC00;
constexpr char32_t kFirstAfterSurrogates = 0xE000;
constexpr char32_t kFirstSupplementary = 0x10000;
constexpr int kSurrogateBits = 10;

constexpr uint8_t kContinuation = 0x80;
constexpr uint8_t kLastContinuation = 0xBF;
constexpr uint8_t kContinuationMask = 0x3F;
constexpr int kContinuationBits = 6;

/// The well-formed UTF-8 sequences of more than one byte, which their first two bytes tell apart from the others.
struct SequenceForm {
  uint8_t firstLead, lastLead;
  uint8_t firstSecond, lastSecond;
  size_t size;
};
constexpr SequenceForm kSequenceForms[] = {
    {0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3}, {0xE1, 0xEC, 0x80, 0xBF, 3}, {0xED, 0xED, 0x80, 0x9F, 3},
    {0xEE, 0xEF, 0x80, 0xBF, 3}, {0xF0, 0xF0, 0x90, 0xBF, 4}, {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4},
};

struct Character {
  char32_t code;
  size_t size;
};

Character FirstCharacter(std::string_view text) {
  const auto lead = static_cast<uint8_t>(text.front());
  if (lead < kContinuation) return {lead, 1};
  const SequenceForm* form = std::ranges::find_if(
      kSequenceForms, [&](const SequenceForm& each) { return lead >= each.firstLead && lead <= each.lastLead; });
  if (form == std::end(kSequenceForms)) return {kReplacement, 1};

  char32_t code = lead & (kContinuationMask >> (form->size - 1));
  for (size_t i = 1; i < form->size; ++i) {
    const auto byte = static_cast<uint8_t>(i < text.size() ? text[i] : 0);
    const bool continues = i == 1 ? byte >= form->firstSecond && byte <= form->lastSecond
                                  : byte >= kContinuation && byte <= kLastContinuation;
    if (!continues) return {kReplacement, i};
    code = code << kContinuationBits | (byte & kContinuationMask);
  }
  return {code, form->size};
}

Character FirstCharacter(std::u16string_view text) {
  const char32_t first = text.front();
  if (first < kFirstHighSurrogate || first >= kFirstAfterSurrogates) return {first, 1};
  const char32_t second = text.size() > 1 ? text[1] : 0;
  if (first >= kFirstLowSurrogate || second < kFirstLowSurrogate || second >= kFirstAfterSurrogates) {
    return {kReplacement, 1};
  }
  return {kFirstSupplementary + ((first - kFirstHighSurrogate) << kSurrogateBits) + (second - kFirstLowSurrogate), 2};
}

void Append(std::string& text, char32_t code) {
  constexpr char32_t kFirstOfThreeBytes = 0x800;
  constexpr uint8_t kLeads[] = {0x00, 0xC0, 0xE0, 0xF0};
  int following = (code >= kContinuation) + (code >= kFirstOfThreeBytes) + (code >= kFirstSupplementary);
  text += static_cast<char>(kLeads[following] | code >> (following * kContinuationBits));
  while (following-- > 0) {
    text += static_cast<char>(kContinuation | (code >> (following * kContinuationBits) & kContinuationMask));
  }
}

void Append(std::u16string& text, char32_t code) {
  if (code < kFirstSupplementary) {
    text += static_cast<char16_t>(code);
    return;
  }
  code -= kFirstSupplementary;
  text += static_cast<char16_t>(kFirstHighSurrogate + (code >> kSurrogateBits));
  text += static_cast<char16_t>(kFirstLowSurrogate + code % (1 << kSurrogateBits));
}

template <class Result, class View>
Result Convert(View text) {
  Result result;
  result.reserve(text.size());
  while (!text.empty()) {
    const Character character = FirstCharacter(text);
    Append(result, character.code);
    text.remove_prefix(character.size);
  }
  return result;
}

template <class View>
View Cut(View text, size_t maxSize, size_t maxCharacters) {
  if (text.size() <= std::min(maxSize, maxCharacters)) return text;
  size_t size = 0;
  for (size_t count = 0; count < maxCharacters && size < text.size(); ++count) {
    const size_t next = size + FirstCharacter(text.substr(size)).size;
    if (next > maxSize) break;
    size = next;
  }
  return text.substr(0, size);
}

template <class Char>
Char* CopyCut(std::basic_string_view<Char> text, Char* buffer, int size) {
  if (size > 0) *std::ranges::copy(CutToSize(text, size - 1), buffer).out = 0;
  return buffer;
}

}  // namespace

std::u16string ToUtf16(std::string_view text) { return Convert<std::u16string>(text); }
std::string ToUtf8(std::u16string_view text) { return Convert<std::string>(text); }

std::string_view CutToSize(std::string_view text, size_t size) { return Cut(text, size, SIZE_MAX); }
std::u16string_view CutToSize(std::u16string_view text, size_t size) { return Cut(text, size, SIZE_MAX); }
std::string_view CutToCharacters(std::string_view text, size_t count) { return Cut(text, SIZE_MAX, count); }
std::u16string_view CutToCharacters(std::u16string_view text, size_t count) { return Cut(text, SIZE_MAX, count); }

char* CopyText(std::string_view text, char* buffer, int size) { return CopyCut(text, buffer, size); }

char16_t* CopyText(std::string_view text, char16_t* buffer, int size) {
  return CopyCut<char16_t>(ToUtf16(text), buffer, size);
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, {}, FoldCase<char>, FoldCase<char>);
}

}  // namespace zul
