/*
 * Reads and changes settings files, one for the machine and one for each user, and keeps untouched
 * lines as they were typed. The constructor splits the text into lines and indexes the settings by
 * section and name; lookups go through that index, and Text joins the lines again. Update writes a
 * file: under a lock it reads, lets a callback change the store, and replaces the file if the text
 * differs. The index holds iterators into the lines, so both must be changed together.
 */
#include "platform/SettingsStore.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <system_error>

#include "platform/File.h"
#include "platform/Instance.h"
#include "platform/Process.h"

namespace zul {
namespace {

constexpr std::string_view kBlanks = " \t\r";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
/// Between quotes, each of the first is written as a backslash and its match in the second.
constexpr std::string_view kEscaped = "\\\"\n\r";
constexpr std::string_view kEscapeLetters = "\\\"nr";

// For text of blanks alone everything is removed first; the second search then finds nothing, and
// npos + 1 is 0, which gives an empty result.
std::string_view Trim(std::string_view text) {
  text.remove_prefix(std::min(text.find_first_not_of(kBlanks), text.size()));
  return text.substr(0, text.find_last_not_of(kBlanks) + 1);
}

std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    const size_t escape = kEscaped.find(c);
    if (escape != std::string_view::npos) quoted += '\\';
    // One index serves both tables: a newline is at 2 in kEscaped and becomes the "n" at 2 in
    // kEscapeLetters.
    quoted += escape == std::string_view::npos ? c : kEscapeLetters[escape];
  }
  return quoted + '"';
}

// Quotes are used only where Decode or the split into lines would otherwise alter the text: blanks
// at an edge, a leading quote or a line break. C:\dir stays plain, as backslashes mean nothing
// outside quotes.
std::string EncodeValue(std::string_view text) {
  const bool plain = Trim(text) == text && !text.starts_with('"') && text.find_first_of("\n\r") == text.npos;
  return plain ? std::string(text) : Quoted(text);
}

// A name needs quotes as well when it contains "=", which would end it early, or when it begins
// like a comment or a heading.
std::string EncodeName(std::string_view name) {
  const bool plain = name.find('=') == name.npos && name.find_first_of("#;[") != 0;
  return plain ? EncodeValue(name) : Quoted(name);
}

// Undoes Quoted, and returns text without a pair of quotes merely trimmed. A backslash before a
// character that is no escape letter stays, so "\t" in quotes gives a backslash and a t.
std::string Decode(std::string_view text) {
  text = Trim(text);
  if (text.size() < 2 || !text.starts_with('"') || !text.ends_with('"')) return std::string(text);
  std::string plain;
  for (size_t i = 1; i + 1 < text.size(); ++i) {
    const size_t escape = text[i] == '\\' ? kEscapeLetters.find(text[i + 1]) : text.npos;
    plain += escape == text.npos ? text[i] : kEscaped[escape];
    if (escape != text.npos) ++i;
  }
  return plain;
}

/// The position of the "=" that ends the name, which may be quoted.
size_t FindSeparator(std::string_view line) {
  size_t position = 0;
  if (line.starts_with('"')) {
    // A backslash skips the character after it, so an escaped quote does not end the name. In
    // "a=b"=1 the closing quote is at 4 and the separator found is at 5. An unclosed quote yields
    // no separator, and the line is then no setting.
    for (position = 1; position < line.size() && line[position] != '"';) position += line[position] == '\\' ? 2 : 1;
  }
  return line.find('=', position);
}

bool IsComment(std::string_view line) { return line.starts_with('#') || line.starts_with(';'); }

// Folds ASCII letters alone, whatever the locale; other bytes must be equal to match.
char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Folded(std::string_view text) {
  std::string folded(text);
  std::ranges::transform(folded, folded.begin(), Fold);
  return folded;
}

}  // namespace

bool SettingsStore::SameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [&](char x, char y) { return Fold(x) == Fold(y); });
}

std::string SettingsStore::PathOf(Root root) {
  return Instance::PathOf(root == Root::Machine ? "settings.ini" : "user-" + std::to_string(CurrentUserId()) + ".ini");
}

