#pragma once

#include <compare>
#include <cstdint>
#include <functional>

namespace zul {

/// A location identifier: the server that owns a thing.
using LID = uint32_t;
/// A data identifier: a thing among those of its server. 0 while it is not stored.
using DID = uint32_t;

/// The kind of thing that an identifier names. The numbers are stored and travel between servers.
enum class Scope : int32_t {
  NoScope = 0,
  Object = 1,
  AttributeType = 2,
  StringType = 3,
  OIDType = 4,
  DateTimeType = 5,
  IntegerType = 6,
  MemoryBlobType = 7,
  DateTimeRangeType = 8,
  User = 9,
  Group = 10,
  Contact = 15,
  Event = 16,
  Resource = 17,
  MemoryBlob = 18,
  FileBlob = 19,
  FileBlobType = 22,
  Invitation = 24,
  EventRepeat = 25,
  Project = 26,
  URLType = 27,
  PhoneType = 28,
  EMailType = 29,
  BooleanType = 30,
  DateType = 31,
  TimeType = 32,
  TCPIPServer = 33,
  TimeBlockType = 34,
  FloatType = 35,
  CurrencyType = 36,
  DistributionList = 37,
  ODBCServer = 38,
};

/// The size of a table that has a place for every scope.
constexpr int kScopeCount = 40;

constexpr bool IsBlockableScope(Scope scope) {
  return scope == Scope::Contact || scope == Scope::Resource || scope == Scope::DistributionList;
}

constexpr bool IsObjectScope(Scope scope) {
  return scope == Scope::Object || scope == Scope::Event || scope == Scope::Invitation || scope == Scope::Project ||
         IsBlockableScope(scope);
}

constexpr bool IsTypeScope(Scope scope) {
  return (scope >= Scope::AttributeType && scope <= Scope::DateTimeRangeType) || scope == Scope::FileBlobType ||
         (scope >= Scope::URLType && scope <= Scope::TimeType) ||
         (scope >= Scope::TimeBlockType && scope <= Scope::CurrencyType);
}

constexpr bool IsEntityScope(Scope scope) { return scope == Scope::User || scope == Scope::Group; }
constexpr bool IsBlobScope(Scope scope) { return scope == Scope::MemoryBlob || scope == Scope::FileBlob; }
constexpr bool IsServerScope(Scope scope) { return scope == Scope::TCPIPServer || scope == Scope::ODBCServer; }

/// Whether a search for `wanted` finds a thing of the scope `actual`: NoScope finds all, and Object every object.
constexpr bool ScopeMatches(Scope wanted, Scope actual) {
  return wanted == actual || wanted == Scope::NoScope || (wanted == Scope::Object && IsObjectScope(actual));
}

/// The numbers of a stored thing, as a key for containers.
struct OIDKey {
  LID lid = 0;
  DID did = 0;

  auto operator<=>(const OIDKey&) const = default;
  void Fields(auto& wire) { wire(lid, did); }
};

}  // namespace zul

template <>
struct std::hash<zul::OIDKey> {
  size_t operator()(const zul::OIDKey& key) const noexcept { return uint64_t{key.lid} << 32 | key.did; }
};
