#pragma once

#include "objects/CZulObjectRep.h"

/// The shared identifier of an event. Its data is that of every object: each field of the event is one of its values.
///
/// Deleting it first takes back what the event has booked: invitees are cancelled, uninvited blockables freed.
class CZulEventOIDRep : public CZulOIDRepT<CZulEventOIDRep, CZulObjectRep, CZulObjectOIDRep> {
 public:
  static constexpr const char* kClassName = "CZulEventOIDRep";

  using CZulOIDRepT::CZulOIDRepT;
  CZulEventOIDRep();
  CZulEventOIDRep(const CZulEventOIDRep& other);
  ~CZulEventOIDRep() override;

  /// Refuses a temporary, invalid or undeletable event before anything is unbooked.
  void Delete() override;
  void Dump(CZulDump& dump) const override;

 protected:
  void DumpClass(CZulDump& dump) const override;
};
