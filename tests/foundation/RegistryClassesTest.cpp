/*
 * A table of class names, grouped by expected behaviour, drives most of these tests. For each name
 * the tests look up its class info by name and by token, build a default object, clone it, and
 * send it through a memory stream and back. Results are compared as written bytes, which avoids
 * needing an equality operator for each class. Objects pass through Own, which handles both
 * reference-counted representations and plain objects. The last tests look at what a command keeps
 * when it is rebuilt from a stream or copied.
 */
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <zul/commands/CZulCmd.h>
#include <zul/foundation/CZulClassInfo.h>
#include <zul/foundation/CZulLock.h>
#include <zul/foundation/CZulMemoryBlockStream.h>
#include <zul/foundation/CZulRep.h>
#include <zul/foundation/CZulSecurityException.h>

#include "commands/CZulCmdRep.h"
#include "commands/blob/BlobRecordCommands.h"
#include "commands/type/TypeCommands.h"
#include "support/Bytes.h"
#include "support/Test.h"

// Every class that the shipped library can rebuild from a stream, by name.

namespace zul::test {
namespace {

// What a command answers when asked whether it needs a login and whether it is logged.
struct Flags {
  bool login;
  bool logging;
};

/// What a default object of a class does.
struct Expected {
  // Equal means that Clone() gives an object that writes the same bytes, and Never that Clone()
  // returns null. AsNewThing and NotARepresentation are left out of the copy test, the latter
  // because such an object is no CZulRep and has no reference count.
  enum Copy { Equal, Never, AsNewThing, NotARepresentation } copy;
  /// Handles, the proxy set, the end marker and the string buffer, which lives only while the reading process reads
  /// a string. The rest is built in the shared heap, for every process to use.
  bool processHeap = false;
  /// A handle writes only its representation, a proxy set only its users and a bare command nothing, so none of them
  /// is built from a stream.
  bool inPlace = false;
  /// RequiresLogin and RequiresLogging, of a command.
  std::optional<Flags> flags;
};

// The values stand in the order of the fields: copy, processHeap, inPlace and flags. Empty flags
// say that the class is not a command, which the build test checks as well.
constexpr Expected kCopied{Expected::Equal, false, false, std::nullopt};
constexpr Expected kNeverCopied{Expected::Never, false, false, std::nullopt};
/// The copy of an identifier names a new thing on the same server, which a default identifier does not have.
constexpr Expected kNamingNewThings{Expected::AsNewThing, false, false, std::nullopt};
constexpr Expected kException{Expected::NotARepresentation, false, false, std::nullopt};
constexpr Expected kEndMarker{Expected::NotARepresentation, /*processHeap=*/true, false, std::nullopt};
constexpr Expected kStringBuffer{Expected::Never, /*processHeap=*/true, false, std::nullopt};
constexpr Expected kInPlace{Expected::NotARepresentation, /*processHeap=*/true, /*inPlace=*/true, std::nullopt};
// Commands share everything but the two flags, so the table names just these.
constexpr Expected kCommand(bool login, bool logging) { return {Expected::Equal, false, false, Flags{login, logging}}; }
/// A bare command passes only where the command itself is handed over.
constexpr Expected kBareCommand{Expected::Equal, false, /*inPlace=*/true, Flags{false, false}};

// Classes that are expected to behave alike. A new class goes into exactly one group, because a
// name listed twice would be counted twice.
struct Group {
  Expected expected;
  std::vector<std::string_view> names;
};

// The lists hold names as text rather than types, so a class that was not registered fails a
// lookup instead of going unnoticed. Names must match to the character, including the blank in
// "CZulListRep_unsigned long". The number of entries is checked in the first test and has to
// change with the table.
const Group kRegistered[] = {
    {kCommand(/*login=*/true, /*logging=*/false),
     {"CZulBlobInsertCmdRep",
      "CZulBlockableBlockTimeCmdRep",
      "CZulBlockableFreeTimeCmdRep",
      "CZulBlockableRemoveAllTimeBlocksCmdRep",
      "CZulCmdRep",
      "CZulEntityDeleteLocalCmdRep",
      "CZulEntitySetContactCmdRep",
      "CZulEntitySetNameCmdRep",
      "CZulEntitySetRightsCmdRep",
      "CZulEventRepeatDeleteAllCmdRep",
      "CZulEventRepeatDeleteCmdRep",
      "CZulEventRepeatDeleteLocalCmdRep",
      "CZulEventRepeatInsertCmdRep",
      "CZulEventRepeatSetBaseEventCmdRep",
      "CZulEventRepeatSetDescriptionCmdRep",
      "CZulEventRepeatSetPatternsCmdRep",
      "CZulEventRepeatSetPeriodCmdRep",
      "CZulEventRepeatVerifyCmdRep",
      "CZulGroupAddUserCmdRep",
      "CZulGroupDeleteCmdRep",
      "CZulGroupInsertCmdRep",
      "CZulGroupRemoveUserCmdRep",
      "CZulGroupReplaceCmdRep",
      "CZulIntervalEventRepeatSetEndDateCmdRep",
      "CZulIntervalEventRepeatSetEventCountCmdRep",
      "CZulIntervalEventRepeatSetIntervalCmdRep",
      "CZulListEventRepeatSetOccurrencesCmdRep",
      "CZulObjectAddAttributeCmdRep",
      "CZulObjectAddKeywordCmdRep",
      "CZulObjectDeleteAllCmdRep",
      "CZulObjectDeleteAllValuesCmdRep",
      "CZulObjectDeleteCmdRep",
      "CZulObjectDeleteLocalCmdRep",
      "CZulObjectDeleteValueCmdRep",
      "CZulObjectDeleteValuesCmdRep",
      "CZulObjectInsertCmdRep",
      "CZulObjectInsertValueCmdRep",
      "CZulObjectRemoveAttributeCmdRep",
      "CZulObjectRemoveKeywordCmdRep",
      "CZulObjectRemoveKeywordsCmdRep",
      "CZulObjectReplaceKeywordCmdRep",
      "CZulObjectSetACLCmdRep",
      "CZulObjectSetAttributesCmdRep",
      "CZulObjectSetKeywordsCmdRep",
      "CZulObjectSetOwnerCmdRep",
      "CZulObjectSetTimestampCmdRep",
      "CZulQueryCmdRep",
      "CZulRemoteQueryCmdRep",
      "CZulServerDeleteCmdRep",
      "CZulServerInsertCmdRep",
      "CZulServerSetAddressCmdRep",
      "CZulServerSetMaxBlobSizeCmdRep",
      "CZulServerSetMaxDIDAllotmentCmdRep",
      "CZulServerSetNameCmdRep",
      "CZulServerSetPortCmdRep",
      "CZulServerSetRequestedDIDAllotmentCmdRep",
      "CZulServerSetSyncEverythingCmdRep",
      "CZulServerSetSyncIntervalCmdRep",
      "CZulSessionAddAliasCmdRep",
      "CZulSessionFetchOrInsertCmdRep",
      "CZulSessionRemoveAliasCmdRep",
      "CZulSimpleEventRepeatUpdateCmdRep",
      "CZulTypeAddValueCmdRep",
      "CZulTypeCountValuesCmdRep",
      "CZulTypeDeleteCmdRep",
      "CZulTypeDeleteLocalCmdRep",
      "CZulTypeInsertCmdRep",
      "CZulTypeRemoveValueCmdRep",
      "CZulTypeReplaceCmdRep",
      "CZulTypeSetACLCmdRep",
      "CZulTypeSetLocalCmdRep",
      "CZulTypeSetNameCmdRep",
      "CZulTypeSetOwnerCmdRep",
      "CZulTypeSetParentCmdRep",
      "CZulTypeSetValuesCmdRep",
      "CZulTypeTableDeleteAllCmdRep",
      "CZulUserDeleteCmdRep",
      "CZulUserInsertCmdRep",
      "CZulUserPrepareForDeleteCmdRep",
      "CZulUserReplaceCmdRep",
      "CZulUserSetDefaultACLCmdRep",
      "CZulUserSetDefaultRemoteServerCmdRep",
      "CZulUserSetPasswordCmdRep",
      "CZulUserSetRemoteLoginAllowedCmdRep"}},
    {kCommand(/*login=*/true, /*logging=*/true), {"CZulUserAddProxyCmdRep", "CZulUserRemoveProxyCmdRep"}},
    {kCommand(/*login=*/false, /*logging=*/false),
     {"CZulBlobCacheBlobsCmdRep",
      "CZulBlobDeleteAllCmdRep",
      "CZulBlobDeleteCmdRep",
      "CZulBlobFetchCmdRep",
      "CZulBlobSetACLCmdRep",
      "CZulBlobSetOwnerCmdRep",
      "CZulBlobUpdateCmdRep",
      "CZulBlobVerifyCmdRep",
      "CZulConflictTableAddCmdRep",
      "CZulConflictTableLoadCmdRep",
      "CZulConflictTableRemoveAllCmdRep",
      "CZulConflictTableRemoveCmdRep",
      "CZulCreateFileCmdRep",
      "CZulDeleteFileCmdRep",
      "CZulEntitySetTimestampCmdRep",
      "CZulEntityVerifyCmdRep",
      "CZulEventRepeatFetchCmdRep",
      "CZulFileBlobDataFetchCmdRep",
      "CZulFileBlobDataSaveCmdRep",
      "CZulFileBlobResourceForkFetchCmdRep",
      "CZulFileBlobResourceForkSaveCmdRep",
      "CZulGroupFetchCmdRep",
      "CZulGroupTableLoadCmdRep",
      "CZulMemoryBlobDataFetchCmdRep",
      "CZulMemoryBlobDataSaveCmdRep",
      "CZulObjectFetchCmdRep",
      "CZulObjectFetchLocalValuesCmdRep",
      "CZulObjectFetchLongStringCmdRep",
      "CZulObjectFetchValuesCmdRep",
      "CZulObjectRemoveConflictCmdRep",
      "CZulObjectSaveLongStringCmdRep",
      "CZulObjectSetConflictCmdRep",
      "CZulObjectVerifyCmdRep",
      "CZulReadFileBlockCmdRep",
      "CZulServerAddQueryTypeCmdRep",
      "CZulServerCacheObjectsCmdRep",
      "CZulServerDeleteAllGroupsCmdRep",
      "CZulServerDeleteAllTypesCmdRep",
      "CZulServerDeleteAllUsersCmdRep",
      "CZulServerFetchCmdRep",
      "CZulServerGetInfoCmdRep",
      "CZulServerGetLIDInternalCmdRep",
      "CZulServerGetMoreDIDsCmdRep",
      "CZulServerGetQueryTypesCmdRep",
      "CZulServerLoadTablesCmdRep",
      "CZulServerRemoveQueryTypeCmdRep",
      "CZulServerRemoveQueryTypesCmdRep",
      "CZulServerResolveLocalReferencesCmdRep",
      "CZulServerServiceCmdRep",
      "CZulServerSetDIDsCmdRep",
      "CZulServerSetGroupChangedCmdRep",
      "CZulServerSetLIDCmdRep",
      "CZulServerSetReservesCmdRep",
      "CZulServerSetTablesSyncedCmdRep",
      "CZulServerSetTypeChangedCmdRep",
      "CZulServerSetUserChangedCmdRep",
      "CZulServerTableLoadCmdRep",
      "CZulServerUpdateNowCmdRep",
      "CZulSessionRemoveAliasesCmdRep",
      "CZulSlotCreateCmdRep",
      "CZulTypeFetchCmdRep",
      "CZulTypeFetchValuesCmdRep",
      "CZulTypeTableLoadCmdRep",
      "CZulTypeVerifyCmdRep",
      "CZulUserCheckPasswordCmdRep",
      "CZulUserCountLocalUsersCmdRep",
      "CZulUserFetchCmdRep",
      "CZulUserTableLoadCmdRep",
      "CZulWriteFileBlockCmdRep"}},
    // The command framework, the other handles and a value that travels inside a user's data.
    {kInPlace, {"CZulCmd", "CZulCmdTransport", "CZulHandle", "CZulProxySet"}},
    {kCopied,
     {"CZulCmdTransportRep",
      "CZulStringRep",
      "CZulMemoryBlockRep",
      "CZulDateTimeRep",
      "CZulDateTimeRangeRep",
      "CZulDateTimeSpanRep",
      "CZulDIDMapRep",
      "CZulTypeRep",
      "CZulAttributeRep",
      "CZulValueRep",
      "CZulACLRep",
      "CZulBlobRep",
      "CZulFileBlobRep",
      "CZulMemoryBlobRep",
      "CZulObjectRep",
      "CZulTCPIPServerRep",
      "CZulODBCServerRep",
      "CZulEventRepeatSpecRep",
      "CZulSimpleEventRepeatSpecRep",
      "CZulIntervalEventRepeatSpecRep",
      "CZulListEventRepeatSpecRep",
      "CZulKeywordRep",
      "CZulMultivaluedKeywordRep",
      "CZulBooleanKeywordRep",
      "CZulCurrencyKeywordRep",
      "CZulDateKeywordRep",
      "CZulDateTimeKeywordRep",
      "CZulDateTimeRangeKeywordRep",
      "CZulEMailKeywordRep",
      "CZulFileBlobKeywordRep",
      "CZulFloatKeywordRep",
      "CZulIntKeywordRep",
      "CZulMemoryBlobKeywordRep",
      "CZulOIDKeywordRep",
      "CZulPhoneKeywordRep",
      "CZulStringKeywordRep",
      "CZulTimeBlockKeywordRep",
      "CZulTimeKeywordRep",
      "CZulURLKeywordRep",
      "CZulStringKeywordRepBuffer",
      "CZulURLKeywordRepBuffer",
      "CZulEMailKeywordRepBuffer",
      "CZulPhoneKeywordRepBuffer",
      "CZulLogEntryRep",
      "CZulBlobLogEntryRep",
      "CZulBlockableLogEntryRep",
      "CZulConflictTableLogEntryRep",
      "CZulEntityLogEntryRep",
      "CZulEventRepeatLogEntryRep",
      "CZulGroupLogEntryRep",
      "CZulIntervalEventRepeatLogEntryRep",
      "CZulListEventRepeatLogEntryRep",
      "CZulObjectLogEntryRep",
      "CZulSimpleEventRepeatLogEntryRep",
      "CZulTypeLogEntryRep",
      "CZulUserLogEntryRep",
      "CZulListRep_CZulACE",
      "CZulListRep_CZulAttribute",
      "CZulListRep_CZulBlob",
      "CZulListRep_CZulBlockable",
      "CZulListRep_CZulBlockableList",
      "CZulListRep_CZulContact",
      "CZulListRep_CZulDateTime",
      "CZulListRep_CZulDateTimeRange",
      "CZulListRep_CZulEntity",
      "CZulListRep_CZulEvent",
      "CZulListRep_CZulEventRepeatPattern",
      "CZulListRep_CZulEventRepeatSpec",
      "CZulListRep_CZulGroup",
      "CZulListRep_CZulIString",
      "CZulListRep_CZulKeyword",
      "CZulListRep_CZulLogEntry",
      "CZulListRep_CZulMemoryBlock",
      "CZulListRep_CZulObject",
      "CZulListRep_CZulOID",
      "CZulListRep_CZulServer",
      "CZulListRep_CZulString",
      "CZulListRep_CZulType",
      "CZulListRep_CZulUser",
      "CZulListRep_CZulValue",
      "CZulListRep_int",
      "CZulListRep_unsigned long"}},
    {kNeverCopied,
     {"CZulEntityRep",
      "CZulUserRep",
      "CZulGroupRep",
      "CZulSessionSharedRep",
      "CZulEventRepeatPatternRep",
      "CZulGroupOIDRep",
      "CZulODBCServerOIDRep",
      "CZulTCPIPServerOIDRep",
      "CZulUserOIDRep",
      "CZulTypeOIDRep",
      "CZulAttributeTypeOIDRep",
      "CZulBooleanTypeOIDRep",
      "CZulCurrencyTypeOIDRep",
      "CZulDateTimeRangeTypeOIDRep",
      "CZulDateTimeTypeOIDRep",
      "CZulDateTypeOIDRep",
      "CZulEMailTypeOIDRep",
      "CZulFileBlobTypeOIDRep",
      "CZulFloatTypeOIDRep",
      "CZulIntegerTypeOIDRep",
      "CZulMemoryBlobTypeOIDRep",
      "CZulOIDTypeOIDRep",
      "CZulPhoneTypeOIDRep",
      "CZulStringTypeOIDRep",
      "CZulTimeBlockTypeOIDRep",
      "CZulTimeTypeOIDRep",
      "CZulURLTypeOIDRep"}},
    {kBareCommand, {"CZulServerGetLIDCmdRep", "CZulServerSetOffLineCmdRep"}},
    {kNamingNewThings,
     {"CZulBlockableOIDRep", "CZulDistributionListOIDRep", "CZulEventOIDRep", "CZulEventRepeatOIDRep",
      "CZulFileBlobOIDRep", "CZulMemoryBlobOIDRep", "CZulObjectOIDRep"}},
    {kException,
     {"CZulException", "CZulConnectionException", "CZulDeadLockException", "CZulDTFException", "CZulODBCException",
      "CZulOIDException", "CZulOSException", "CZulQueryParseException", "CZulSecurityException",
      "CZulVersionException"}},
    {kEndMarker, {"CZulEndOfStream"}},
    {kStringBuffer, {"CZulStringRepBuffer"}},
};

/// Texts travel under the name of a buffer, which a reader replaces with the compact class.
struct Text {
  // The name under which the class is looked up.
  std::string_view name;
  // The class of the default object that the factory gives for that name. It can differ: asking
  // for CZulStringKeywordRepBuffer builds a CZulStringKeywordRep, while CZulStringRepBuffer builds
  // itself.
  std::string_view builds;
  // The class whose token stands in the stream when that object is written.
  std::string_view travelsAs;
  // The class of the object that a reader gets back.
  std::string_view readsAs;
};

// Both names of a text are listed, the compact class and its buffer. For example,
// CZulURLKeywordRep is written as CZulURLKeywordRepBuffer and comes back as CZulURLKeywordRep, so
// writing it once more gives the same bytes.
constexpr Text kTexts[] = {
    {"CZulStringRep", "CZulStringRep", "CZulStringRepBuffer", "CZulStringRep"},
    {"CZulStringRepBuffer", "CZulStringRepBuffer", "CZulStringRepBuffer", "CZulStringRep"},
    {"CZulStringKeywordRep", "CZulStringKeywordRep", "CZulStringKeywordRepBuffer", "CZulStringKeywordRep"},
    {"CZulStringKeywordRepBuffer", "CZulStringKeywordRep", "CZulStringKeywordRepBuffer", "CZulStringKeywordRep"},
    {"CZulURLKeywordRep", "CZulURLKeywordRep", "CZulURLKeywordRepBuffer", "CZulURLKeywordRep"},
    {"CZulURLKeywordRepBuffer", "CZulURLKeywordRep", "CZulURLKeywordRepBuffer", "CZulURLKeywordRep"},
    {"CZulEMailKeywordRep", "CZulEMailKeywordRep", "CZulEMailKeywordRepBuffer", "CZulEMailKeywordRep"},
    {"CZulEMailKeywordRepBuffer", "CZulEMailKeywordRep", "CZulEMailKeywordRepBuffer", "CZulEMailKeywordRep"},
    {"CZulPhoneKeywordRep", "CZulPhoneKeywordRep", "CZulPhoneKeywordRepBuffer", "CZulPhoneKeywordRep"},
    {"CZulPhoneKeywordRepBuffer", "CZulPhoneKeywordRep", "CZulPhoneKeywordRepBuffer", "CZulPhoneKeywordRep"},
};

// A class that is not in the table above builds, travels and reads under its own name, so callers
// need no special case.
Text TextOf(std::string_view name) {
  for (const Text& text : kTexts) {
    if (text.name == name) return text;
  }
  return {name, name, name, name};
}

// Runs the check for one name after another. A failed ASSERT inside a check returns from that
// check alone, so the remaining classes are still tested, and the trace adds the class name to the
// message.
void ForEachClass(auto check) {
  for (const auto& [expected, names] : kRegistered) {
    for (std::string_view name : names) {
      SCOPED_TRACE(name);
      check(name, expected);
    }
  }
}

/// The token, worked out here: the CRC-32 of the name, most significant bit first, from 0 and not inverted.
uint32_t TokenOf(std::string_view name) {
  // Starting from 0 without inversion means that an empty name gives 0. A single byte of value 1
  // is shifted to the top bit in seven steps, and the eighth step shifts it out and leaves
  // 0x04C11DB7.
  uint32_t crc = 0;
  for (const unsigned char byte : name) {
    crc ^= uint32_t{byte} << 24;
    // The top bit is tested before the shift, which would drop it from the 32-bit value.
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000U) != 0 ? (crc << 1) ^ 0x04C11DB7U : crc << 1;
  }
  return crc;
}

/// What a factory built, holding one reference to a representation.
using Owned = std::unique_ptr<CZulStreamable, void (*)(CZulStreamable*)>;

// Takes over a fresh object. A representation starts with no references, so one is added here and
// removed by the deleter; other objects are deleted directly. Null passes through: the cast gives
// null, and a unique_ptr does not call its deleter for a null pointer.
Owned Own(CZulStreamable* object) {
  if (auto* rep = dynamic_cast<CZulRep*>(object)) rep->AddReference();
  return {object, [](CZulStreamable* owned) {
            if (auto* rep = dynamic_cast<CZulRep*>(owned)) {
              rep->RemoveReference();
            } else {
              delete owned;
            }
          }};
}

// An unknown name gives an empty result instead of a crash, so the caller has to test it before
// use.
Owned Build(std::string_view name) {
  const CZulClassInfo* info = CZulClassInfo::FindClassInfo(name);
  return Own(info ? info->CreateObject() : nullptr);
}

// Gives a readable text even for an object without class info, so that a comparison fails with a
// message rather than through a null pointer.
std::string_view ClassOf(const CZulStreamable& object) {
  const CZulClassInfo* info = object.GetClassInfo();
  return info ? info->GetClassName() : "(no class)";
}

// Written behind the object. A reader that takes too few or too many bytes of the object does not
// find this value next.
constexpr int32_t kEnd = 0x21444E45;

/// The object and an end mark, as a request or as a reply.
CZulMemoryBlock Written(const CZulStreamable& object, bool request) {
  CZulMemoryBlock block;
  CZulMemoryBlockStream stream(block, CZulStream::Out);
  // The direction has to be set before the object is written, and a reader has to choose the same
  // one, because a class may write different fields in a request and in a reply.
  stream.SetOutgoing(request);
  stream << object << kEnd;
  // Taken while the stream is open, so it ends with the last byte written. The stream's own block
  // is padded to whole kilobytes.
  return stream.GetBlock();
}

// Hex text makes a difference between two objects readable in the failure message. The temporary
// block lives until the end of the return statement, so the view into it stays valid for the
// conversion.
std::string WrittenHex(const CZulStreamable& object, bool request) { return Hex(Written(object, request).View()); }

TEST(ClassRegistry, FindsEveryClassByItsNameAndByItsToken) {
  int count = 0;
  ForEachClass([&](std::string_view name, const Expected& /*expected*/) {
    // Counted before the first assertion, so a class that cannot be found does not disturb the
    // total as well.
    ++count;
    const CZulClassInfo* info = CZulClassInfo::FindClassInfo(name);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetClassName(), name);
    EXPECT_EQ(info->GetClassNameToken(), TokenOf(name));
    // Zero is what a null reference looks like in a stream, so a class with this token could not
    // be told from null.
    EXPECT_NE(TokenOf(name), 0U);
    // Must give the same info object as the lookup by name. Two names with the same token would
    // fail here for at least one of them.
    EXPECT_EQ(CZulClassInfo::FindClassInfo(TokenOf(name)), info);
  });
  // Guards the table itself: a name that is dropped or listed twice changes the total.
  EXPECT_EQ(count, 289);
}