/// A replacement is a rename, which gives the file another number, and the time of the last change counts nanoseconds.
std::optional<SettingsStore::Version> SettingsStore::VersionOf(Root root) {
  struct stat status {};
  if (stat(PathOf(root).c_str(), &status) != 0) return std::nullopt;
  constexpr int64_t kNanoseconds = 1'000'000'000;
  return Version{.device = status.st_dev,
                 .file = status.st_ino,
                 .size = status.st_size,
                 .changed = status.st_ctim.tv_sec * kNanoseconds + status.st_ctim.tv_nsec};
}

// A missing or unreadable file counts as empty. No lock is needed, because a replaced file is seen
// either old or new, never half written.
SettingsStore SettingsStore::Read(Root root) {
  try {
    return SettingsStore(ReadFile(PathOf(root)).value_or(""));
  } catch (const std::system_error&) {
    return SettingsStore("");
  }
}

void SettingsStore::Update(Root root, const std::function<void(SettingsStore&)>& change) {
  // The lock is a file of its own, since a lock on the settings file would stay with the old file
  // when that is replaced.
  File lock(Instance::PathOf("settings.lock"), File::Mode::Update);
  lock.Lock(File::LockKind::Exclusive);
  // Unlike in Read, an error passes to the caller here; taking it for an empty file would write
  // over the settings.
  const std::string before = ReadFile(PathOf(root)).value_or("");
  SettingsStore store(before);
  change(store);
  // Text ends each line with a newline, so a file that lacks the last one is rewritten even if
  // `change` does nothing.
  if (const std::string after = store.Text(); after != before) ReplaceFile(PathOf(root), after);
}

SettingsStore::SettingsStore(std::string_view text) {
  m_ByteOrderMark = text.starts_with(kByteOrderMark);
  if (m_ByteOrderMark) text.remove_prefix(kByteOrderMark.size());
  std::string section;
  while (!text.empty()) {
    const std::string_view typed = text.substr(0, text.find('\n'));
    // Skips the newline too; the minimum covers a last line that has none.
    text.remove_prefix(std::min(typed.size() + 1, text.size()));

    const std::string_view content = Trim(typed);
    const bool isHeading = content.starts_with('[') && content.ends_with(']');
    // Set before the line is stored, so that a heading belongs to the section that it opens. Lines
    // above the first heading have an empty section.
    if (isHeading) section = Decode(content.substr(1, content.size() - 2));
    Line& line = m_Lines.emplace_back(Line{std::string(typed), section});

    const size_t separator = FindSeparator(content);
    // Headings, comments and lines without "=" get no name and stay out of the index; they are
    // kept for Text.
    if (isHeading || IsComment(content) || separator == content.npos) continue;
    line.name = Decode(content.substr(0, separator));
    line.value = Decode(content.substr(separator + 1));
    Index(std::prev(m_Lines.end()));
  }
}

// The other store's iterators lead into its own lines, so the index is built anew. Going in file
// order keeps the last duplicate at the back, where Find looks.
SettingsStore::SettingsStore(const SettingsStore& other)
    : m_Lines(other.m_Lines), m_ByteOrderMark(other.m_ByteOrderMark) {
  for (auto line = m_Lines.begin(); line != m_Lines.end(); ++line) {
    if (line->name) Index(line);
  }
}

SettingsStore::Key SettingsStore::KeyOf(std::string_view section, std::string_view name) {
  return {Folded(section), Folded(name)};
}

void SettingsStore::Index(Lines::iterator line) { m_Index[KeyOf(line->section, *line->name)].push_back(line); }

SettingsStore::Lines::iterator SettingsStore::Find(std::string_view section, std::string_view name) {
  const auto found = m_Index.find(KeyOf(section, name));
  // Of several lines with one name the last counts.
  return found == m_Index.end() ? m_Lines.end() : found->second.back();
}

SettingsStore::Lines::const_iterator SettingsStore::Find(std::string_view section, std::string_view name) const {
  // The other overload changes nothing, so casting the constness away is harmless.
  return const_cast<SettingsStore&>(*this).Find(section, name);
}

std::string SettingsStore::Text() const {
  std::string text(m_ByteOrderMark ? kByteOrderMark : "");
  for (const Line& line : m_Lines) text += line.text + '\n';
  return text;
}

