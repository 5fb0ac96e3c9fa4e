/*
 * Serves typed settings that live in two files, one per machine and one per user, and keeps a
 * cached copy of them. A public call turns its identifier into a table row with Find, and the
 * row's type then selects the matching Read, Write and cache slot. Reads take the cache or go back
 * to the file, while writes change the file and, if asked, the cache under the same file lock.
 * Rows of the kDebug section never reach a file. Values that an application names itself go
 * through OwnValue, which uses neither the tables nor the cache.
 */
#include <algorithm>
#include <atomic>
#include <iterator>
#include <system_error>

#include <zul/foundation/CZulException.h>
#include <zul/foundation/CZulMemoryBlock.h>
#include <zul/foundation/CZulRegistry.h>

#include "foundation/SettingTables.h"
#include "foundation/SharedObject.h"

using namespace zul;
using namespace zul::settings;

namespace {

using Root = SettingsStore::Root;

constexpr size_t kMaxBinarySize = 1024;
// Ends a stored integer list. A missing element reads as this value too, so a list that holds it
// as an element comes back cut off at that point.
constexpr int32_t kEndOfIntList = 0x1F1F1F1F;

// An identifier outside 0 to size - 1 raises Error::Registry. The cache is indexed by row.id, in
// arrays as long as these tables, so row ids must be unique and lie in the same range.
template <class Row, size_t size>
const Row& Find(const Row (&table)[size], int32_t id) {
  if (id < 0 || static_cast<size_t>(id) >= size) throw CZulException(Error::Registry);
  return table[id];
}

// Compares the name alone and not the root, so an application's own section with kDebug's name is
// not stored either.
bool IsStored(const Section& section) { return !SettingsStore::SameName(section.name, kDebug.name); }

SettingsStore ReadStore(const Section& section) {
  return IsStored(section) ? SettingsStore::Read(section.root) : SettingsStore("");
}

/// False when the change was not written.
bool UpdateStore(const Section& section, const std::function<void(SettingsStore&)>& change) {
  try {
    if (IsStored(section)) SettingsStore::Update(section.root, change);
    return IsStored(section);
  } catch (const std::system_error&) {
    // Other exceptions pass on to the caller. Nothing here tells whether the change had already
    // run, so a caller's fallback must bear its effects happening twice.
    return false;
  }
}

std::string ElementName(const auto& row, int number) { return std::string(row.name) + " #" + std::to_string(number); }

// Elements are numbered from 1 and a gap ends the list: with #1 = 5, #2 = 7 and no #3, the result
// is {5, 7}, and a leftover #4 is ignored.
template <class T>
CZulList<T> ReadList(const auto& row, const T& end, auto readElement) {
  CZulList<T> list;
  for (T element; (element = readElement(ElementName(row, list.size() + 1))) != end;) list.push_back(element);
  return list;
}

template <class T>
void WriteList(const auto& row, const CZulList<T>& list, const T& end, auto writeElement) {
  int number = 0;
  for (const T& element : list) writeElement(ElementName(row, ++number), element);
  // Cuts off what a longer, older list left behind: writing {5} over {5, 7, 9} stores #1 = 5 and
  // #2 = end, and the old #3 is no longer reached. An empty list is stored as end in #1.
  writeElement(ElementName(row, ++number), end);
}

CZulString ReadText(const SettingsStore& store, const Section& section, std::string_view name,
                    std::string_view byDefault = {}) {
  const auto text = store.Get(section.name, name);
  // Text that is too long counts as missing. For a list element the fallback is the empty string,
  // so the list ends there.
  return text && text->size() <= CZulString::kMaxLength ? std::string_view(*text) : byDefault;
}

int32_t Read(const SettingsStore& store, const IntRow& row) {
  return store.GetInt(row.section.name, row.name).value_or(row.byDefault);
}

bool Read(const SettingsStore& store, const BoolRow& row) {
  // Any non-zero integer counts as true, so a stored 2 does as well.
  return store.GetInt(row.section.name, row.name).value_or(row.byDefault) != 0;
}

CZulString Read(const SettingsStore& store, const StringRow& row) {
  return ReadText(store, row.section, row.name, row.byDefault);
}

CZulList<int32_t> Read(const SettingsStore& store, const IntListRow& row) {
  return ReadList(row, kEndOfIntList, [&](const std::string& name) {
    return store.GetInt(row.section.name, name).value_or(kEndOfIntList);
  });
}

CZulList<CZulString> Read(const SettingsStore& store, const StringListRow& row) {
  return ReadList(row, CZulString(), [&](const std::string& name) { return ReadText(store, row.section, name); });
}

// Serves integer and boolean rows alike; a bool converts to 1 or 0 on the way in.
void Write(SettingsStore& store, const auto& row, int32_t value) { store.SetInt(row.section.name, row.name, value); }

void Write(SettingsStore& store, const StringRow& row, const CZulString& value) {
  store.Set(row.section.name, row.name, value.ToUtf8());
}

void Write(SettingsStore& store, const IntListRow& row, const CZulList<int32_t>& list) {
  WriteList(row, list, kEndOfIntList,
            [&](const std::string& name, int32_t value) { store.SetInt(row.section.name, name, value); });
}

void Write(SettingsStore& store, const StringListRow& row, const CZulList<CZulString>& list) {
  WriteList(row, list, CZulString(), [&](const std::string& name, const CZulString& value) {
    store.Set(row.section.name, name, value.ToUtf8());
  });
}

// Goes through the same Read as a stored value, so a default gets the same fallback and
// conversion.
auto DefaultOf(const auto& row) { return Read(SettingsStore(""), row); }

/// The cached values, indexed by identifier. Strings and lists are guarded by the slot's mutex.
class CZulRegistryRep {
 public:
  CZulRegistryRep() {
    for (const Section& file : {kMachine, kUser}) {
      const auto load = [&](SettingsStore& store) { Load(file.root, store); };
      // Load runs inside the update, so missing entries are added under the file's lock. If the
      // file cannot be written, Load runs on a copy instead: the cache is still filled, and the
      // additions stay in that copy.
      if (UpdateStore(file, load)) continue;
      SettingsStore readOnly = ReadStore(file);
      load(readOnly);
    }
  }

