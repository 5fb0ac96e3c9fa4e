#pragma once

#include <cstdint>
#include <source_location>

#include <zul/foundation/CZulString.h>
#include <zul/foundation/Error.h>
#include <zul/values/CZulDateTime.h>
#include <zul/values/CZulOID.h>

class CZulBlob;
class CZulConnection;
class CZulConnectionException;
class CZulDIDMap;
class CZulEntity;
class CZulEventRepeatSpec;
class CZulLogEntry;
class CZulObject;
template <class T>
class CZulObjectListT;
class CZulServerOIDRep;
class CZulServerService;
class CZulType;
class CZulUser;

/// The local server or one that it knows. As an identifier it names a row in the database of the server that holds the
/// record, so GetLocationID is the holder's LID; the server's own is GetServerLID.
///
/// Each setter is stored before it returns. What NoServer cannot answer raises InvalidServer.
class CZulServer : public CZulOID {
 public:
  /// What the server program is asked to do about a server.
  enum CommandType : int32_t {
    StartCommand = 1,
    StopCommand = 2,
    UndeleteCommand = 3,
    SyncIntervalCommand = 4,
    CacheRemoteObjectsCommand = 5,
    FlushCommandCacheCommand = 6,
  };
  using ServiceCommandCallback = void (*)(CommandType type, CZulServer server);

  static const CZulServer NoServer;
  /// Empty until CZulAPI::Start.
  static CZulServer LocalServer;

  constexpr CZulServer() = default;
  explicit CZulServer(const CZulOID& oid) : CZulOID(oid) {}
  CZulServer(zul::LID lid, zul::DID did, Scope scope) : CZulOID(lid, did, scope) {}

  /// By the server's own LID; NoServer when none has it. Takes no lock and sends nothing.
  static CZulServer FindServer(zul::LID lid);
  /// By the identifier of its record.
  static CZulServer FindServer(zul::LID lid, zul::DID did, bool throwIfMissing);
  /// Heeds case.
  static CZulOIDListT<CZulServer> FindServer(const CZulString& name);
  static CZulOIDListT<CZulServer> GetServers();
  /// The LID of LocalServer, and before that is assigned the setting "Local Server LID". Takes no lock.
  static zul::LID GetLocalLID();

  /// 0 until a remote server has been asked for it, which `fetch` does. NoServer answers with the setting.
  zul::LID GetServerLID(bool fetch = true) const;
  void SetServerLID(zul::LID lid) const;
  CZulString GetName() const;
  void SetName(const CZulString& name) const;
  uint32_t GetMaxBlobSize() const;
  void SetMaxBlobSize(uint32_t bytes) const;
  /// In seconds. -1 is stored as such, and reads as the setting "Server Sync Interval".
  int GetSyncInterval() const;
  void SetSyncInterval(int seconds) const;
  bool GetSyncEverything() const;
  void SetSyncEverything(bool syncEverything, bool updateNow = true) const;
  /// Asks the server, the first time.
  bool AcceptsSubqueries() const;

  /// The next DID and the last of the block in use; it is used up when the first is the greater.
  zul::DID GetCurrentDID() const;
  zul::DID GetMaxDID() const;
  /// The most DIDs that the server grants at once, and how many it asks others for.
  uint32_t GetMaxDIDAllotment() const;
  void SetMaxDIDAllotment(uint32_t count) const;
  uint32_t GetRequestedDIDAllotment() const;
  void SetRequestedDIDAllotment(uint32_t count) const;
  /// 0xFFFFFFFF while the server is on line. Otherwise it leaves out the last DID of the block and of the reserve.
  uint32_t CountOfDIDsAvailable() const;
  /// Obtains DIDs for the time when the server is off line, unless there are some.
  void FillReserves() const;

  /// When the server's tables last changed, and when they were last copied from it.
  CZulDateTime TypeLastChanged() const;
  CZulDateTime GroupLastChanged() const;
  CZulDateTime UserLastChanged() const;
  CZulDateTime TablesLastSynced() const;
  void TypeChanged() const;
  void GroupChanged() const;
  void UserChanged() const;
  void TablesSynced(const CZulDateTime& time) const;

  /// Also true, in the server program, on a thread that makes a change for it behind those of its log.
  bool OffLine() const;
  /// Whether commands for it end at the local database: it is the local server, or off line.
  bool IsAtFinalDestination() const;
  /// Reconnects and sends the changes that were made meanwhile. A server that cannot be reached raises. Until its log
  /// is empty, the changes that are made for it here join the log behind the others.
  bool AttemptToGoOnline() const;
  /// Connects and disconnects; true, or an exception.
  bool Ping() const;
  /// Waits until the server is ready; true when it is then on line and no failure is recorded.
  bool TestServerConnection() const;
  /// Whether a failure has been recorded since the server went on line. Any of the pointers here may be null.
  bool GetConnectionException(CZulConnectionException* exception) const;
  /// The versions of the last failed handshake. Despite its name it is true when they are equal.
  bool GetVersionMismatch(uint32_t* expectedMajor, uint32_t* expectedMinor, uint32_t* foundMajor,
                          uint32_t* foundMinor) const;
  void TimeOutOldConnections(int seconds) const;

