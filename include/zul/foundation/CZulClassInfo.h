#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

class CZulStreamable;

/// The registry entry of a class that can be rebuilt from a stream. Entries are static objects of the library.
class CZulClassInfo {
 public:
  using Factory = CZulStreamable* (*)();

  /// Registers the class, unless its name is taken. `name` must outlive the entry.
  CZulClassInfo(const char* name, Factory factory);
  CZulClassInfo(const CZulClassInfo&) = delete;
  CZulClassInfo& operator=(const CZulClassInfo&) = delete;
  ~CZulClassInfo();

  /// Null when no class has that name or token.
  static const CZulClassInfo* FindClassInfo(std::string_view name);
  static const CZulClassInfo* FindClassInfo(uint32_t token);
  /// Every registered class, in no particular order.
  static std::vector<const CZulClassInfo*> GetAllClassInfos();

  const char* GetClassName() const { return m_Name; }
  /// The CRC-32 of the name, which stands for the class on every stream.
  uint32_t GetClassNameToken() const { return m_Token; }
  /// A default object of the class, which the caller owns.
  CZulStreamable* CreateObject() const { return m_Factory(); }

  bool operator==(const CZulClassInfo& other) const { return m_Token == other.m_Token; }

 private:
  const char* m_Name;
  uint32_t m_Token;
  Factory m_Factory;
};