TEST(ClassRegistry, KnowsOnlyTheExactNames) {
  // Ties the calculation above to a fixed number, so that a mistake made alike in the test and in
  // the library does not pass.
  EXPECT_EQ(TokenOf("CZulHandle"), 0x5D23E3DAU);
  // Near misses: a trailing blank, a missing blank, the spelling of a template, and a base class
  // that cannot be built from a stream.
  for (const char* name :
       {"CZulHandle ", "CZulListRep_unsignedlong", "CZulListRep_CZulObjectListT<CZulBlockable>", "CZulStreamable"}) {
    EXPECT_EQ(CZulClassInfo::FindClassInfo(name), nullptr) << name;
  }
  EXPECT_EQ(CZulClassInfo::FindClassInfo(TokenOf("CZulNoSuchRep")), nullptr);
  // The type is spelled out to choose the lookup by token, since a plain 0 could also be taken for
  // a null pointer.
  EXPECT_EQ(CZulClassInfo::FindClassInfo(uint32_t{0}), nullptr);
}

TEST(ClassRegistry, BuildsADefaultObjectOfEveryClass) {
  ForEachClass([](std::string_view name, const Expected& expected) {
    const Owned object = Build(name);
    ASSERT_TRUE(object);
    EXPECT_EQ(ClassOf(*object), TextOf(name).builds);
    // The cast to void gives the address of the complete object. With several base classes the
    // plain pointer could point into its middle, which is not the address that was allocated.
    EXPECT_EQ(CZulSharedHeap::IsSharedPointer(dynamic_cast<const void*>(object.get())), !expected.processHeap);
    const auto* command = dynamic_cast<const CZulCmdRep*>(object.get());
    // Fails both for a command without flags in the table and for flags on a class that is no
    // command. Past the return below, the flags are therefore known to be present.
    ASSERT_EQ(command != nullptr, expected.flags.has_value());
    if (!command) return;
    EXPECT_EQ(command->RequiresLogin(), expected.flags->login);
    EXPECT_EQ(command->RequiresLogging(), expected.flags->logging);
  });
}

