#pragma once

#include <string>

#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulUser.h>
#include <zul/objects/CZulFileBlob.h>
#include <zul/objects/CZulMemoryBlob.h>
#include <zul/servers/CZulServer.h>
#include <zul/values/CZulDateTime.h>

#include "commands/WireBytes.h"
#include "database/Records.h"

// What the rows of the commands that change objects, blobs and time blocks name.

namespace zul::test {

/// A contact of the local server, by reference, which the administrator stored at kStamp with no values: the
/// blockable that the rows change, made by `StoreContact` as their set-up.
inline constexpr DID kContactDID = 0xC0DE0F;
inline constexpr const char* kContact = "01000000 0FDEC000 0F000000 ";
void StoreContact();
CZulObject Contact();

/// The LID and DID of a row's key.
inline void ExpectKey(const StoredKey& key, LID lid, DID did) {
  EXPECT_EQ(key.lid, lid);
  EXPECT_EQ(key.did, did);
}

/// An hour and two hours after kStamp.
inline const CZulDateTime& HourLater() {
  static const CZulDateTime time(2027, 1, 2, 4, 4, 5, /*local=*/false);
  return time;
}
inline constexpr const char* kHourLater = "B7E22C48 EB07 01 B58A0100 00 ";
inline const CZulDateTime& TwoHoursLater() {
  static const CZulDateTime time(2027, 1, 2, 5, 4, 5, /*local=*/false);
  return time;
}
inline constexpr const char* kTwoHoursLater = "B7E22C48 EB07 01 C5980100 00 ";
/// The contact and the three times that its issuer knew of it, as a change names them: last modified kStamp, the
/// change at kHourLater, conflict time kTwoHoursLater; then what the change carries.
inline std::string ChangeOfContact(const std::string& then) {
  return std::string(kContact) + kStamp + kHourLater + kTwoHoursLater + then;
}
/// What a command read of the bytes of ChangeOfContact.
template <class Command>
void HoldsChangeOfContact(const Command& command) {
  EXPECT_EQ(command.GetLID(), kLocal);
  EXPECT_EQ(command.GetDID(), kContactDID);
  EXPECT_EQ(command.GetScope(), Scope::Contact);
  EXPECT_EQ(command.GetLastModified(), Stamp());
  EXPECT_EQ(command.GetTime(), HourLater());
  EXPECT_EQ(command.GetConflictTime(), TwoHoursLater());
}

/// CZulDateTime::NoDate, a null handle.
inline constexpr const char* kNoDate = "00000000 ";

/// The administrator's list that lets him read: "CZulACLRep", the owner, one entry: read, nothing denied, the
/// administrator's SID, whose top bit marks a user.
inline constexpr const char* kReadingList = "E8A40E79 01000000 25000000 01000000 01 00 25000080 ";
inline CZulACL ReadingList() { return {CZulUser(kLocal, 37), "01410000000025", /*intern=*/false}; }

/// A memory blob and a file blob that nobody holds, by reference and in their full form: the numbers, the class of
/// the identifier, no time and no data; a file blob then names no files of its own, by two empty strings.
inline constexpr DID kMemoryBlobDID = 0xB10B01;
inline constexpr DID kFileBlobDID = 0xF11E01;
inline constexpr const char* kMemoryBlob = "01000000 010BB100 12000000 ";
inline constexpr const char* kMemoryBlobInFull = "01000000 010BB100 010BB100 12000000 EE1EC720 00000000 00000000 ";
inline constexpr const char* kFileBlobInFull =
    "01000000 011EF100 011EF100 13000000 A9E09954 00000000 00000000"
    " 7947317F 00000000 0000 7947317F 00000000 0000 ";
inline CZulMemoryBlob MemoryBlob() {
  return CZulMemoryBlob(CZulOID::MakeOID(kLocal, kMemoryBlobDID, Scope::MemoryBlob));
}
inline CZulFileBlob FileBlob() { return CZulFileBlob(CZulOID::MakeOID(kLocal, kFileBlobDID, Scope::FileBlob)); }

/// The memory blob in its full form as its server has it: stored at kStamp, three bytes "abc" with their CRC,
/// changed last by the administrator, of the local server, under kReadingList, and its contents at hand.
inline std::string MemoryBlobDescribed() {
  return std::string("01000000 010BB100 010BB100 12000000 EE1EC720 ") + kStamp +
         "DDFBCB01"                       // "CZulMemoryBlobRep"
         " 03000000 8C39172C 25000000"    // the size, the CRC, the DID of the last modifier
         " 01 " +                         // of the local server
         kReadingList +                   // the list
         "00"                             // not temporary
         " 01 51B701FA 03000000 616263";  // the contents, at hand: "CZulMemoryBlockRep", the size, the bytes
}

}  // namespace zul::test
