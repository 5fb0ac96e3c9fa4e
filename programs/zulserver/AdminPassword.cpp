/*
 * Reads the Administrator's new password and stores it through the library, between a start and a
 * stop of CZulAPI. The input is settled first, so a missing, empty or mismatched password is
 * refused without starting anything. The string is erased before the outcome is printed.
 */
#include "AdminPassword.h"

#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulException.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/servers/CZulAPI.h>
#include <zul/servers/CZulServer.h>

#include "platform/Secrets.h"

namespace zul {
namespace {

constexpr int kExitRefused = 1;

/// Asks twice on a terminal, so that a typing error does not lock the Administrator out.
std::optional<std::string> AskForPassword() {
  std::optional<std::string> password = ReadSecret("New password for Administrator: ");
  // Without a terminal the first answer is final, since piped input need hold only one line.
  if (!password || !HasTerminal()) return password;
  std::optional<std::string> again = ReadSecret("The same again: ");
  // A second read that fails counts as a difference. The result is taken before `again` is erased.
  const bool same = again && *again == *password;
  if (again) EraseSecret(*again);
  if (same) return password;
  EraseSecret(*password);
  std::cerr << "zulserver: the two passwords differ\n";
  return std::nullopt;
}

}  // namespace

int SetAdministratorPassword() {
  std::optional<std::string> password = AskForPassword();
  if (!password || password->empty()) {
    if (password) EraseSecret(*password);
    std::cerr << "zulserver: no password was given, and the Administrator's stays as it was\n";
    return kExitRefused;
  }
  try {
    CZulAPI::Start();
    {
      // The block ends the system user's scope before Stop runs.
      const CZulSystemUserScope systemUser;
      CZulUser::Administrator(CZulServer::LocalServer).SetPassword(CZulString(*password));
    }
    EraseSecret(*password);
    CZulAPI::Stop();
  } catch (const CZulException& exception) {
    EraseSecret(*password);
    std::cerr << "zulserver: the password could not be set: " << exception.what() << "\n";
    return kExitRefused;
  }
  std::cout << "The Administrator's password is set.\n";
  return EXIT_SUCCESS;
}

}  // namespace zul
