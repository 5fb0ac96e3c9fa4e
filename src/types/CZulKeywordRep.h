#pragma once

#include <cstddef>
#include <string>

#include <zul/foundation/CZulString.h>
#include <zul/types/CZulType.h>

#include "foundation/CZulRepT.h"

class CZulKeyword;

/// What every keyword has: its type, as the index of the instance's type table, which is what lets a keyword find its
/// type without a lock. On a stream the type travels as its reference and is turned back into this process's index.
/// The sequence is kept by every kind; only the multivalued ones report and stream it.
class CZulKeywordRep : public CZulRepT<CZulKeywordRep> {
 public:
  static constexpr const char* kClassName = "CZulKeywordRep";

  CZulKeywordRep() = default;
  explicit CZulKeywordRep(zul::TypeIndex index) : m_Index(index) {}

  zul::TypeIndex GetIndex() const { return m_Index; }
  /// In place: every copy of the handle sees it.
  void SetIndex(zul::TypeIndex index) { m_Index = index; }

  /// The scope of the types that the kind is made for; AttributeType for those without a value.
  virtual zul::Scope GetKind() const { return zul::Scope::AttributeType; }
  virtual bool IsMultivalued() const { return false; }
  virtual int GetSequence() const { return 0; }
  /// This representation when the number is its own, else a new one; never changes this one.
  virtual CZulKeyword SetSequence(int sequence);
  virtual CZulString GetSortString() const { return {}; }
  /// Whatever the types; false unless both hold values of one family.
  virtual bool IsValueEqual(const CZulKeywordRep& other) const;
  /// Agrees with IsValueEqual; the type is not part of it.
  virtual size_t ValueHash() const { return 0; }
  /// The keyword with the other type, which may be this representation.
  virtual CZulKeyword SetType(const CZulType& type);

  int get_size() const override;
  void Dump(CZulDump& dump) const override;

  void Fields(auto& wire) {
    if constexpr (std::remove_cvref_t<decltype(wire)>::kReading) {
      CZulOIDReferenceT<CZulType> type;
      wire(type);
      m_Index = ReserveIndex(type);
    } else {
      wire(CZulOIDReferenceT<CZulType>(TypeOf(m_Index)));
    }
  }

 protected:
  static CZulType TypeOf(zul::TypeIndex index);
  static zul::TypeIndex ReserveIndex(const CZulType& type);
  /// The type, which every kind's dump writes after its label. A kind's dump holds a `BriefScope` over its label, the
  /// type and its own fields, so that the values within show without labels of their own.
  void DumpType(CZulDump& dump) const;

  int32_t m_Sequence = -1;

 private:
  zul::TypeIndex m_Index = 0;
};

/// The base of the kinds that an object may carry more than once, told apart by their sequence: -1 until stored.
class CZulMultivaluedKeywordRep : public CZulRepT<CZulMultivaluedKeywordRep, CZulKeywordRep> {
 public:
  static constexpr const char* kClassName = "CZulMultivaluedKeywordRep";

  using CZulRepT::CZulRepT;

  bool IsMultivalued() const override { return true; }
  int GetSequence() const override { return m_Sequence; }
  CZulKeyword SetSequence(int sequence) override;
  void Dump(CZulDump& dump) const override;

  void Fields(auto& wire) { wire(m_Sequence); }
};

/// The one kind without a value: the type is all that a category says.
class CZulAttributeRep final : public CZulRepT<CZulAttributeRep, CZulKeywordRep> {
 public:
  static constexpr const char* kClassName = "CZulAttributeRep";

  using CZulRepT::CZulRepT;

  CZulKeyword SetType(const CZulType& type) override;
  void Dump(CZulDump& dump) const override;
};
