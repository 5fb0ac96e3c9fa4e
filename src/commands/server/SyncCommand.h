#pragma once

#include <unordered_map>

#include <zul/calendar/CZulEventRepeatSpec.h>
#include <zul/objects/CZulBlob.h>
#include <zul/objects/CZulObject.h>
#include <zul/objects/CZulObjectListT.h>
#include <zul/servers/CZulServer.h>
#include <zul/values/CZulDIDMap.h>
#include <zul/values/CZulDateTime.h>

#include "commands/CZulCmdRepT.h"
#include "values/DetachedCopies.h"

/// One synchronisation of the local copy of a remote server's objects, repeat specifications and blobs. It is made on
/// the local server from what the copy holds, each thing with its time stamp; the owning server answers with what is
/// new, what has changed and what has gone, and the local server applies that through the ordinary commands of each
/// kind. Unchanged things are known by equal time stamps and do not travel. The contacts of users are copied whatever
/// the server's query types are.
///
/// The owner sends its objects without a check of the requester's rights, since readers of the copy filter them; it
/// never sends the values of private types. Stamps count whole seconds, so the owner does not answer with a thing
/// stamped in the second of its answer: it waits for the next second and answers anew, at most three times. Objects in
/// conflict here are neither asked for nor replaced: the issuer passes them as excluded, and they come back among the
/// deleted DIDs, where they are spared.
///
/// Whether what the owner lacks is dropped is the requester's choice alone, and only what the request listed is
/// dropped: the reply carries nothing but the lists.
///
/// A request whose time lists are shorter than their DID lists raises StreamRead. A reply that names a thing of any
/// other server than the one asked raises InvalidServer, one that names a thing twice, without its data or as another
/// kind than the copy of that DID here, or that says of more things of a kind that they changed or went than the
/// request listed, raises StreamRead, and one that brings an object that has come into conflict
/// here since the request raises Conflict, before anything of it is applied.
class CZulRemoteQueryCmdRep final : public CZulCmdRepT<CZulRemoteQueryCmdRep> {
 public:
  /// The scope under which the index of copies files each DID.
  using IndexedScopes = std::unordered_map<zul::DID, zul::Scope>;

  static constexpr zul::CommandTraits kTraits{
      .name = "CZulRemoteQueryCmdRep", .login = true, .fromPeers = true, .inProcess = true};

  CZulRemoteQueryCmdRep() = default;
  /// From the server's index of what the local copy holds. `included` are synchronised whatever their types,
  /// `excluded` not at all. With `keepMissing` nothing is dropped from the copy and no object, series or blob that it
  /// holds is replaced: only what it lacks is taken. A run without it takes its answer so too when the log for the
  /// server has gained entries by the time the answer arrives.
  CZulRemoteQueryCmdRep(const CZulServer& server, const CZulList<zul::DID>& included,
                        const CZulList<zul::DID>& excluded, bool keepMissing);

  // What the request lists, and what the reply brings.
  bool SyncEverything() const { return m_SyncEverything; }
  const CZulList<zul::DID>& QueryTypeDIDs() const { return m_QueryTypeDIDs; }
  const CZulList<zul::DID>& IncludedDIDs() const { return m_IncludedDIDs; }
  const CZulList<zul::DID>& ExcludedDIDs() const { return m_ExcludedDIDs; }
  const CZulList<zul::DID>& ObjectDIDs() const { return m_ObjectDIDs; }
  const CZulList<CZulDateTime>& ObjectTimes() const { return m_ObjectTimes; }
  const CZulList<zul::DID>& RepeatDIDs() const { return m_RepeatDIDs; }
  const CZulList<CZulDateTime>& RepeatTimes() const { return m_RepeatTimes; }
  const CZulList<zul::DID>& BlobDIDs() const { return m_BlobDIDs; }
  const CZulList<CZulDateTime>& BlobTimes() const { return m_BlobTimes; }
  const CZulObjectListT<CZulObject>& NewObjects() const { return m_NewObjects; }
  const CZulObjectListT<CZulObject>& ModifiedObjects() const { return m_ModifiedObjects; }
  const CZulList<zul::DID>& DeletedObjectDIDs() const { return m_DeletedObjectDIDs; }
  const CZulOIDListT<CZulEventRepeatSpec>& NewRepeatSpecs() const { return m_NewRepeatSpecs; }
  const CZulOIDListT<CZulEventRepeatSpec>& ModifiedRepeatSpecs() const { return m_ModifiedRepeatSpecs; }
  const CZulList<zul::DID>& DeletedRepeatDIDs() const { return m_DeletedRepeatDIDs; }
  const CZulOIDListT<CZulBlob>& NewBlobs() const { return m_NewBlobs; }
  const CZulOIDListT<CZulBlob>& ModifiedBlobs() const { return m_ModifiedBlobs; }
  const CZulList<zul::DID>& DeletedBlobDIDs() const { return m_DeletedBlobDIDs; }

