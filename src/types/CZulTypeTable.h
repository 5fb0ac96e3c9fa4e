#pragma once

#include <zul/types/CZulType.h>

/// The types of all known servers, shared by all processes.
class CZulTypeTable {
 public:
  CZulTypeTable() = delete;

  /// NoType when the server or the type is unknown. Loads the server's types first.
  static CZulType FindByOID(zul::LID lid, zul::DID did);

  /// NoType for 0 and for an index that was never given. Takes no lock and loads nothing.
  static CZulType FindByIndex(zul::TypeIndex index);
  /// The type's index, which it is given now if it has none, even before it is added; 0 for NoType. Takes no lock for a
  /// type that has one, and otherwise none that is ever held across a command: the queue's writer comes here too.
  static zul::TypeIndex ReserveIndex(const CZulType& type);
};
