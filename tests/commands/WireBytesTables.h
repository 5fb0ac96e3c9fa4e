#pragma once

#include <string>

#include <zul/directory/CZulUser.h>
#include <zul/servers/CZulServer.h>
#include <zul/types/CZulType.h>
#include <zul/values/CZulDateTime.h>

#include "commands/WireBytes.h"

// What the rows of the users, types and servers name beside the card: one of each, made here, in the process of the
// row, with the data that their bytes give.

namespace zul::test {

/// 2027-01-02 03:04:06 GMT, a second after kStamp.
const CZulDateTime& Later();
inline constexpr const char* kLater = "B7E22C48 EB07 01 A67C0100 00 ";

/// The user Ann of the local server, by reference.
inline constexpr DID kAnnDID = 0xA11E01;
inline constexpr const char* kAnn = "01000000 011EA100 09000000 ";
/// Ann's data: she is in Everyone, may log in from elsewhere, and the administrator may act as her.
inline constexpr const char* kAnnData =
    "68521068"                                // "CZulUserRep"
    " 7947317F 03000000 4100 6E00 6E00 0000"  // "Ann"
    " 00100000"                               // the rights: none of them
    " 01000000 01DEC000 0F000000"             // the contact: the card
    " 04000000 01000000 AD000000"             // the groups: room for 4, one, Everyone
    " E8A40E79 01000000 25000000 00000000"    // the default list: "CZulACLRep", the administrator, no entries
    " 00000000"                               // no default remote server
    " 01"                                     // remote login allowed
    " FFFFFFFF"                               // no SID
    " 01000000 01000000 25000000 09000000 ";  // one proxy: the administrator
/// Ann in her full form, stored under `did`, at kStamp; a new user with 0.
std::string AnnInFull(DID did = kAnnDID);
/// Ann, as the shared identifier of this process knows her from then on; with 0 a new user of her own.
CZulUser MakeAnn(DID did = kAnnDID);

/// The string type Hobby of the local server.
inline constexpr DID kHobbyDID = 0xB0B001;
/// Hobby in its full form, stored under `did`, at kStamp; a new type with 0: "CZulStringTypeOIDRep", the time and
/// "CZulTypeRep", the name, the internal name, the access list, no parent, local and nothing else, no choices.
std::string HobbyInFull(DID did = kHobbyDID);
CZulType MakeHobby(DID did = kHobbyDID);

/// The type _Company, by its numbers, and a choice of it, "Acme" under the DID 0xC1.
inline constexpr DID kCompanyDID = 6;
inline constexpr const char* kCompany = "01000000 06000000 ";
inline constexpr const char* kAcme =
    "8EA07972 C1000000"                              // "CZulValueRep", the DID
    " A0B4F274 01000000 06000000 03000000 FFFFFFFF"  // "CZulStringKeywordRepBuffer", _Company, no sequence
    " 7947317F 04000000 4100 6300 6D00 6500 0000 ";  // "Acme"
CZulType Company();
CZulValue Acme();

/// The record of the TCP/IP server B, whose own LID is 7, on the local server.
inline constexpr DID kRecordOfB = 0xB00001;
/// B's record in its full form, at kStamp: "CZulTCPIPServerOIDRep", the time and "CZulTCPIPServerRep": the name, LID
/// 7, DIDs up to 0x1000 of which 0x800 are used, no reserve, blobs up to 1 MB, allotments up to 0x100, address "b",
/// port 8080.
std::string ServerBInFull();
/// B, as the shared identifier of this process knows it from then on.
CZulServer MakeServerB();

}  // namespace zul::test
