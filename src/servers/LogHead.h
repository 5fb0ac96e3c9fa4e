#pragma once

#include <cstdint>

#include <zul/values/Scope.h>

class CZulOID;

namespace zul {

/// The bytes of an identifier reference, as plain numbers: reading them looks nothing up.
struct RecordedOID {
  LID lid = 0;
  DID did = 0;
  Scope scope = Scope::NoScope;

  static RecordedOID Of(const CZulOID& oid);
  CZulOID MakeOID() const;

  void Fields(auto& wire) { wire(lid, did, scope); }
};

/// The users of a session on one server.
struct RecordedUsers {
  RecordedOID effective;
  RecordedOID real;

  /// Those of the calling thread.
  static RecordedUsers On(LID server);
  static RecordedUsers OnLocalServer();
  /// Makes them the thread's users on their server, unless nobody was logged in.
  void Adopt() const;

  void Fields(auto& wire) { wire(effective, real); }
};

/// What every log entry begins with: for which server the change is, and who made it with which rights.
struct LogHead {
  LID destination = 0;
  RecordedUsers users{};
  int16_t systemUserDepth = 0;
  int16_t conflictFreeDepth = 0;

  /// The calling thread's scopes, and its users on `server`.
  static LogHead For(LID destination, LID server);

  void Fields(auto& wire) { wire(destination, users, systemUserDepth, conflictFreeDepth); }
};

/// Puts the thread in exactly the scopes that a head records: it also leaves those that the thread is in.
class RecordedScopes {
 public:
  explicit RecordedScopes(const LogHead& head);
  RecordedScopes(const RecordedScopes&) = delete;
  RecordedScopes& operator=(const RecordedScopes&) = delete;
  ~RecordedScopes();

 private:
  uint16_t m_OwnSystemUserDepth;
  uint16_t m_OwnConflictFreeDepth;
};

}  // namespace zul
