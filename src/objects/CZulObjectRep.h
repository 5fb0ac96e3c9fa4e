#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulUser.h>
#include <zul/objects/CZulObject.h>
#include <zul/types/CZulAttributeList.h>
#include <zul/types/CZulKeywordList.h>
#include <zul/types/Predefined.h>
#include <zul/values/CZulDateTime.h>

#include "foundation/CZulRepT.h"
#include "foundation/SharedContainers.h"
#include "objects/NativeFields.h"
#include "values/CZulOIDRepT.h"
#include "values/OIDAccessor.h"

/// An object's categories, values, access list and last modifier, cached in the shared heap.
///
/// Values of native types have a slot each: `m_NativeIndex` gives, for every slot, the place of its value in
/// `m_NativeValues`, or kNoValue. Every value there has exactly one slot; a stream that says otherwise raises
/// StreamRead. All other values are in `m_Keywords`.
///
/// A kind of object with more data derives from this class, and its identifier's NewData makes it.
class CZulObjectRep : public CZulRepT<CZulObjectRep, CZulDataRep> {
 public:
  static constexpr const char* kClassName = "CZulObjectRep";
  static constexpr uint8_t kNoValue = 0xFF;

  CZulObjectRep();
  /// A deep copy: the lists are the copy's own.
  CZulObjectRep(const CZulObjectRep& other);
  ~CZulObjectRep() override;

  void Fields(zul::WireWriter& wire) const;
  void Fields(zul::WireReader& wire);
  int get_size() const override;

  /// NoKeyword when the slot has no value.
  CZulKeyword GetNative(zul::NativeSlot slot) const;
  bool HasNative(zul::NativeSlot slot) const { return m_NativeIndex[Slot(slot)] != kNoValue; }
  /// A value of a native type as the object's row keeps it: a text cut to the width of its column, never inside a
  /// character. Any other value as it is.
  static CZulKeyword AsStored(const CZulKeyword& value);
  /// Whether the slot has that value, as the row keeps it.
  bool HoldsNative(zul::NativeSlot slot, const CZulKeyword& value) const;
  /// Replaces the slot's value, or gives it one, as the row keeps it.
  void SetNative(zul::NativeSlot slot, const CZulKeyword& value);
  /// The places of the other values move down. False when the slot had no value.
  bool ClearNative(zul::NativeSlot slot);
  /// Empties the slots and both lists of values; the categories stay.
  void ClearKeywords();
  /// The sequence for a new value of `type`: after those of its values, the hidden ones too.
  int NextSequence(const CZulType& type) const;

  CZulACL m_ACL = CZulACL::NoACL;
  CZulOIDReferenceT<CZulUser> m_LastModifier;
  CZulDateTime m_ConflictTime = CZulDateTime::NoDate;
  CZulAttributeList m_Attributes;
  /// The values of types that are not native.
  CZulKeywordList m_Keywords;
  /// Values whose rows name something that is gone, which no reader sees and no other server is sent. Their rows keep
  /// their sequences, so a new value of their type must take another, or its row would be taken for a repeat.
  CZulKeywordList m_Dangling;
  std::array<uint8_t, zul::kNativeSlotCount> m_NativeIndex;
  zul::SharedVector<CZulKeyword> m_NativeValues;

 private:
  static int Slot(zul::NativeSlot slot) { return static_cast<int>(slot); }
  /// Raises StreamRead unless every value has exactly one slot.
  void CheckNativeIndex() const;
};

/// The shared identifier of an object. Its data is fetched from the object's server on first use, unless the object is
/// temporary: then the data is its own and never leaves this representation.
///
/// Kinds of objects that need more derive from it, as
///
///     class CZulBlockableOIDRep : public CZulOIDRepT<CZulBlockableOIDRep, CZulObjectRep, CZulObjectOIDRep>
///
/// claim their scopes with an OIDKind of their own, and override NewData when their data is a class of its own and
/// DumpClass for their part of the dump. Clone goes through the copy constructor, which applies the copy rule below.
class CZulObjectOIDRep : public CZulOIDRepT<CZulObjectOIDRep, CZulObjectRep> {
 public:
  static constexpr const char* kClassName = "CZulObjectOIDRep";

  using CZulOIDRepT::CZulOIDRepT;
  CZulObjectOIDRep();
  /// A new object on the same server with a deep copy of the data, which is loaded for that: no DID, no time, and the
  /// access list of `other` only when the effective user owns it, else that user's default list. It is temporary
  /// when `other` is.
  CZulObjectOIDRep(const CZulObjectOIDRep& other);
  ~CZulObjectOIDRep() override;

  bool IsTemporary() const { return m_Temporary.load(std::memory_order_acquire); }
  void SetTemporary(bool temporary) { m_Temporary.store(temporary, std::memory_order_release); }

  /// Empty data of this kind of object.
  virtual CZulObjectRep* NewData() const;

  /// With `ask`, a time that is not known is asked of the object's server.
  CZulDateTime GetLastModified(bool ask) override;
  bool IsValid() override;
  /// A temporary object keeps its data: there is nothing to fetch it from again.
  void Collapse() override;
  void Delete() override;
  void Undelete() override;
  int get_size() const override;
  void Dump(CZulDump& dump) const override;

 protected:
  CZulObject Handle() const;
  void Fetch() override;
  /// The kind's own dump, after "Class: ".
  virtual void DumpClass(CZulDump& dump) const;
  /// The name that the dump's header gives the kind.
  virtual const char* DumpTitle() const;

 private:
  std::atomic<bool> m_Temporary = false;
};

using CZulObjectOIDRepAccessor = zul::PlainAccessor<CZulObjectRep>;
using CZulObjectOIDRepReadAccessor = zul::ReadAccessor<CZulObjectRep>;
using CZulObjectOIDRepWriteAccessor = zul::WriteAccessor<CZulObjectRep>;

namespace zul {

/// A new object of `scope` on the server `lid`, with the identifier of the class that the scope's kind names and empty
/// data of its kind. It is in no server's map, so `did` may be that of a stored object of which it is a copy.
CZulObject NewObjectOf(LID lid, DID did, Scope scope);

/// The server that answers whether an object exists and when it last changed: the local one while the object is in
/// conflict here, or while its own server is off line, for the local server keeps copies; else its own.
LID AnsweringServer(LID lid, DID did);
struct ObjectExistence {
  bool exists = false;
  /// NoDate when it does not exist.
  CZulDateTime lastModified = CZulDateTime::NoDate;
};
/// Asks that server; an owner found off line on the way leaves the answer to the local server, and so does an owner
/// that lacks the object while changes for it wait in the log here.
ObjectExistence AskWhetherObjectExists(LID lid, DID did);

}  // namespace zul
