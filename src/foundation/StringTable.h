#pragma once

#include <zul/foundation/Error.h>
#include <zul/foundation/StringId.h>

namespace zul {

/// Null when the table has no such text.
const char* FindString(StringId id);
/// Never null: a code without a message of its own gets a general one.
const char* ErrorMessage(Error error);

}  // namespace zul
