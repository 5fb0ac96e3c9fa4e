#pragma once

#include <optional>
#include <string>

// The throw-away PostgreSQL cluster of `make test-postgresql`.

namespace zul::test {

/// A connection string without database, user and password; nothing when the tests run on SQLite.
std::optional<std::string> Cluster();

/// Makes an empty database the data source of one of a test's instances, once. Does nothing without a cluster.
void GiveOwnDatabase(const std::string& testDirectory, const std::string& instance);
void DropDatabases(const std::string& testDirectory);

/// Runs `sql` on a connection of its own, outside the tests' databases.
void Administer(const std::string& sql);

}  // namespace zul::test
