#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <zul/values/Scope.h>

class CZulQueryParseNode;
class CZulType;

// What a query's statement is made of, beside the texts of its nodes.

namespace zul {

/// The columns of an object's row, in the order in which the query command reads them. Every statement selects them
/// first and groups by them.
extern const std::string_view kQueryObjectColumns;

/// The column of ZULValues that holds a value of this kind, with its leading "."; empty for a kind that has no value
/// to compare (attributes, blobs, time blocks).
std::string_view ValueColumnOf(Scope kind);

/// The column of the object's own row that holds the type's value, found by the type's DID; a range has "_Start" and
/// "_Finish" after it. Empty for a type whose values are rows of ZULValues.
std::string_view NativeColumnOf(const CZulType& type);

/// Numbers of rows are stored as signed 32-bit values, and compared so.
std::string RowNumber(uint32_t value);

/// The texts of the chain's nodes that have one, each after the first following the separator, a line feed and `indent`
/// spaces; in parentheses when there are several, and after "not " when negated. The nodes are asked at a deeper
/// indent.
std::string CombineSiblingSQL(const CZulQueryParseNode* first, std::string_view separator, int indent, bool negated);

}  // namespace zul
