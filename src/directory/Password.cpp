#include "directory/Password.h"

#include "platform/Secrets.h"

namespace zul {
namespace {

/// The step by which the running sum falls, and the bounds of an encoded character.
constexpr int kDecrement = 1;
constexpr int kUpper = 126;
constexpr int kLower = 32;
constexpr size_t kMaxLength = 255;

}  // namespace

CZulString EncodePassword(const CZulString& password) {
  std::string narrow = password.ToUtf8();
  if (narrow.size() > kMaxLength) narrow.resize(kMaxLength);
  const size_t n = narrow.size();
  const auto code = [&](size_t i) { return static_cast<int>(static_cast<signed char>(narrow[i])); };

  int sum = 0;
  for (size_t i = 0; i < n; ++i) sum += code(i);
  std::string encoded(n, '\0');
  for (size_t i = 0; i < n; ++i) {
    sum -= code(i);
    int v = code(n - 1 - i) + sum;
    v = v < 0 ? -(-v & 0xFF) : v & 0xFF;
    sum -= kDecrement;
    if (v > kUpper) v = (v - 1) % kUpper + 1;
    while (v < kLower) v += kLower;
    encoded[i] = static_cast<char>(v);
  }
  EraseSecret(narrow);
  CZulString result(encoded);
  EraseSecret(encoded);
  return result;
}

std::string HashPassword(const CZulString& encoded) {
  std::string text = encoded.ToUtf8();
  std::string hash = HashSecret(text);
  EraseSecret(text);
  return hash;
}

bool PasswordMatches(const CZulString& encoded, const std::string& hash) {
  std::string text = encoded.ToUtf8();
  const bool matches = SecretMatches(text, hash);
  EraseSecret(text);
  return matches;
}

}  // namespace zul
