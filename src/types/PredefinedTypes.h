#pragma once

#include <span>
#include <string_view>

#include <zul/types/Predefined.h>
#include <zul/values/Scope.h>

namespace zul {

struct PredefinedType {
  std::string_view name;
  DID did;
  Scope kind;
  /// Its value is kept in the object's own row, in the column of its name.
  bool native = false;
};

/// In the order of `Predefined`, so two of the types stand twice.
std::span<const PredefinedType> PredefinedTypes();

/// Raises InvalidPredefinedKeyword for a number that is no enumerator.
const PredefinedType& Describe(Predefined id);

}  // namespace zul
