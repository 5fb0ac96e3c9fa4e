#pragma once

#include <zul/directory/CZulACL.h>
#include <zul/objects/CZulObject.h>
#include <zul/types/CZulAttributeList.h>
#include <zul/types/CZulKeywordList.h>
#include <zul/values/CZulDateTime.h>

#include "commands/CZulCmdRepT.h"
#include "database/Records.h"
#include "objects/ObjectLogEntries.h"
#include "values/OIDWire.h"

class CZulObjectRep;

namespace zul {

/// A locality as 4 bytes, unsigned. Any number beyond those of Locality raises StreamRead.
class WideLocality {
 public:
  explicit WideLocality(Locality& locality) : m_Locality(locality) {}

  void Fields(WireWriter& wire) const { wire(static_cast<uint32_t>(m_Locality)); }
  void Fields(WireReader& wire) const;

 private:
  Locality& m_Locality;
};

}  // namespace zul

/// Stores a new object, or a deleted one again under the DID that it had. Its values are split by the server of their
/// types: the object's own, and the local server's, which a copy of another server's object keeps here. A type of a
/// third server raises InvalidServer when the command is made, one that the server does not know InvalidType, and a
/// user without the right to create objects NoCreateAccess. A list of NoACL becomes the user's default list.
///
/// Where the object's server is reached, the shared copy changes at once and the rows follow through that server's
/// command cache. Storing what is stored already changes nothing, so a replay after a crash is harmless. Another
/// server may store only objects of this one (InvalidServer). The first server on the way to the object's server takes
/// the DID from its block of that server's DIDs before it forwards the insert, so an object that exists here under the
/// DID that another server sends is that server's insert once more, repeated because its reply was lost: it is
/// answered as done and nothing is stored over it, but for the sender's stamps on an object unchanged since. The first
/// server keeps a copy of what the object's server stored.
class CZulObjectInsertCmdRep final : public CZulCmdRepT<CZulObjectInsertCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{
      .name = "CZulObjectInsertCmdRep", .login = true, .logged = true, .fromPeers = true, .rebuiltLogged = false};

  CZulObjectInsertCmdRep() = default;
  /// `locality` is that of the object's row, which is a copy whatever it says when the object is another server's;
  /// NoDate for `time` stands for the executing server's clock.
  CZulObjectInsertCmdRep(const CZulObject& object, zul::Locality locality, const CZulDateTime& time);
  /// As a queued insert repeats it, with everything worked out: it only writes the rows.
  CZulObjectInsertCmdRep(const CZulObject& object, const CZulKeywordList& localKeywords,
                         const CZulKeywordList& ownKeywords, const CZulAttributeList& localAttributes,
                         const CZulAttributeList& ownAttributes, zul::Locality locality, const CZulDateTime& time,
                         const CZulDateTime& conflictTime, zul::DID lastModifier);

  const CZulObject& Object() const { return m_Object; }
  const CZulDateTime& Timestamp() const { return m_Timestamp; }
  /// A request takes it from the object's data.
  const CZulDateTime& ConflictTime() const { return m_ConflictTime; }
  /// What the reply brings besides the time: the DIDs that the object has and had first, and its access list.
  zul::DID StoredDID() const { return m_DID; }
  zul::DID StoredOriginalDID() const { return m_OriginalDID; }
  const CZulACL& StoredACL() const { return m_ACL; }

  /// The object whole, but with its values in the lists after it. The values of the local server's types stay here:
  /// another server keeps none.
  void Request(auto& wire) {
    if constexpr (std::remove_cvref_t<decltype(wire)>::kReading) {
      wire(m_Object);
      TakeConflictTime();
    } else {
      SendObject(wire.stream);
    }
    wire(m_OwnKeywords, m_OwnAttributes, zul::WideLocality(m_Locality), m_Timestamp);
  }
  void Reply(auto& wire) { wire(m_DID, m_OriginalDID, m_ACL, m_Timestamp); }

  bool BeforeExecute(bool firstHop, bool direct) override;
  bool QueueRequest() override;
  void Execute(CZulODBCConnection& database) override;
  bool AfterExecute(bool done, bool firstHop, bool direct) override;
  CZulLogEntry MakeLogEntry() const override;
  /// The record is made once the object has its DID, so that its server stores it under the DID of our copy.
  void Log() override;

  /// The records of an insert, whose mode is `locality`; a `destination` of 0 is the object's server. The logged one
  /// holds the object whole; the queued one also what the command has split off it, and `modifier`, the DID of the
  /// user who last changed the object. Neither looks anything up.
  static CZulLogEntry Logged(zul::LID destination, const CZulObject& object, zul::Locality locality);
  static CZulLogEntry Queued(zul::LID destination, const CZulObject& object, const CZulKeywordList& firstKeywords,
                             const CZulKeywordList& secondKeywords, const CZulAttributeList& firstAttributes,
                             const CZulAttributeList& secondAttributes, zul::Locality locality,
                             const CZulDateTime& timestamp, const CZulDateTime& conflictTime, zul::DID modifier);

 private:
  void SendObject(CZulStream& stream) const;
  void TakeConflictTime();
  void RequireCreateRight() const;
  void GiveDID();
  /// What the reply says of an object that was stored before.
  void AnswerAsStored();
  /// On the object's server, for an insert that another server sends again.
  void TakeSendersStamps() const;
  /// The values, which the data gives up until AfterExecute, with the sequences and the object's "_Unfiled".
  void TakeValues(CZulObjectRep& data);
  void FileValues() const;
  void PutValuesBack(CZulObjectRep& data) const;
  /// An object that comes back brings back the blobs of its values that were deleted on their own.
  void UndeleteBlobValues() const;
  CZulODBCObjectRecord ObjectRow() const;
  void WriteValues(CZulODBCConnection& database) const;

  CZulObject m_Object;
  zul::Locality m_Locality = zul::Locality::Local;
  CZulKeywordList m_LocalKeywords;
  CZulKeywordList m_OwnKeywords;
  CZulAttributeList m_LocalAttributes;
  CZulAttributeList m_OwnAttributes;
  CZulDateTime m_Timestamp = CZulDateTime::NoDate;
  CZulDateTime m_ConflictTime = CZulDateTime::NoDate;
  zul::DID m_LastModifier = 0;
  /// The results that the reply brings.
  zul::DID m_DID = 0;
  zul::DID m_OriginalDID = 0;
  CZulACL m_ACL;
  bool m_Taken = false;
};
using CZulObjectInsertCmd = CZulCmdT<CZulObjectInsertCmdRep>;

