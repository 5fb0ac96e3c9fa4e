#pragma once

#include <zul/objects/CZulObject.h>

/// The object that describes a person.
class CZulContact : public CZulObject {
 public:
  constexpr CZulContact() = default;
  explicit CZulContact(const CZulOID& oid) : CZulObject(oid) {}
};