TEST(ClassRegistry, CopiesAreEqualAndOutliveTheirSource) {
  ForEachClass([](std::string_view name, const Expected& expected) {
    // Has to come before the cast below, which throws for an object that is not a representation.
    if (expected.copy == Expected::NotARepresentation || expected.copy == Expected::AsNewThing) return;
    Owned source = Build(name);
    const auto& rep = dynamic_cast<const CZulRep&>(*source);
    CZulRep* copy = rep.Clone();
    if (expected.copy == Expected::Never) {
      // Such a class refuses to be copied by returning null; there is nothing further to compare.
      EXPECT_EQ(copy, nullptr);
      return;
    }
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &rep);
    // The clone starts without references, whatever the source had. Own adds the first one, and a
    // count left over from the source would keep the clone alive for good.
    EXPECT_EQ(copy->ReferenceCount(), 0);
    const Owned clone = Own(copy);
    EXPECT_EQ(ClassOf(*clone), ClassOf(rep));
    // Both forms are written while the source still exists, because it is released before the
    // clone is looked at.
    const std::string request = WrittenHex(rep, /*request=*/true);
    const std::string reply = WrittenHex(rep, /*request=*/false);
    // Drops the source first. If the clone still pointed into it, the bytes written below could
    // change or the access could fail.
    source.reset();
    EXPECT_EQ(WrittenHex(*clone, /*request=*/true), request);
    EXPECT_EQ(WrittenHex(*clone, /*request=*/false), reply);
  });
}