/// Writes one value row of an object, as ObjectWriters.h says. A row that is there already is left as it is.
class CZulObjectInsertValueCmdRep final : public CZulCmdRepT<CZulObjectInsertValueCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulObjectInsertValueCmdRep", .rebuiltLogin = true};

  CZulObjectInsertValueCmdRep() = default;
  CZulObjectInsertValueCmdRep(zul::LID recordLID, zul::DID recordDID, zul::Locality locality,
                              const CZulKeyword& keyword);

  void Request(auto& wire) { wire(m_Record, m_Keyword, zul::WideLocality(m_Locality)); }

  void Execute(CZulODBCConnection& database) override;

 private:
  zul::StoredKey m_Record;
  zul::Locality m_Locality = zul::Locality::Local;
  CZulKeyword m_Keyword;
};
using CZulObjectInsertValueCmd = CZulCmdT<CZulObjectInsertValueCmdRep>;

namespace zul {

/// The object in its full form, so that the insert can be repeated from nothing. It is read as a detached copy: the
/// object here has had the changes that were logged after it, and reading the log must not undo them.
struct LoggedObjectInsert {
  static constexpr ObjectOp kOp = ObjectOp::Insert;

  CZulObject object;

  void Fields(auto& wire) { wire(AsCopy(object)); }
  void Replay(const ObjectHead& head) const;
};

/// A detached copy of the object and what its insert command has split off it.
struct QueuedObjectInsert {
  static constexpr ObjectOp kOp = ObjectOp::Insert;

  CZulObject object;
  CZulDateTime timestamp;
  CZulDateTime conflictTime;
  DID modifier = 0;
  CZulKeywordList firstKeywords;
  CZulKeywordList secondKeywords;
  CZulAttributeList firstAttributes;
  CZulAttributeList secondAttributes;

  void Fields(auto& wire) {
    wire(AsCopy(object), timestamp, conflictTime, modifier, firstKeywords, secondKeywords, firstAttributes,
         secondAttributes);
  }
  void Write(const ObjectHead& head, CZulODBCConnection& database) const;
};

}  // namespace zul

// The commands of the other records, which an entry needs whole wherever one of these commands is used.
#include "commands/object/ObjectRecords.h"