  /// One of this server's things, if it exists and ScopeMatches; otherwise NoOID, or InvalidObject with `mustExist`.
  /// The server is asked about a thing that is neither loaded nor verified, but never without a scope.
  CZulOID FindOID(zul::DID did, Scope scope, bool mustExist) const;
  CZulOID FindOID(zul::DID did, bool mustExist) const { return FindOID(did, Scope::NoScope, mustExist); }
  /// Also finds a deleted thing, while somebody holds it.
  CZulOID FindAnyOID(zul::DID did, Scope scope, bool mustExist) const;
  CZulOID FindAnyOID(zul::DID did, bool mustExist) const { return FindAnyOID(did, Scope::NoScope, mustExist); }
  /// See CZulOID::MakeOID.
  CZulOID MakeOID(zul::DID did, Scope scope, zul::DID originalDID = 0) const;

  /// Brings the local copy of a remote server's users, groups and types up to date: the first time, or with `force`
  /// again. While the server is off line the copy is used as it is. The local server has nothing to load.
  void LoadRemoteTables(bool force) const;
  /// Make sure that the server's users, groups or types are in their table, and a remote server's brought here.
  void LoadUsers() const;
  void LoadGroups() const;
  void LoadTypes() const;

  /// Which of a remote server's objects are copied here: all of them, or those with a value of a query type. A query
  /// type is one of the server's own types, or one of the local server's.
  CZulOIDListT<CZulType> GetQueryTypes() const;
  CZulList<zul::DID> GetQueryTypeDIDs() const;
  /// False, sending nothing, for a type that is a query type already.
  bool AddQueryType(const CZulType& type, bool updateNow = true) const;
  void AddQueryTypes(const CZulOIDListT<CZulType>& types) const;
  void RemoveQueryType(const CZulType& type) const;
  /// Also stops copying everything, and deletes the copies of the server's objects that are here.
  void ClearQueryTypes() const;
  /// The selection of the server's objects that are copied here, in the local database's terms; empty when none is.
  /// A query type of a third server raises QueryUnrecognizedType.
  CZulString GetRemoteQuery() const;

  /// Has the server program copy this server's objects now.
  void UpdateNow() const;
  /// Brings the local copy of a remote server's objects, repeat specifications and blobs up to date in one exchange,
  /// as the system user. Nothing happens while the server is off line. With `keepMissing` what the server lacks stays
  /// here: before the command log is replayed, that is what was made here meanwhile.
  void CacheRemoteObjects(bool keepMissing = false) const;
  /// Caches what the local database holds of the server's objects, in one pass, then marks them valid and tells every
  /// listener.
  void CacheObjects() const;
  /// Caches the descriptions of the server's blobs that the local database holds, and files them in the blob table.
  void CacheBlobs() const;
  void NotifyChanged() const;
  CZulString GetDecoratedName() const override;

  // The rest is for the library and the server program.

  /// Raises InvalidLocalServerUse when no known server has the LID of the setting.
  static void AssignLocalServer();
  /// Of this process; it is never cleared.
  static bool ServerIsGoingDown();
  static void SetServerIsGoingDown();
  bool IsReady() const;
  /// Does nothing outside the server program.
  void SetReady() const;
  bool ObjectsValid() const;
  void SetObjectsValid(bool valid = true) const;

  /// The command cache: changes to this server's things that are acknowledged but not yet in the local database.
  bool CommandsAreQueued() const;
  int CacheLength() const;
  void CacheCommand(const CZulLogEntry& entry) const;
  /// These wait for the oldest change, or for all, and raise the database's error when it is stuck. With `replaySaved`
  /// a full flush is left to the next start once the server is going down.
  void FlushOneCommand(bool replaySaved) const;
  void FlushCommandCache(bool replaySaved) const;
  void ClearCommandCache() const;
  void LoadCommandCache() const;
  void SaveCommandCache() const;
  /// The command log: changes that wait for this server to come back on line.
  void AddEntry(const CZulLogEntry& entry) const;
  void Replay() const;
  void SaveCommandLog() const;

  zul::DID GetNextDID() const;
  /// A number for the privilege caches that no user of the instance has had.
  int GetNextSID() const;

  /// Makes `oid` the shared identifier of its DID, unless a stored one is in use already.
  void AddOID(const CZulOID& oid) const;
  /// Drops a deleted identifier that nobody else holds. `rep` is only compared, and may be gone.
  void RemoveLastOID(zul::DID did, const CZulOIDRep* rep) const;
  void RemoveOID(zul::DID did) const { SetVerifiedOID(did, false); }
  /// A verified DID is one that the server need not be asked about: its data is loaded, or it has been marked.
  void SetVerifiedOID(zul::DID did, bool verified) const;
  bool IsVerifiedOID(zul::DID did) const;