TEST(ClassRegistry, EveryClassComesBackFromAStreamAsItWent) {
  ForEachClass([](std::string_view name, const Expected& expected) {
    const Owned object = Build(name);
    ASSERT_TRUE(object);
    const Text text = TextOf(name);
    // The two directions are separate cases, since the bytes may differ and a class could read one
    // correctly and not the other.
    for (const bool request : {true, false}) {
      SCOPED_TRACE(request ? "request" : "reply");
      const CZulMemoryBlock sent = Written(*object, request);
      CZulMemoryBlockStream stream(sent);
      stream.SetOutgoing(request);
      // The deleter is a function pointer, so a unique_ptr of this type has no default
      // constructor. The assignments below replace the deleter along with the object.
      Owned back = Own(nullptr);
      if (expected.inPlace) {
        // These write no class token of their own that a reader could build from, so the object
        // has to exist first and is filled from the stream.
        back = Build(name);
        stream >> *back;
      } else {
        const CZulClassInfo* token = nullptr;
        // Reads the token through a second stream, because taking it from the first would leave
        // CreateObject() without it.
        CZulMemoryBlockStream(sent) >> token;
        ASSERT_NE(token, nullptr);
        // This is the name in the bytes, before any replacement by the reader. For CZulStringRep
        // it is CZulStringRepBuffer, while the object built below is a CZulStringRep again.
        EXPECT_EQ(token->GetClassName(), text.travelsAs);
        back = Own(stream.CreateObject());
        ASSERT_TRUE(back);
        EXPECT_EQ(ClassOf(*back), text.readsAs);
      }
      int32_t end = 0;
      // Shows that reading stopped exactly where writing did, which the class check alone would
      // not reveal.
      stream >> end;
      EXPECT_EQ(end, kEnd);
      // Writing the result again adds the same end mark, so the whole block can be compared. This
      // catches a field that was read but not stored.
      EXPECT_EQ(WrittenHex(*back, request), Hex(sent.View()));
    }
  });
}

