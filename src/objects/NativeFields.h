#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include <zul/types/Predefined.h>
#include <zul/values/CZulOID.h>
#include <zul/values/Scope.h>

class CZulType;

namespace zul {

/// The values that an object keeps in its own row, one at most of each, in the order of their slots. The order is
/// stored and travels.
enum class NativeSlot : uint8_t {
  LastName,
  FirstName,
  MiddleName,
  TimeRange,
  DueDate,
  Company,
  Email,
  Title,
  WorkPhone,
  HomePhone,
  HomeCity,
  HomeCountry,
  HomeState,
  HomeZip,
  WorkCity,
  WorkCountry,
  WorkState,
  WorkZip,
  Completion,
  Priority,
  EventType,
};
constexpr int kNativeSlotCount = 21;

struct NativeField {
  NativeSlot slot;
  Predefined id;
  /// The same on every server.
  DID typeDID;
  /// The scope of the type.
  Scope kind;
  /// Of the object's row; a range has a start and a finish column of this name.
  const char* column;
};

/// By slot.
inline constexpr std::array<NativeField, kNativeSlotCount> kNativeFields{{
    {NativeSlot::LastName, Predefined::Last_Name, 22, Scope::StringType, "_Last_Name"},
    {NativeSlot::FirstName, Predefined::First_Name, 21, Scope::StringType, "_First_Name"},
    {NativeSlot::MiddleName, Predefined::Middle_Name, 23, Scope::StringType, "_Middle_Name"},
    {NativeSlot::TimeRange, Predefined::Time_Range, 28, Scope::DateTimeRangeType, "_Time_Range"},
    {NativeSlot::DueDate, Predefined::Due_Date, 265, Scope::DateTimeType, "_Due_Date"},
    {NativeSlot::Company, Predefined::Company, 6, Scope::StringType, "_Company"},
    {NativeSlot::Email, Predefined::Email, 10, Scope::EMailType, "_Email"},
    {NativeSlot::Title, Predefined::Title, 30, Scope::StringType, "_Title"},
    {NativeSlot::WorkPhone, Predefined::Work_Phone, 36, Scope::PhoneType, "_Work_Phone"},
    {NativeSlot::HomePhone, Predefined::Home_Phone, 17, Scope::PhoneType, "_Home_Phone"},
    {NativeSlot::HomeCity, Predefined::Home_City, 15, Scope::StringType, "_Home_City"},
    {NativeSlot::HomeCountry, Predefined::Home_Country, 16, Scope::StringType, "_Home_Country"},
    {NativeSlot::HomeState, Predefined::Home_State, 18, Scope::StringType, "_Home_State"},
    {NativeSlot::HomeZip, Predefined::Home_Zip, 19, Scope::StringType, "_Home_Zip"},
    {NativeSlot::WorkCity, Predefined::Work_City, 32, Scope::StringType, "_Work_City"},
    {NativeSlot::WorkCountry, Predefined::Work_Country, 33, Scope::StringType, "_Work_Country"},
    {NativeSlot::WorkState, Predefined::Work_State, 34, Scope::StringType, "_Work_State"},
    {NativeSlot::WorkZip, Predefined::Work_Zip, 35, Scope::StringType, "_Work_Zip"},
    {NativeSlot::Completion, Predefined::Completion, 7, Scope::IntegerType, "_Completion"},
    {NativeSlot::Priority, Predefined::Priority, 24, Scope::IntegerType, "_Priority"},
    {NativeSlot::EventType, Predefined::Event_Type, 11, Scope::IntegerType, "_Event_Type"},
}};

/// The slot of a type's values, by the type's DID; none for a type that is no native one. Predefined types have the
/// same DIDs on every server, and no other type has theirs.
constexpr std::optional<NativeSlot> NativeSlotOf(DID typeDID) {
  for (const NativeField& field : kNativeFields) {
    if (field.typeDID == typeDID) return field.slot;
  }
  return std::nullopt;
}
std::optional<NativeSlot> NativeSlotOf(const CZulType& type);

}  // namespace zul
