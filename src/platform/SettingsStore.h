#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zul {

/// The contents of one of the instance's settings files, which docs/settings.md describes. It does not use the shared
/// heap. Names ignore the case of A to Z; the section "" is the top of the file.
class SettingsStore {
 public:
  enum class Root { Machine, User };

  static bool SameName(std::string_view a, std::string_view b);
  static std::string PathOf(Root root);
  /// Tells one state of the file from another, so that what was read from it is read again only when it has
  /// changed; nothing while it is missing.
  struct Version {
    uint64_t device = 0;
    uint64_t file = 0;
    int64_t size = 0;
    int64_t changed = 0;

    bool operator==(const Version&) const = default;
  };
  static std::optional<Version> VersionOf(Root root);
  /// A file that is missing or unreadable has no values.
  static SettingsStore Read(Root root);
  /// Reads the file, lets `change` work on it and replaces it, all under a lock. Lines that `change` does not touch
  /// stay as they were typed. Raises `std::system_error`.
  static void Update(Root root, const std::function<void(SettingsStore&)>& change);

  /// Reads and looks up in time linear in the length of the text, so that a long list costs no more than its lines.
  explicit SettingsStore(std::string_view text);
  SettingsStore(const SettingsStore& other);
  SettingsStore(SettingsStore&&) = default;
  SettingsStore& operator=(const SettingsStore&) = delete;
  SettingsStore& operator=(SettingsStore&&) = default;
  ~SettingsStore() = default;

  std::string Text() const;

  std::optional<std::string> Get(std::string_view section, std::string_view name) const;
  /// Nothing unless the value is a decimal or "0x" number of 32 bits, signed or not.
  std::optional<int32_t> GetInt(std::string_view section, std::string_view name) const;
  /// Nothing unless the value is two hexadecimal digits for each byte.
  std::optional<std::string> GetBytes(std::string_view section, std::string_view name) const;
  void Set(std::string_view section, std::string_view name, std::string_view value);
  void SetInt(std::string_view section, std::string_view name, int32_t value);
  void SetBytes(std::string_view section, std::string_view name, std::string_view bytes);
  void Remove(std::string_view section, std::string_view name);

 private:
  struct Line {
    std::string text;
    std::string section;
    std::optional<std::string> name = {};
    std::string value = {};
  };
  using Lines = std::list<Line>;
  /// A section and a name, with the case of A to Z folded.
  using Key = std::pair<std::string, std::string>;

  static Key KeyOf(std::string_view section, std::string_view name);
  void Index(Lines::iterator line);
  /// The last of the lines that hold it, which counts.
  Lines::iterator Find(std::string_view section, std::string_view name);
  Lines::const_iterator Find(std::string_view section, std::string_view name) const;
  Lines::iterator EndOfSection(std::string_view section);

  Lines m_Lines;
  /// Every line that holds a value, in the order of the file, by its section and name.
  std::map<Key, std::vector<Lines::iterator>> m_Index;
  /// The file began with one, which is written back: else the next reading would take the start of the first line
  /// for the mark, when it is one too.
  bool m_ByteOrderMark = false;
};

}  // namespace zul