TEST(ClassRegistry, ARebuiltCommandKeepsTheLoginOfItsClassAndTakesTheLoggingThatCame) {
  // A command as it is sent, and the flags expected once it has been rebuilt from the bytes.
  struct Case {
    Owned sent;
    Flags rebuilt;
  };
  // The first is sent without login, and the second with logging, which its class does not give a rebuilt one.
  const Case cases[] = {
      {Own(new CZulTypeTableDeleteAllCmdRep(7)), {.login = true, .logging = false}},
      {Own(new CZulBlobDeleteAllCmdRep(7)), {.login = false, .logging = true}},
  };
  // Bound by reference because the owned command cannot be copied.
  for (const auto& [sent, rebuilt] : cases) {
    SCOPED_TRACE(ClassOf(*sent));
    CZulMemoryBlockStream stream(Written(*sent, /*request=*/true));
    // Matches the direction used for writing, as a command is read here as a request.
    stream.SetOutgoing(true);
    const Owned back = Own(stream.CreateObject<CZulCmdRep>());
    const auto& command = dynamic_cast<const CZulCmdRep&>(*back);
    // For the first case this is true although the command was sent without login, so the value
    // comes from the class and not from the sender.
    EXPECT_EQ(command.RequiresLogin(), rebuilt.login);
    // For the second case the table above gives the class no logging, so true can come only from
    // the stream.
    EXPECT_EQ(command.RequiresLogging(), rebuilt.logging);
  }
}

