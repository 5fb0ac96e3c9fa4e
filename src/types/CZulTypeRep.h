#pragma once

#include <atomic>

#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulString.h>
#include <zul/types/CZulType.h>
#include <zul/types/CZulValue.h>
#include <zul/values/CZulDIDMap.h>
#include <zul/values/CZulDateTime.h>

#include "foundation/CZulRepT.h"
#include "foundation/SharedContainers.h"
#include "values/CZulOIDRepT.h"
#include "values/OIDAccessor.h"

/// A type's row, cached in the shared heap. The access list holds the owner.
class CZulTypeRep final : public CZulRepT<CZulTypeRep, CZulDataRep> {
 public:
  static constexpr const char* kClassName = "CZulTypeRep";

  CZulTypeRep();
  CZulTypeRep(const CZulTypeRep& other);
  ~CZulTypeRep() override;

  void Fields(auto& wire) {
    wire(m_Name, m_InternalName, m_ACL, m_Parent, m_IsLocal, m_IsNative, m_IsPrivate, m_IsInternal, m_IsPredefined,
         m_IsConflictFree, m_Values);
  }
  int get_size() const override;

  CZulString m_Name;
  CZulString m_InternalName;
  CZulACL m_ACL;
  CZulOIDReferenceT<CZulType> m_Parent;
  bool m_IsNative = false;
  bool m_IsPrivate = false;
  bool m_IsInternal = false;
  bool m_IsPredefined = false;
  bool m_IsLocal = false;
  bool m_IsConflictFree = false;
  /// The choice list.
  CZulList<CZulValue> m_Values;
};

/// The shared identifier of a type, with the indexes of the objects that carry it. The mutex guards the indexes too.
class CZulTypeOIDRep : public CZulOIDRepT<CZulTypeOIDRep, CZulTypeRep> {
 public:
  static constexpr const char* kClassName = "CZulTypeOIDRep";

  using CZulOIDRepT::CZulOIDRepT;
  CZulTypeOIDRep();
  ~CZulTypeOIDRep() override;

  /// Its place in the type table; 0 until the table gives it one, which it then keeps.
  std::atomic<zul::TypeIndex> m_Index = 0;

  // These run under the lock that the caller holds. Kinds without the index do nothing and find nothing.
  void AddObject(zul::OIDKey object);
  void RemoveObject(zul::OIDKey object);
  CZulDIDMap GetDIDs(zul::LID lid) const;
  virtual void AddDate(zul::DID /*object*/, const CZulDateTime& /*date*/) {}
  virtual void RemoveDate(zul::DID /*object*/, const CZulDateTime& /*date*/) {}
  virtual void AddRange(zul::DID /*object*/, const CZulDateTime& /*start*/, const CZulDateTime& /*end*/) {}
  virtual void RemoveRange(zul::DID /*object*/, const CZulDateTime& /*start*/, const CZulDateTime& /*end*/) {}
  /// Starts are inclusive and ends exclusive; NoDate leaves that side open.
  virtual CZulDIDMap GetDateDIDs(const CZulDateTime& /*start*/, const CZulDateTime& /*end*/) const { return {}; }
  virtual CZulDIDMap GetRangeDIDs(const CZulDateTime& /*start*/, const CZulDateTime& /*end*/) const { return {}; }

  void Delete() override;
  void Undelete() override;
  int get_size() const override;
  void Dump(CZulDump& dump) const override;

 protected:
  CZulType Handle() const;
  void Fetch() override;

  /// Several objects may share a date.
  using DateIndex = zul::SharedMap<CZulDateTime, zul::SharedSet<zul::DID>>;
  static void Insert(DateIndex& index, const CZulDateTime& date, zul::DID object);
  static void Erase(DateIndex& index, const CZulDateTime& date, zul::DID object);
  static int SizeOf(const DateIndex& index);

 private:
  /// One entry per server on which objects carry the type; an entry stays when its set becomes empty.
  zul::SharedMap<zul::LID, CZulDIDMap> m_Objects;
};

/// A type of dates, date-times or times, whose objects are also found by their date.
class CZulDateTypeOIDRep : public CZulTypeOIDRep {
 public:
  using CZulTypeOIDRep::CZulTypeOIDRep;
  ~CZulDateTypeOIDRep() override;

  void AddDate(zul::DID object, const CZulDateTime& date) override;
  void RemoveDate(zul::DID object, const CZulDateTime& date) override;
  CZulDIDMap GetDateDIDs(const CZulDateTime& start, const CZulDateTime& end) const override;
  int get_size() const override;

 private:
  DateIndex m_Dates;
};

/// A type of ranges or time blocks, whose objects are also found by the time that they take.
class CZulRangeTypeOIDRep : public CZulTypeOIDRep {
 public:
  using CZulTypeOIDRep::CZulTypeOIDRep;
  ~CZulRangeTypeOIDRep() override;

  void AddRange(zul::DID object, const CZulDateTime& start, const CZulDateTime& end) override;
  void RemoveRange(zul::DID object, const CZulDateTime& start, const CZulDateTime& end) override;
  CZulDIDMap GetRangeDIDs(const CZulDateTime& start, const CZulDateTime& end) const override;
  int get_size() const override;

 private:
  /// The range of each object, and the objects by start and by last second inside the range.
  zul::SharedMap<zul::DID, std::pair<CZulDateTime, CZulDateTime>> m_Ranges;
  DateIndex m_Starts;
  DateIndex m_Ends;
};

namespace zul {

/// The representation of one kind of type, which `Base` says, under the name that the full form of a type carries.
/// Each is made, and its dispatch table kept, in the library.
template <class Base, const char* kName>
class TypeKindRep final : public CZulRepT<TypeKindRep<Base, kName>, Base> {
 public:
  static constexpr const char* kClassName = kName;

  using CZulRepT<TypeKindRep, Base>::CZulRepT;
  ~TypeKindRep() override;
};

}  // namespace zul

using CZulTypeOIDRepAccessor = zul::PlainAccessor<CZulTypeRep>;
using CZulTypeOIDRepReadAccessor = zul::ReadAccessor<CZulTypeRep>;
using CZulTypeOIDRepWriteAccessor = zul::WriteAccessor<CZulTypeRep>;

namespace zul {

/// The identifier representation of a type; raises InvalidType for what is not one.
CZulTypeOIDRep& TypeRepOf(const CZulType& type);

}  // namespace zul