  // The row's type selects the array, which lets Load, GetSetting and SetSetting be written once
  // for the five kinds of setting.
  auto& operator[](const IntRow& row) { return m_Ints[row.id]; }
  auto& operator[](const BoolRow& row) { return m_Bools[row.id]; }
  auto& operator[](const StringRow& row) { return m_Strings[row.id]; }
  auto& operator[](const IntListRow& row) { return m_IntLists[row.id]; }
  auto& operator[](const StringListRow& row) { return m_StringLists[row.id]; }

  // The visitor meets five row types, so it must be a generic callable. A new table has to be
  // listed here too, or its rows would be neither loaded nor reset.
  static void ForEachRow(auto visit) {
    const auto visitAll = [&](const auto&... tables) { (std::ranges::for_each(tables, visit), ...); };
    visitAll(kInts, kBools, kStrings, kIntLists, kStringLists);
  }

 private:
  /// Adds only what is missing, so that a mistyped value stays there for its author to correct.
  void Load(Root root, SettingsStore& store) {
    ForEachRow([&](const auto& row) {
      // The constructor loads one file at a time, and rows of the other root wait for the other
      // pass.
      if (row.section.root != root) return;
      const auto value = IsStored(row.section) ? Read(store, row) : DefaultOf(row);
      (*this)[row] = value;
      if (IsStored(row.section) && !store.Get(row.section.name, row.name)) Write(store, row, value);
    });
  }

  // Numbers are atomic so that CopyOf can read them without taking the mutex.
  std::atomic<int32_t> m_Ints[std::size(kInts)];
  std::atomic<bool> m_Bools[std::size(kBools)];
  CZulString m_Strings[std::size(kStrings)];
  CZulList<int32_t> m_IntLists[std::size(kIntLists)];
  CZulList<CZulString> m_StringLists[std::size(kStringLists)];
};

// constinit rules out work during static initialization, so the files are not read at that point.
constinit SharedObject<CZulRegistryRep> registry("ZUL_REGISTRY");

template <class T>
T CopyOf(const std::atomic<T>& cached) {
  return cached;
}

// The copy is complete before the lock is released on return, so SetSetting cannot replace the
// handle halfway through.
auto CopyOf(const std::derived_from<CZulHandle> auto& cached) {
  const CZulReadLock lock(registry.Mutex());
  return cached;
}

auto GetSetting(const auto& row, bool cached) {
  const auto& entry = registry.Get()[row];
  // An uncached read sees changes that were written without alsoCache and leaves the cache as it
  // is. For a kDebug row it yields the default, even when another value is cached.
  return cached ? CopyOf(entry) : Read(ReadStore(row.section), row);
}

void SetSetting(const auto& row, const auto& value, bool alsoCache) {
  // Fetched before the update begins, because building the cache updates the files itself and must
  // not start inside this update.
  auto& entry = registry.Get()[row];
  const auto cache = [&] {
    if (!alsoCache) return;
    const CZulWriteLock lock(registry.Mutex());
    entry = value;
  };
  // Caching under the file's lock makes rival writers leave the same value in both places.
  const bool written = UpdateStore(row.section, [&](SettingsStore& store) {
    Write(store, row, value);
    cache();
  });
  // For a kDebug row or after a failed write, the cache is the one place that can still take the
  // value.
  if (!written) cache();
}

CZulRegistry::Key KeyOf(const auto& row) {
  // Called for its effect alone: building the cache adds missing entries to the file that the key
  // names.
  registry.Get();
  return {SettingsStore::PathOf(row.section.root), row.section.name, row.name};
}

/// A value that an application names by itself.
class OwnValue {
 public:
  OwnValue(const CZulString& section, const CZulString& name, bool perUser)
      : m_Root(perUser ? Root::User : Root::Machine), m_Section(section.ToUtf8()), m_Name(name.ToUtf8()) {}

