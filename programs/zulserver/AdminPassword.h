#pragma once

namespace zul {

/// Reads a password from the terminal, or a line of standard input, and makes it the Administrator's. Starts the
/// server for that when it does not run. Returns the exit status.
int SetAdministratorPassword();

}  // namespace zul