  void Request(auto& wire) {
    wire(m_SyncEverything);
    if (!m_SyncEverything) wire(m_QueryTypeDIDs, m_IncludedDIDs);
    wire(m_ExcludedDIDs, m_ObjectDIDs, m_ObjectTimes, m_RepeatDIDs, m_RepeatTimes, m_BlobDIDs, m_BlobTimes);
  }
  /// What arrives stays private to the command until AfterExecute has checked it.
  void Reply(auto& wire) {
    zul::DetachedCopies* shared = wire.stream.GetDetachedCopies();
    if constexpr (std::remove_cvref_t<decltype(wire)>::kReading) wire.stream.SetPeerRequest(&m_Arrived);
    wire(m_NewObjects, m_ModifiedObjects, m_DeletedObjectDIDs, m_NewRepeatSpecs, m_ModifiedRepeatSpecs,
         m_DeletedRepeatDIDs, m_NewBlobs, m_ModifiedBlobs, m_DeletedBlobDIDs);
    if constexpr (std::remove_cvref_t<decltype(wire)>::kReading) wire.stream.SetPeerRequest(shared);
  }

  /// False at the first server when the command ends there: it is for the local server, or one that is off line.
  bool BeforeExecute(bool firstHop, bool direct) override;
  /// On the owning server: compares the lists with what it has.
  void Execute() override;
  /// On the requesting server: applies the answer to the local copy.
  bool AfterExecute(bool done, bool firstHop, bool direct) override;

 private:
  /// The owner's side of the run, which finds what the copy lacks.
  class Answer;
  /// The requester's side, which checks the reply and takes it into the copy.
  class CopyUpdate;

  static CZulDIDMap MapOf(const CZulList<zul::DID>& dids);
  /// Runs `act` on each thing of one kind that the reply brings in full, the new ones first.
  template <class List, class Act>
  static void ForEachSent(const List& added, const List& changed, Act act) {
    for (const List* list : {&added, &changed}) {
      for (const auto& thing : *list) act(thing);
    }
  }

  CZulList<zul::DID> m_ObjectDIDs;
  CZulList<zul::DID> m_QueryTypeDIDs;
  CZulList<zul::DID> m_ExcludedDIDs;
  CZulList<zul::DID> m_IncludedDIDs;
  CZulList<CZulDateTime> m_ObjectTimes;
  CZulObjectListT<CZulObject> m_NewObjects;
  CZulObjectListT<CZulObject> m_ModifiedObjects;
  CZulList<zul::DID> m_DeletedObjectDIDs;
  CZulOIDListT<CZulEventRepeatSpec> m_NewRepeatSpecs;
  CZulOIDListT<CZulEventRepeatSpec> m_ModifiedRepeatSpecs;
  CZulList<zul::DID> m_DeletedRepeatDIDs;
  CZulList<zul::DID> m_RepeatDIDs;
  CZulList<CZulDateTime> m_RepeatTimes;
  CZulList<zul::DID> m_BlobDIDs;
  CZulList<CZulDateTime> m_BlobTimes;
  CZulOIDListT<CZulBlob> m_NewBlobs;
  CZulOIDListT<CZulBlob> m_ModifiedBlobs;
  CZulList<zul::DID> m_DeletedBlobDIDs;
  bool m_SyncEverything = false;
  /// The requester's own; it does not travel. Also while the log for the server holds entries.
  bool m_KeepMissing = false;
  /// The things of the reply, until they are installed.
  zul::DetachedCopies m_Arrived;
};
using CZulRemoteQueryCmd = CZulCmdT<CZulRemoteQueryCmdRep>;