  /// The server's objects that are cached here, by scope; Scope::NoScope stands for all of them. Events are also
  /// filed by their event type, and repeat specifications apart.
  void AddObject(const CZulObject& object) const;
  void RemoveObject(const CZulObject& object) const;
  void RemoveObject(zul::DID did) const;
  void AddEvent(const CZulObject& event, int32_t eventType) const;
  void RemoveEvent(const CZulObject& event) const;
  void AddEventRepeatSpec(zul::DID did) const;
  void RemoveEventRepeatSpec(zul::DID did) const;
  CZulList<zul::DID> GetObjectDIDs(Scope scope) const;
  CZulDIDMap GetDIDMap(Scope scope) const;
  /// Shares the map, which changes with the index.
  CZulDIDMap GetEventTypeDIDMap(int32_t eventType) const;
  /// Of the objects that still exist, in two lists of the same order.
  void GetObjectDIDsAndTimes(CZulList<zul::DID>& dids, CZulList<CZulDateTime>& times, Scope scope) const;
  /// Empty for a session without a user here, unless the thread is the system user. With `checkRead` it leaves out
  /// what the effective user may not read.
  CZulObjectListT<CZulObject> GetObjects(Scope scope, bool checkRead) const;
  CZulOID FindObject(zul::DID did) const;
  /// Deletes, as the system user, each invitation of the server whose event is gone or over or whose invitee is a
  /// resource, and gives their number. Every invitation is checked; the first failure is raised after the last.
  int ValidateInvitations() const;
  /// The server's blobs in the blob table, in the text order of "DID:LID". AddBlob is false when the blob is there.
  bool AddBlob(const CZulBlob& blob) const;
  void RemoveBlob(zul::DID did) const;
  /// NoBlob when there is none.
  CZulBlob FindBlob(zul::DID did) const;
  CZulOIDListT<CZulBlob> GetBlobs() const;
  CZulList<zul::DID> GetBlobDIDs() const;
  /// Of the blobs that still exist, in two lists of the same order.
  void GetBlobDIDsAndTimes(CZulList<zul::DID>& dids, CZulList<CZulDateTime>& times) const;
  CZulList<zul::DID> GetEventRepeatSpecDIDs() const;
  /// Those of the index that still exist.
  CZulOIDListT<CZulEventRepeatSpec> GetEventRepeatSpecs() const;
  void GetEventRepeatSpecDIDsAndTimes(CZulList<zul::DID>& dids, CZulList<CZulDateTime>& times) const;
  /// Takes a user or group that is being deleted out of the access lists of the cached objects, and gives what a
  /// deleted user owned to `newOwner`. It acts as the system user.
  void RemoveFromACLs(const CZulEntity& entity, const CZulUser& newOwner) const;

  /// A new connection to the server itself, or the one to the local database while it is off line.
  CZulConnection CreateConnection() const;
  /// To the local database, before any server is known.
  static CZulConnection CreateBootConnection();
  /// Records the failure and takes a remote server off line.
  void HandleBrokenConnection(const CZulConnectionException& exception) const;
  /// Records `failure` as the server's connection error and takes a remote server off line, which the manager client
  /// dump then says. Making a connection exception for a server calls this.
  void TakeOffLine(const CZulConnectionException& failure) const;
  /// The same for a failure that did not come from a connection; it is recorded at the caller's place.
  void TakeOffLine(zul::Error failure, std::source_location where = std::source_location::current()) const;
  void SetVersionMismatch(uint32_t expectedMajor, uint32_t expectedMinor, uint32_t foundMajor,
                          uint32_t foundMinor) const;

  /// The server program's object for this server. Other processes can only tell whether there is one.
  bool HasService() const;
  CZulServerService* GetServicePtr() const;
  void SetServicePtr(CZulServerService* service) const;
  static void SetServiceCommandCallback(ServiceCommandCallback callback);
  /// Requests to the server program. The first is sent only without a service object, the others only with one.
  void StartService() const;
  void StopService() const;
  void UndeleteService() const;
  void SyncIntervalService() const;
  void CacheRemoteObjectsService() const;
  void ClientFlushCommandCache() const;

  CZulServerOIDRep& Rep() const;

 protected:
  explicit CZulServer(CZulServerOIDRep* rep);

  bool CanName(Scope scope) const override;

 private:
  CZulOID Find(zul::DID did, Scope scope, bool alsoDeleted, bool mustExist) const;
  void GetServerInfo() const;
};

extern template class CZulList<CZulServer>;
extern template class CZulOIDListT<CZulServer>;
