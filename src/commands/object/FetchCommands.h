#pragma once

#include <zul/directory/CZulACL.h>
#include <zul/objects/CZulObject.h>
#include <zul/types/CZulAttributeList.h>
#include <zul/types/CZulKeywordList.h>
#include <zul/values/CZulDateTime.h>

#include "commands/CZulCmdRepT.h"
#include "commands/VerifyCommand.h"
#include "database/Records.h"
#include "values/OIDWire.h"

class CZulObjectRep;

/// Loads an object into the shared cache: its row, with the native values, and its value rows. The reply brings the
/// data to the caller. The object's data, and the indexes of its types, are replaced under the object's write lock and
/// only after every queued change has reached the database, so a fetch never brings back an older state than the one
/// that was acknowledged.
///
/// A missing row raises InvalidObject. The local server then asks the object's own server, unless that is off line
/// or unknown, and keeps a copy; the values of the local server's types that the old copy had stay with it. The copy
/// is stored with the system's rights, since reading takes no right to create. Any other failure stays the caller's.
class CZulObjectFetchCmdRep final : public CZulCmdRepT<CZulObjectFetchCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulObjectFetchCmdRep", .fromPeers = true};

  CZulObjectFetchCmdRep() = default;
  /// `returnData` lets a server answer from its cache. `noLocalRead` forbids reading this server's database; it does
  /// not travel.
  CZulObjectFetchCmdRep(const CZulObject& object, bool returnData, bool noLocalRead);

  const CZulObject& Object() const { return m_Object; }

  void Request(auto& wire) {
    wire(zul::ById(m_Object), m_ReturnData);
    if constexpr (std::remove_cvref_t<decltype(wire)>::kReading) m_NoLocalRead = false;
  }
  /// Whether the data comes alone; then the data, or null, and the time; else the object in its full form. Either
  /// replaces what the caller has cached of the object.
  void Reply(auto& wire) {
    wire(m_ReturnData);
    if constexpr (std::remove_cvref_t<decltype(wire)>::kReading) {
      if (m_ReturnData) {
        ReceiveData(wire.stream);
      } else {
        wire(m_Object);
        m_LastModified = m_Object.GetLastModified(/*fetch=*/false);
      }
      m_NoLocalRead = false;
    } else if (m_ReturnData) {
      SendData(wire.stream);
    } else {
      wire(Replied());
    }
  }

  bool BeforeExecute(bool firstHop, bool direct) override;
  void Execute(CZulODBCConnection& database) override;
  bool AfterExecute(bool done, bool firstHop, bool direct) override;

 private:
  /// Fetches the object from its own server and stores a copy here.
  bool CopyFromOwner();
  /// What the reply to another server carries: the values of private types never leave this one.
  void PrepareReply();
  const CZulObject& Replied() const { return m_PeersCopy.IsNull() ? m_Object : m_PeersCopy; }
  void SendData(CZulStream& stream) const;
  /// Reads the data whole before it takes the object's lock to install it.
  void ReceiveData(CZulStream& stream);

  CZulObject m_Object;
  CZulObject m_PeersCopy;
  CZulDateTime m_LastModified = CZulDateTime::NoDate;
  bool m_ReturnData = true;
  bool m_NoLocalRead = false;
};
using CZulObjectFetchCmd = CZulCmdT<CZulObjectFetchCmdRep>;

/// Reads all value rows of an object into its cached data, which it loads first if need be. Values of unknown types,
/// and identifiers that name nothing any more, are left out; values of native types only file the object under them.
class CZulObjectFetchValuesCmdRep final : public CZulCmdRepT<CZulObjectFetchValuesCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulObjectFetchValuesCmdRep"};

  CZulObjectFetchValuesCmdRep() = default;
  explicit CZulObjectFetchValuesCmdRep(const CZulObject& object);

  void Request(auto& wire) { wire(m_Object); }
  void Reply(auto& wire) { wire(m_Object); }

  void Execute(CZulODBCConnection& database) override;

 private:
  CZulObject m_Object;
};
using CZulObjectFetchValuesCmd = CZulCmdT<CZulObjectFetchValuesCmdRep>;

/// Reads the values of an object whose types belong to one server, into the command.
class CZulObjectFetchLocalValuesCmdRep final : public CZulCmdRepT<CZulObjectFetchLocalValuesCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulObjectFetchLocalValuesCmdRep"};

  CZulObjectFetchLocalValuesCmdRep() = default;
  CZulObjectFetchLocalValuesCmdRep(zul::LID recordLID, zul::DID recordDID, zul::LID columnLID);

  const CZulKeywordList& Keywords() const { return m_Keywords; }
  const CZulAttributeList& Attributes() const { return m_Attributes; }

  void Request(auto& wire) { wire(m_Record, m_ColumnLID); }
  void Reply(auto& wire) { wire(m_Keywords, m_Attributes); }

  void Execute(CZulODBCConnection& database) override;

 private:
  zul::StoredKey m_Record;
  zul::LID m_ColumnLID = 0;
  CZulKeywordList m_Keywords;
  CZulAttributeList m_Attributes;
};
using CZulObjectFetchLocalValuesCmd = CZulCmdT<CZulObjectFetchLocalValuesCmdRep>;

/// Whether an object exists, and when it last changed. The server learns the answer, or forgets the DID.
class CZulObjectVerifyCmdRep final : public CZulCmdRepT<CZulObjectVerifyCmdRep, zul::VerifyCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulObjectVerifyCmdRep", .fromPeers = true};

  using CZulCmdRepT::CZulCmdRepT;

  zul::Scope GetScope() const { return m_Scope; }
  const CZulDateTime& LastModified() const { return m_LastModified; }

  void Execute(CZulODBCConnection& database) override;
  bool AfterExecute(bool done, bool firstHop, bool direct) override;

 private:
  bool IsOfKind(zul::Scope scope) const override { return zul::IsObjectScope(scope); }
};
using CZulObjectVerifyCmd = CZulCmdT<CZulObjectVerifyCmdRep>;

namespace zul {

/// The access list of an object's row. Its owner is the user that the row names, also one that is not known here, or
/// Nobody.
CZulACL AccessListOf(const CZulODBCObjectRecord& row);
/// The object's cached data made anew from its row and its value rows. The caller holds the object's write lock.
CZulObjectRep* ReadObjectRows(CZulODBCConnection& database, const CZulObject& object, const CZulODBCObjectRecord& row);
/// Files the object under every value of the data, native or not, or takes it off them all. The caller holds the
/// object's write lock.
void FileObjectData(const CZulObject& object, const CZulObjectRep& data);
void UnfileObjectData(const CZulObject& object, const CZulObjectRep& data);

}  // namespace zul
