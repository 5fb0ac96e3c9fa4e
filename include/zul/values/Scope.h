#pragma once

#include <cstdint>

namespace zul {

/// A location identifier: the server that owns a thing.
using LID = uint32_t;
/// A data identifier: a thing among those of its server. 0 while it is not stored.
using DID = uint32_t;

/// The kind of thing that an identifier names. The numbers are stored and travel between servers.
enum class Scope : int32_t {
  NoScope = 0,
  Object = 1,
  AttributeType = 2,
  StringType = 3,
  OIDType = 4,
  DateTimeType = 5,
  IntegerType = 6,
  MemoryBlobType = 7,
  DateTimeRangeType = 8,
  User = 9,
  Group = 10,
  Contact = 15,
  Event = 16,
  Resource = 17,
  MemoryBlob = 18,
  FileBlob = 19,
  FileBlobType = 22,
  Invitation = 24,
  EventRepeat = 25,
  Project = 26,
  URLType = 27,
  PhoneType = 28,
  EMailType = 29,
  BooleanType = 30,
  DateType = 31,
  TimeType = 32,
  TCPIPServer = 33,
  TimeBlockType = 34,
  FloatType = 35,
  CurrencyType = 36,
  DistributionList = 37,
  ODBCServer = 38,
};

}  // namespace zul
