/*
 * Turns the command line into an exit status, or into nothing, which tells the caller to run the
 * server. Only the first option decides what is done.
 */
#include "Options.h"

#include <cstdlib>
#include <iostream>

#include <zul/servers/CZulAPI.h>

#include "AdminPassword.h"

namespace zul {
namespace {

// Differs from the 1 of a refused password, so that a script can tell a wrong option from a
// request that failed.
constexpr int kExitUsage = 2;

constexpr const char* kHelp = R"(Usage: zulserver [--help | --version | --set-admin-password]

Serves the instance in $ZUL_HOME (by default ~/.local/share/zul), whose settings file says
all else. It runs in the foreground and logs to standard error; SIGTERM or SIGINT stops it.
Applications start it themselves unless the setting "Run As Service" is on.

--set-admin-password asks for the password of the user Administrator, who has none at
first, or reads it as a line of standard input, and sets it.
)";

void PrintVersion() {
  std::cout << "zulserver " << CZulAPI::GetProductMajorVersion() << '.' << CZulAPI::GetProductMinorVersion()
            << " (build " << CZulAPI::GetBuildVersion() << ", commands " << CZulAPI::GetCommandMajorVersion() << '.'
            << CZulAPI::GetCommandMinorVersion() << ", schema " << CZulAPI::GetSchemaVersion() << ")\n";
}

}  // namespace

std::optional<int> AnswerOptions(const std::vector<std::string_view>& options) {
  if (options.empty()) return std::nullopt;
  if (options.front() == "--help") {
    std::cout << kHelp;
  } else if (options.front() == "--version") {
    PrintVersion();
  } else if (options.front() == "--set-admin-password") {
    // Returned directly, because this request can fail; the branches that only print fall through
    // to EXIT_SUCCESS.
    return SetAdministratorPassword();
  } else {
    // The usage text goes to standard error here, which keeps standard output for answers that
    // were asked for.
    std::cerr << "zulserver: unknown option " << options.front() << "\n" << kHelp;
    return kExitUsage;
  }
  return EXIT_SUCCESS;
}

}  // namespace zul