std::optional<std::string> SettingsStore::Get(std::string_view section, std::string_view name) const {
  const auto line = Find(section, name);
  if (line == m_Lines.end()) return std::nullopt;
  return line->value;
}

// Accepts the signed and the unsigned range: 0xFFFFFFFF and 4294967295 both give -1. The wider
// type holds the number until its range is checked. A missing or empty value, or anything behind
// the digits, gives nothing.
std::optional<int32_t> SettingsStore::GetInt(std::string_view section, std::string_view name) const {
  const std::string text = Get(section, name).value_or("");
  const bool hexadecimal = text.starts_with("0x") || text.starts_with("0X");
  const char* last = text.data() + text.size();
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data() + (hexadecimal ? 2 : 0), last, value, hexadecimal ? 16 : 10);
  if (error != std::errc() || end != last || value < INT32_MIN || value > UINT32_MAX) return std::nullopt;
  return static_cast<int32_t>(value);
}

// Takes digits of either case in pairs: "4a6F" gives "Jo". An odd length or a pair such as "4g",
// where parsing stops after one digit, gives nothing, while an empty value gives empty bytes.
std::optional<std::string> SettingsStore::GetBytes(std::string_view section, std::string_view name) const {
  const std::optional<std::string> text = Get(section, name);
  if (!text || text->size() % 2 != 0) return std::nullopt;
  std::string bytes;
  for (const char* digits = text->data(); digits != text->data() + text->size(); digits += 2) {
    unsigned char byte = 0;
    if (std::from_chars(digits, digits + 2, byte, 16).ptr != digits + 2) return std::nullopt;
    bytes += static_cast<char>(byte);
  }
  return bytes;
}

void SettingsStore::Set(std::string_view section, std::string_view name, std::string_view value) {
  // An equal value leaves the line as typed, with its own spacing and quotes.
  if (Get(section, name) == value) return;
  const Line line{EncodeName(name) + (value.empty() ? " =" : " = ") + EncodeValue(value), std::string(section),
                  std::string(name), std::string(value)};
  // The old line keeps its place in the file and in the index, which its section and name still give.
  if (const auto old = Find(section, name); old != m_Lines.end()) {
    *old = line;
  } else {
    Index(m_Lines.insert(EndOfSection(section), line));
  }
}

// Compares numbers and not texts, so setting 16 leaves a typed 0x10 alone.
void SettingsStore::SetInt(std::string_view section, std::string_view name, int32_t value) {
  if (GetInt(section, name) != value) Set(section, name, std::to_string(value));
}

void SettingsStore::SetBytes(std::string_view section, std::string_view name, std::string_view bytes) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  std::string text;
  for (const unsigned char byte : bytes) text += {kDigits[byte / 16], kDigits[byte % 16]};
  Set(section, name, text);
}

// Removes all duplicates, or an earlier line would come into force. The lines go first, since the
// index entry holds their iterators.
void SettingsStore::Remove(std::string_view section, std::string_view name) {
  const auto found = m_Index.find(KeyOf(section, name));
  if (found == m_Index.end()) return;
  for (const Lines::iterator line : found->second) m_Lines.erase(line);
  m_Index.erase(found);
}

/// Starts the section when there is none.
SettingsStore::Lines::iterator SettingsStore::EndOfSection(std::string_view section) {
  // Searches from the end for the last line of the section that is not blank, so that a new
  // setting lands before the blank lines that separate the next section.
  const auto last = std::find_if(m_Lines.rbegin(), m_Lines.rend(), [&](const Line& line) {
    return SameName(line.section, section) && !Trim(line.text).empty();
  });
  // base() is the position just behind the line found. For an empty section without lines it is
  // the beginning, above the first heading, where such settings must be.
  if (last != m_Lines.rend() || section.empty()) return last.base();
  // The blank line that sets the new heading apart still belongs to the section before it.
  m_Lines.push_back({"", m_Lines.empty() ? "" : m_Lines.back().section});
  m_Lines.push_back({"[" + EncodeValue(section) + "]", std::string(section)});
  return m_Lines.end();
}

}  // namespace zul
