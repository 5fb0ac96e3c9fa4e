#pragma once

#include "objects/CZulObjectRep.h"

/// The shared identifier of a contact or a resource: an object that can be booked. Its data is that of every object.
class CZulBlockableOIDRep : public CZulOIDRepT<CZulBlockableOIDRep, CZulObjectRep, CZulObjectOIDRep> {
 public:
  static constexpr const char* kClassName = "CZulBlockableOIDRep";

  using CZulOIDRepT::CZulOIDRepT;
  CZulBlockableOIDRep();
  CZulBlockableOIDRep(const CZulBlockableOIDRep& other);
  ~CZulBlockableOIDRep() override;

 protected:
  void DumpClass(CZulDump& dump) const override;
};
