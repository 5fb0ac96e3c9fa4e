#pragma once

#include <cstdint>

/// A blockable's answer to an event it is invited to. It is stored as keywords of the event: "_Attending" for Yes,
/// "_Not_Attending" for No, neither for Maybe.
enum class CZulYesNo : int32_t { Yes = 0, No = 1, Maybe = 2 };