/// Counts how often it is released.
struct CountedLock final : CZulLock {
  // Keeps a reference to the caller's counter, which therefore has to outlive the lock and its
  // clones.
  explicit CountedLock(int& count) : unlocks(count) {}
  void Lock() override { m_Locked = true; }
  void Unlock() override {
    ++unlocks;
    m_Locked = false;
  }
  // A clone counts into the same variable. If copying a command also cloned its lock, unlocking
  // the copy would show in the count.
  CZulLock* Clone() const override { return new CountedLock(unlocks); }

  int& unlocks;
};

TEST(ClassRegistry, ACopiedCommandHasAnExceptionOfItsOwnAndNoLock) {
  // Declared before the command, so it still exists when the command and its lock are destroyed.
  int unlocks = 0;
  auto* rep = new CZulCmdRep;
  CZulCmd command(rep);
  // The argument is a temporary that ends with this statement, yet the exception is read much
  // later, so the command has to keep one of its own.
  command.SetException(CZulSecurityException(Error::NoReadAccess));
  command.SetLock(new CountedLock(unlocks));
  {
    // The representation is cloned directly, so the result is a new command and not a second
    // handle on the same one.
    CZulCmd copy(static_cast<CZulCmdRep*>(rep->Clone()));
    ASSERT_NE(copy.GetException(), nullptr);
    EXPECT_NE(copy.GetException(), command.GetException());
    // The copy keeps the derived class of the exception, not just its error type, so a handler for
    // security exceptions would still match.
    EXPECT_NE(dynamic_cast<const CZulSecurityException*>(copy.GetException()), nullptr);
    EXPECT_EQ(copy.GetException()->GetType(), Error::NoReadAccess);
    // The copy has no lock, so this call has nothing to release and the count stays 0.
    copy.Unlock();
    EXPECT_EQ(unlocks, 0);
  }
  // The copy is gone by now. Had both shared one exception, destroying the copy could have taken
  // it away from the original.
  ASSERT_NE(command.GetException(), nullptr);
  EXPECT_EQ(command.GetException()->GetType(), Error::NoReadAccess);
  command.Unlock();
  // The lock stayed with the original and is released once, by the call above.
  EXPECT_EQ(unlocks, 1);
}

}  // namespace
}  // namespace zul::test
