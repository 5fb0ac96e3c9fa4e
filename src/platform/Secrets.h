#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zul {

/// A salted one-way hash of `secret`, in the form that crypt(3) reads: yescrypt, 73 characters. It takes tens of
/// milliseconds, so call it outside any transaction or lock that others wait for.
std::string HashSecret(std::string_view secret);
/// Whether `secret` gives `hash`, compared in constant time. An empty or damaged hash matches nothing.
bool SecretMatches(std::string_view secret, const std::string& hash);
/// Overwrites the bytes in a way that the compiler keeps.
void EraseSecret(std::string& secret);
/// `count` random bytes from the kernel as twice as many lowercase hexadecimal digits: a name that nobody can guess.
std::string RandomHexDigits(size_t count);

/// The account of the effective user of this process.
struct Account {
  std::string name;
  /// The first field of the comment ("GECOS"); may be empty.
  std::string fullName;
};
std::optional<Account> EffectiveAccount();

/// Asks for a secret without echo when standard input is a terminal, and otherwise reads a line of it. Nothing at the
/// end of the input.
std::optional<std::string> ReadSecret(std::string_view prompt);
/// Whether standard input is a terminal, where a person can be asked.
bool HasTerminal();

}  // namespace zul
