// Which class of exception belongs to which type code.

#include <type_traits>

#include <zul/foundation/CZulDTFException.h>
#include <zul/foundation/CZulDeadLockException.h>
#include <zul/foundation/CZulODBCException.h>
#include <zul/foundation/CZulOSException.h>
#include <zul/foundation/CZulSecurityException.h>
#include <zul/servers/CZulVersionException.h>
#include <zul/values/CZulOIDException.h>

using namespace zul;

namespace {

/// The source need not be of the class that its code suggests, so it gives only the fields that it has.
template <class Kind>
void CopyCommonFields(Kind& copy, const CZulException& source) {
  // Ends the climb: every exception has this part, and the assignment takes just it, whatever the
  // source's class.
  if constexpr (std::is_same_v<Kind, CZulException>) {
    copy = source;
  } else if (const auto* same = dynamic_cast<const Kind*>(&source)) {
    copy = *same;
  } else {
    // One step up the bases. A plain CZulException with the code Error::ODBC fails the cast to
    // CZulODBCException, so its common fields are copied further up and the rest keep what `new
    // Kind` gave them.
    CopyCommonFields<typename Kind::BaseException>(copy, source);
  }
}

template <class Kind>
CZulException* CopyAs(const CZulException& source) {
  auto* copy = new Kind;
  CopyCommonFields(*copy, source);
  return copy;
}

struct ExceptionClass {
  // Both ends count, so a class with a single code has it as first and last.
  Error first;
  Error last;
  CZulException* (*copy)(const CZulException& source);
};

constexpr ExceptionClass kExceptionClasses[] = {
    {Error::SocketStartup, Error::ConnectionBroken, CopyAs<CZulConnectionException>},
    {Error::DTF, Error::DTF, CopyAs<CZulDTFException>},
    {Error::ODBC, Error::ODBC, CopyAs<CZulODBCException>},
    {Error::CannotTakeOwnership, Error::CannotManageServers, CopyAs<CZulSecurityException>},
    {Error::InvalidType, Error::InvalidType, CopyAs<CZulOIDException>},
    {Error::VersionMismatch, Error::VersionMismatch, CopyAs<CZulVersionException>},
    {Error::OperatingSystem, Error::OperatingSystem, CopyAs<CZulOSException>},
    {Error::DeadLock, Error::DeadLock, CopyAs<CZulDeadLockException>},
};

}  // namespace

// Chooses the class by the type code, not by the source's own class. A code in no range gives a
// plain CZulException, without the fields of a derived source. The result is a new object for the
// caller to own.
CZulException* CZulException::Create(const CZulException& exception) {
  for (const ExceptionClass& each : kExceptionClasses) {
    if (exception.GetType() >= each.first && exception.GetType() <= each.last) return each.copy(exception);
  }
  return CopyAs<CZulException>(exception);
}
