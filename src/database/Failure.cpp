#include "database/Failure.h"

#include <zul/foundation/CZulODBCException.h>

namespace zul {
namespace {

constexpr std::string_view kTransientStates[] = {
    "08",     // the connection
    "25006",  // a database that is read-only for now
    "40",     // deadlocks and other rollbacks
    "53",     // disk, memory and connection limits
    "55P03",  // a lock that was not granted in time
    "57",     // cancelled or shut down by an operator
    "58",     // input and output
    "S1001",  // the driver's memory
    "S1T00",  // the driver's time limit
    "XX",     // damaged files
};

}  // namespace

Failure Classify(const CZulException& exception) {
  const auto* failure = dynamic_cast<const CZulODBCException*>(&exception);
  if (!failure) return Failure::Other;
  if (failure->GetSQLState() == sqlstate::kDuplicateKey) return Failure::DuplicateKey;
  for (const std::string_view prefix : kTransientStates) {
    if (failure->GetSQLState().starts_with(prefix)) return Failure::Transient;
  }
  return Failure::Other;
}

}  // namespace zul
