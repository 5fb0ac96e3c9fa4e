#include <zul/types/CZulAttribute.h>

#include "values/CZulOIDRep.h"

CZulType CZulKeyword::GetType() const { return CZulType(CZulOID(RepAs<CZulOIDRep>())); }

bool CZulKeyword::CanHold(const CZulRep& /*rep*/) const { return false; }

CZulAttribute::CZulAttribute(const CZulType& type) { Rebind(type); }

bool CZulAttribute::CanHold(const CZulRep& /*rep*/) const { return false; }
