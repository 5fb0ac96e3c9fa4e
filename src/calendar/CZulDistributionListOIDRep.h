#pragma once

#include "objects/CZulBlockableOIDRep.h"

/// The shared identifier of a distribution list. It answers the blockable's questions for the list's members, each
/// member that is no list once: what changes time is done to each of them, and what is read is theirs together.
class CZulDistributionListOIDRep : public CZulOIDRepT<CZulDistributionListOIDRep, CZulObjectRep, CZulBlockableOIDRep> {
 public:
  static constexpr const char* kClassName = "CZulDistributionListOIDRep";

  using CZulOIDRepT::CZulOIDRepT;
  CZulDistributionListOIDRep();
  CZulDistributionListOIDRep(const CZulDistributionListOIDRep& other);
  ~CZulDistributionListOIDRep() override;

 protected:
  void DumpClass(CZulDump& dump) const override;
};
