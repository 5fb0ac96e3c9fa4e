/*
 * Hashes secrets with crypt(3) and checks them, reads them from standard input, draws random names
 * and looks up the effective account. HashSecret and SecretMatches both work on a copy of the
 * secret and a scratch area that are overwritten on every way out, exceptions included. ReadSecret
 * wraps ReadLine and switches the terminal's echo off around it.
 */
#include "platform/Secrets.h"

#include <crypt.h>
#include <pwd.h>
#include <sys/random.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/SystemError.h"

namespace zul {
namespace {

// Chooses the method for new hashes; SecretMatches also demands it of stored ones.
constexpr const char* kMethod = "$y$";

// The working memory of crypt_r, which can hold traces of the secret. It is large, so it lives on
// the heap.
struct Erased {
  std::unique_ptr<crypt_data> data = std::make_unique<crypt_data>();
  ~Erased() { explicit_bzero(data.get(), sizeof(crypt_data)); }
};

/// A copy of a secret with its terminator, for crypt(3), that is overwritten when it goes.
struct ErasedCopy {
  explicit ErasedCopy(std::string_view secret) : text(secret) {}
  ~ErasedCopy() { EraseSecret(text); }
  ErasedCopy(const ErasedCopy&) = delete;
  ErasedCopy& operator=(const ErasedCopy&) = delete;

  std::string text;
};

/// Room for an entry of the password database, where the system does not say how much it needs.
constexpr size_t kAccountRoom = 16384;

/// Room for any line that a person types, so that the line is not moved, and copied, while it grows.
constexpr size_t kLineRoom = 1024;

/// One line from `fd`, without its end; nothing at the end of the input.
std::optional<std::string> ReadLine(int fd) {
  std::string line;
  line.reserve(kLineRoom);
  char character = 0;
  for (;;) {
    // Reads single bytes so that nothing behind the line is taken from the descriptor and lost to
    // a later reader.
    const ssize_t count = RetryInterrupted([&] { return ::read(fd, &character, 1); });
    if (count < 0) {
      EraseSecret(line);
      ThrowSystemError("read a secret");
    }
    if (count == 0) {
      // A last line without a newline still counts. An empty line gives an empty string, not
      // nothing.
      if (line.empty()) return std::nullopt;
      return line;
    }
    if (character == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    }
    line += character;
  }
}

}  // namespace

std::string HashSecret(std::string_view secret) {
  char setting[CRYPT_GENSALT_OUTPUT_SIZE];
  // Null for the random bytes makes the library draw the salt from the system, and the count of 0
  // selects its default cost.
  if (!crypt_gensalt_rn(kMethod, 0, nullptr, 0, setting, sizeof(setting))) ThrowSystemError("make a salt");
  const Erased work;
  const ErasedCopy copy(secret);
  const char* hash = crypt_r(copy.text.c_str(), setting, work.data.get());
  if (!hash || hash[0] == '*') ThrowSystemError("hash a secret");
  // `hash` points into `work`; the result is built before `work` is erased.
  return hash;
}

bool SecretMatches(std::string_view secret, const std::string& hash) {
  if (hash.size() < std::strlen(kMethod) || hash.compare(0, std::strlen(kMethod), kMethod) != 0) return false;
  const Erased work;
  const ErasedCopy copy(secret);
  // The stored hash begins with its own method, cost and salt, so it serves as the setting: the
  // same secret then yields the same text.
  const char* computed = crypt_r(copy.text.c_str(), hash.c_str(), work.data.get());
  if (!computed || computed[0] == '*' || std::strlen(computed) != hash.size()) return false;
  unsigned char difference = 0;
  // Gathers the differing bits of all characters instead of stopping at the first, so that the
  // time does not tell how much matched.
  for (size_t i = 0; i < hash.size(); ++i) difference |= static_cast<unsigned char>(computed[i] ^ hash[i]);
  return difference == 0;
}

void EraseSecret(std::string& secret) {
  explicit_bzero(secret.data(), secret.size());
  secret.clear();
}

std::string RandomHexDigits(size_t count) {
  std::vector<unsigned char> random(count);
  for (size_t filled = 0; filled < count;) {
    // getrandom may deliver fewer bytes than asked, so the rest is requested until the buffer is
    // full.
    const ssize_t got = RetryInterrupted([&] { return getrandom(random.data() + filled, count - filled, 0); });
    if (got < 0) ThrowSystemError("draw random bytes");
    filled += static_cast<size_t>(got);
  }
  std::string digits;
  for (const unsigned char byte : random) {
    constexpr const char* kDigits = "0123456789abcdef";
    digits += kDigits[byte >> 4];
    digits += kDigits[byte & 0x0F];
  }
  return digits;
}

std::optional<Account> EffectiveAccount() {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf answers -1 when it knows no limit.
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : kAccountRoom);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return std::nullopt;
  Account account{found->pw_name, found->pw_gecos ? found->pw_gecos : ""};
  // The comment field separates its parts with commas: "Operator,Room 4" gives "Operator".
  if (const size_t comma = account.fullName.find(','); comma != std::string::npos) account.fullName.resize(comma);
  return account;
}

bool HasTerminal() { return ::isatty(STDIN_FILENO) == 1; }

std::optional<std::string> ReadSecret(std::string_view prompt) {
  if (!HasTerminal()) return ReadLine(STDIN_FILENO);
  termios saved{};
  // The settings are changed only if they could be read, since they must be put back both after a
  // line and after an exception.
  const bool quiet = ::tcgetattr(STDIN_FILENO, &saved) == 0;
  if (quiet) {
    termios silent = saved;
    silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
  }
  std::cerr << prompt << std::flush;
  std::optional<std::string> line;
  try {
    line = ReadLine(STDIN_FILENO);
  } catch (...) {
    if (quiet) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    throw;
  }
  if (quiet) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
  // The newline that was typed has not been echoed either, so the cursor is moved on here.
  std::cerr << std::endl;
  return line;
}

}  // namespace zul
