#include <algorithm>

#include <zul/types/CZulType.h>
#include <zul/types/CZulValue.h>

#include "commands/value/TypeValueCommands.h"
#include "types/CZulTypeRep.h"

// A type's choices are changed on its server, which gives them their DIDs. Those of a type that is not stored yet are
// kept here only, for the type's insert does not store them.

namespace {

bool IsStored(const CZulType& type) { return type.GetDataID() != 0; }

}  // namespace

CZulList<CZulValue> CZulType::GetValueList() const { return CZulTypeOIDRepReadAccessor(*this)->m_Values; }

void CZulType::SetValueList(const CZulList<CZulValue>& values) const {
  const CZulTypeOIDRepWriteAccessor data(*this);
  if (IsStored(*this)) {
    CZulTypeSetValuesCmd(*this, values).Send(GetLocationID());
  } else {
    data->m_Values = values;
  }
}

void CZulType::AddValue(const CZulValue& value) const {
  const CZulTypeOIDRepWriteAccessor data(*this);
  if (IsStored(*this)) {
    CZulTypeAddValueCmd(*this, value).Send(GetLocationID());
  } else if (std::ranges::none_of(data->m_Values, [&](const CZulValue& choice) {
               return choice.GetKeyword().IsValueEqual(value.GetKeyword());
             })) {
    data->m_Values.push_back(value);
  }
}

void CZulType::RemoveValue(const CZulValue& value) const {
  const CZulTypeOIDRepWriteAccessor data(*this);
  if (IsStored(*this)) {
    CZulTypeRemoveValueCmd(*this, value).Send(GetLocationID());
  } else {
    const auto found = std::ranges::find_if(data->m_Values,
                                            [&](const CZulValue& choice) { return choice.GetDID() == value.GetDID(); });
    if (found != data->m_Values.end()) data->m_Values.erase(found);
  }
}
