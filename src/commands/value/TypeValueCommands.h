#pragma once

#include <zul/types/CZulValue.h>

#include "commands/type/TypeCommands.h"

// A type's choice list: its rows in ZULValues have the type as their record, and each choice's DID as their column.
// A change sets the type's time stamp, so that other servers learn of it; the time does not travel.

namespace zul {

/// Reads the stored choice list of a type. The kinds that get no row are not in it.
CZulList<CZulValue> FetchChoices(CZulODBCConnection& database, const CZulType& type);
/// Caches the stored choice lists of the types, whose data is loaded. One type is read alone, more with one statement.
void LoadChoices(CZulODBCConnection& database, const CZulList<CZulType>& types);

}  // namespace zul

/// The base of the three changes, which give each new choice a DID of the type's server before they store it.
class CZulTypeValueCmdRep : public CZulTypeChangeCmdRep {
 public:
  using CZulTypeChangeCmdRep::CZulTypeChangeCmdRep;

  bool QueueRequest() override;

 protected:
  virtual void GiveDIDs() = 0;
  /// The choice's DID, given now if it has none.
  static void GiveDID(CZulValue& value, const CZulType& type);
  /// The time stamp of the type's row.
  void Touch(CZulODBCConnection& database) const;
};

/// Adds a choice, unless one of the same value is there. A predefined type is refused as one that may not be modified.
class CZulTypeAddValueCmdRep final : public CZulCmdRepT<CZulTypeAddValueCmdRep, CZulTypeValueCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits = zul::TypeChangeTraits("CZulTypeAddValueCmdRep");
  static constexpr zul::TypeOp kOp = zul::TypeOp::AddValue;
  using RecordValue = CZulValue;

  CZulTypeAddValueCmdRep() = default;
  CZulTypeAddValueCmdRep(const CZulType& type, const CZulValue& value,
                         const CZulDateTime& timestamp = CZulDateTime::NoDate);

  const CZulValue& Value() const { return m_Value; }

  void Request(auto& wire) { wire(m_LID, m_DID, m_Value); }
  void Reply(auto& wire) { wire(m_Value); }
  void Execute(CZulODBCConnection& database) override;
  CZulLogEntry MakeLogEntry() const override;

 private:
  void Check(const CZulType& type) const override;
  bool Changes(const CZulType& type) const override;
  void Apply(CZulTypeRep& data) const override;
  void Mirror() const override;
  void GiveDIDs() override;

  CZulValue m_Value;
};
using CZulTypeAddValueCmd = CZulCmdT<CZulTypeAddValueCmdRep>;

/// Removes the choice with the DID of `value`, whatever its value.
class CZulTypeRemoveValueCmdRep final : public CZulCmdRepT<CZulTypeRemoveValueCmdRep, CZulTypeValueCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits = zul::TypeChangeTraits("CZulTypeRemoveValueCmdRep");
  static constexpr zul::TypeOp kOp = zul::TypeOp::RemoveValue;
  using RecordValue = CZulValue;

  CZulTypeRemoveValueCmdRep() = default;
  CZulTypeRemoveValueCmdRep(const CZulType& type, const CZulValue& value,
                            const CZulDateTime& timestamp = CZulDateTime::NoDate);

  void Request(auto& wire) { wire(m_LID, m_DID, m_Value); }
  void Reply(auto& /*wire*/) {}
  void Execute(CZulODBCConnection& database) override;
  CZulLogEntry MakeLogEntry() const override;

 private:
  void Check(const CZulType& type) const override;
  bool Changes(const CZulType& type) const override;
  void Apply(CZulTypeRep& data) const override;
  void Mirror() const override;
  void GiveDIDs() override {}

  CZulValue m_Value;
};
using CZulTypeRemoveValueCmd = CZulCmdT<CZulTypeRemoveValueCmdRep>;

/// Replaces the whole choice list; the old rows go first.
class CZulTypeSetValuesCmdRep final : public CZulCmdRepT<CZulTypeSetValuesCmdRep, CZulTypeValueCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits = zul::TypeChangeTraits("CZulTypeSetValuesCmdRep");
  static constexpr zul::TypeOp kOp = zul::TypeOp::SetValues;
  using RecordValue = CZulList<CZulValue>;

  CZulTypeSetValuesCmdRep() = default;
  CZulTypeSetValuesCmdRep(const CZulType& type, const CZulList<CZulValue>& values,
                          const CZulDateTime& timestamp = CZulDateTime::NoDate);

  const CZulList<CZulValue>& Values() const { return m_Values; }

  void Request(auto& wire) { wire(m_LID, m_DID, m_Values); }
  void Reply(auto& wire) { wire(m_Values); }
  void Execute(CZulODBCConnection& database) override;
  CZulLogEntry MakeLogEntry() const override;

 private:
  void Check(const CZulType& type) const override;
  bool Changes(const CZulType& /*type*/) const override { return true; }
  void Apply(CZulTypeRep& data) const override;
  void Mirror() const override;
  void GiveDIDs() override;

  CZulList<CZulValue> m_Values;
};
using CZulTypeSetValuesCmd = CZulCmdT<CZulTypeSetValuesCmdRep>;

/// The stored choice list of a type.
class CZulTypeFetchValuesCmdRep final : public CZulCmdRepT<CZulTypeFetchValuesCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulTypeFetchValuesCmdRep", .fromPeers = true};

  CZulTypeFetchValuesCmdRep() = default;
  explicit CZulTypeFetchValuesCmdRep(const CZulType& type);

  zul::OIDKey Key() const { return {m_LID, m_DID}; }
  zul::Scope GetScope() const { return m_Scope; }
  const CZulList<CZulValue>& Values() const { return m_Values; }

  void Request(auto& wire) { wire(m_LID, m_DID, m_Scope); }
  void Reply(auto& wire) { wire(m_Values); }
  void Execute(CZulODBCConnection& database) override;

 private:
  zul::LID m_LID = 0;
  zul::DID m_DID = 0;
  zul::Scope m_Scope = zul::Scope::NoScope;
  CZulList<CZulValue> m_Values;
};
using CZulTypeFetchValuesCmd = CZulCmdT<CZulTypeFetchValuesCmdRep>;

/// How many values of the type objects carry; the choice list does not count.
class CZulTypeCountValuesCmdRep final : public CZulCmdRepT<CZulTypeCountValuesCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{
      .name = "CZulTypeCountValuesCmdRep", .fromPeers = true, .rebuiltLogin = true};

  CZulTypeCountValuesCmdRep() = default;
  explicit CZulTypeCountValuesCmdRep(const CZulType& type);

  zul::OIDKey Key() const { return {m_LID, m_DID}; }
  int32_t Count() const { return m_Count; }

  void Request(auto& wire) { wire(m_LID, m_DID); }
  void Reply(auto& wire) { wire(m_Count); }
  void Execute(CZulODBCConnection& database) override;

 private:
  zul::LID m_LID = 0;
  zul::DID m_DID = 0;
  int32_t m_Count = 0;
};
using CZulTypeCountValuesCmd = CZulCmdT<CZulTypeCountValuesCmdRep>;