  auto Read(auto get) const { return (ReadStore({m_Root, m_Section}).*get)(m_Section, m_Name); }

  void Change(auto change, const auto&... value) const {
    // The result is dropped, so the caller is not told when nothing was written.
    UpdateStore({m_Root, m_Section}, [&](SettingsStore& store) { (store.*change)(m_Section, m_Name, value...); });
  }

 private:
  Root m_Root;
  std::string m_Section;
  std::string m_Name;
};

}  // namespace

int32_t CZulRegistry::Get(REGISTRY_INT id, bool cached) { return GetSetting(Find(kInts, id), cached); }

bool CZulRegistry::Get(REGISTRY_BOOL id, bool cached) { return GetSetting(Find(kBools, id), cached); }

CZulString CZulRegistry::Get(REGISTRY_STRING id, bool cached) { return GetSetting(Find(kStrings, id), cached); }

CZulList<int32_t> CZulRegistry::Get(REGISTRY_INT_LIST id, bool cached) {
  return GetSetting(Find(kIntLists, id), cached);
}

CZulList<CZulString> CZulRegistry::Get(REGISTRY_STRING_LIST id, bool cached) {
  return GetSetting(Find(kStringLists, id), cached);
}

void CZulRegistry::Set(REGISTRY_INT id, int32_t value, bool alsoCache) {
  SetSetting(Find(kInts, id), value, alsoCache);
}

void CZulRegistry::Set(REGISTRY_BOOL id, bool value, bool alsoCache) { SetSetting(Find(kBools, id), value, alsoCache); }

void CZulRegistry::Set(REGISTRY_STRING id, const CZulString& value, bool alsoCache) {
  SetSetting(Find(kStrings, id), value, alsoCache);
}

void CZulRegistry::Set(REGISTRY_INT_LIST id, const CZulList<int32_t>& value, bool alsoCache) {
  SetSetting(Find(kIntLists, id), value, alsoCache);
}

void CZulRegistry::Set(REGISTRY_STRING_LIST id, const CZulList<CZulString>& value, bool alsoCache) {
  SetSetting(Find(kStringLists, id), value, alsoCache);
}

// Defaults come straight from the table, without building the cache or reading a file.
int32_t CZulRegistry::GetDefault(REGISTRY_INT id) { return Find(kInts, id).byDefault; }

bool CZulRegistry::GetDefault(REGISTRY_BOOL id) { return Find(kBools, id).byDefault; }

CZulString CZulRegistry::GetDefault(REGISTRY_STRING id) { return Find(kStrings, id).byDefault; }

void CZulRegistry::ResetToDefaults() {
  // Each row is an update of its own, so a concurrent reader can meet a mix of old and default
  // values.
  CZulRegistryRep::ForEachRow([](const auto& row) { SetSetting(row, DefaultOf(row), /*alsoCache=*/true); });
}

CZulRegistry::Key CZulRegistry::GetHKEY(REGISTRY_INT id) { return KeyOf(Find(kInts, id)); }

CZulRegistry::Key CZulRegistry::GetHKEY(REGISTRY_BOOL id) { return KeyOf(Find(kBools, id)); }

CZulRegistry::Key CZulRegistry::GetHKEY(REGISTRY_STRING id) { return KeyOf(Find(kStrings, id)); }

CZulRegistry::Key CZulRegistry::GetHKEY(REGISTRY_STRING_LIST id) { return KeyOf(Find(kStringLists, id)); }

int32_t CZulRegistry::GetInt(const CZulString& section, const CZulString& name, bool perUser) {
  // A value that cannot be supplied gives 0, which the caller cannot tell from a stored 0.
  return OwnValue(section, name, perUser).Read(&SettingsStore::GetInt).value_or(0);
}

void CZulRegistry::SetInt(const CZulString& section, const CZulString& name, int32_t value, bool perUser) {
  OwnValue(section, name, perUser).Change(&SettingsStore::SetInt, value);
}

CZulMemoryBlock CZulRegistry::GetBinary(const CZulString& section, const CZulString& name, bool perUser) {
  const std::string bytes = OwnValue(section, name, perUser).Read(&SettingsStore::GetBytes).value_or("");
  // Of 1500 stored bytes the first 1024 are returned. The limit also keeps the cast to uint32_t
  // from losing bits.
  return {bytes.data(), static_cast<uint32_t>(std::min(bytes.size(), kMaxBinarySize))};
}

void CZulRegistry::SetBinary(const CZulString& section, const CZulString& name, const CZulMemoryBlock& value,
                             bool perUser) {
  OwnValue(section, name, perUser).Change(&SettingsStore::SetBytes, value.View());
}

void CZulRegistry::DeleteValue(const CZulString& section, const CZulString& name, bool perUser) {
  OwnValue(section, name, perUser).Change(&SettingsStore::Remove);
}
