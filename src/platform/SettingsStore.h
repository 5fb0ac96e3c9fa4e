#pragma once

#include <cstdint>
#include <functional>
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
  /// A file that is missing or unreadable has no values.
  static SettingsStore Read(Root root);
  /// Reads the file, lets `change` work on it and replaces it, all under a lock. Lines that `change` does not touch
  /// stay as they were typed. Raises `std::system_error`.
  static void Update(Root root, const std::function<void(SettingsStore&)>& change);

  explicit SettingsStore(std::string_view text);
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

    bool Holds(std::string_view wantedSection, std::string_view wantedName) const;
  };

  std::vector<Line>::iterator EndOfSection(std::string_view section);

  std::vector<Line> m_Lines;
  /// The file began with one, which is written back: else the next reading would take the start of the first line
  /// for the mark, when it is one too.
  bool m_ByteOrderMark = false;
};

}  // namespace zul
