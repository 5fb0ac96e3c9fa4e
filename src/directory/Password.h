#pragma once

#include <string>

#include <zul/foundation/CZulString.h>

namespace zul {

/// The form in which a password travels between servers: the same for the same text, as long as the text (at most 255
/// characters), and free of zero bytes. It is no secret's protection: anyone can undo it.
CZulString EncodePassword(const CZulString& password);

/// What the database keeps of an encoded password: a salted hash, new for every call.
std::string HashPassword(const CZulString& encoded);
/// Constant in time for a given hash; nothing matches an empty one.
bool PasswordMatches(const CZulString& encoded, const std::string& hash);

}  // namespace zul
