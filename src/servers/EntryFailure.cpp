/*
 * Runs the step of one entry and sorts what it throws into failures that may pass, which are
 * raised again, and refusals, which are logged and returned as an error code. System errors and
 * failed allocations are first turned into a CZulException, so that one judgement serves them all.
 */
#include "servers/EntryFailure.h"

#include <new>
#include <system_error>

#include <zul/foundation/CZulManagerClientDump.h>
#include <zul/foundation/CZulOSException.h>

#include "database/Failure.h"

namespace zul {
namespace {

/// A file that is gone will not come back, and a failure without a system error is a refused path.
bool SystemMayRecover(const CZulException& failure) {
  const auto* system = dynamic_cast<const CZulOSException*>(&failure);
  // ENOSPC gives true; ENOENT, a zero error value and a failure of another class give false.
  return system && system->GetOSErrorValue() != 0 &&
         std::errc{system->GetOSErrorValue()} != std::errc::no_such_file_or_directory;
}

bool MaySucceedLater(const CZulException& failure) {
  switch (failure.GetType()) {
    case Error::ServerOffLine:
    case Error::SocketStartup:
    case Error::SocketCreation:
    case Error::HostNotFound:
    case Error::ConnectionFailed:
    case Error::ConnectionRefused:
    case Error::ConnectionBroken:
    case Error::LocalConnectionBroken:
    case Error::VersionMismatch:
    case Error::ServerUnreachable:
    case Error::NotWhileOffLine:
    case Error::OutOfMemory:
    case Error::SharedHeapExhausted:
    case Error::InvalidLogPath:
    case Error::StreamWrite:
    case Error::DeadLock: return true;
    case Error::OperatingSystem: return SystemMayRecover(failure);
    // A type not listed above counts as a refusal unless Classify finds it transient, so a new
    // error that should keep its entry must be covered by one or the other.
    default: return Classify(failure) == Failure::Transient;
  }
}

/// The subject has a line of its own, so that the message stays the line after the first.
Error Refuse(Error error, const char* message, std::string_view subject) {
  CZulManagerClientDump dump;
  dump << "ReplayLog failure: " << endl << message << endl;
  if (!subject.empty()) dump << "Refused: " << subject << endl;
  return error;
}

Error Judge(const CZulException& failure, std::string_view subject) {
  if (MaySucceedLater(failure)) failure.ThrowException();
  return Refuse(failure.GetType(), failure.what(), subject);
}

}  // namespace

std::optional<Error> TryEntry(const std::function<void()>& step, std::string_view subject) {
  try {
    step();
    return std::nullopt;
  } catch (const CZulException& failure) {
    return Judge(failure, subject);
  } catch (const std::system_error& error) {
    // This handler and the next must precede the one for std::exception, their base class. Behind
    // it, a full disk or a lack of memory would be refused as Unknown and the entry given up.
    return Judge(CZulOSException(error), subject);
  } catch (const std::bad_alloc&) {
    return Judge(CZulException(Error::OutOfMemory), subject);
  } catch (const std::exception& fault) {
    return Refuse(Error::Unknown, fault.what(), subject);
  }
}

}  // namespace zul
