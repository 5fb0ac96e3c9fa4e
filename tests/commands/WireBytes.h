#pragma once

#include <functional>
#include <string>
#include <vector>

#include <zul/commands/CZulCmd.h>
#include <zul/objects/CZulObject.h>
#include <zul/values/CZulDateTime.h>

#include "commands/CZulCmdRep.h"
#include "support/Test.h"

// The bytes of every command class on a socket, one row per class, each written out from the format that the class
// speaks. docs/formats.md describes the formats.
//
// A row holds the payloads only. Before them come the class's token and a fixed header, which the rows of
// "CZulCmdRep" and the tests beside them in WireBytesHeader.cpp hold whole, in every form that it takes:
//
//   request  the token, then kRequestHeader: hops 2, destination LID 1, no logging, recursing, neither a system user
//            nor a conflict-free zone
//   reply    the token, then kReplyHeader: hops 2, most hops 2, no failure
//
// The token is the CRC-32 of the class's name, which the tests of the class registry hold to literals, so the runner
// takes it from the registry. For each row, in a client of a real server that has the things below:
//
//   1. `setUp` makes what the row's own bytes name;
//   2. `made`, the command as its issuer builds it, must write `request` after its header;
//   3. a command built by its name through the class registry reads the request, with not a byte left over;
//      `requestHolds` checks what it read; it writes the same bytes again;
//   4. the same command reads the reply, as its caller does; `replyHolds` checks it; it writes the reply again.
//
// A `bare` row is a class that writes and reads nothing at all, not even its token or the header: it passes only
// where the command itself is handed over, and no peer may send it. Its command as made writes nothing either way, and
// one built by name reads nothing.
//
// Each of `setUp`, `made`, `requestHolds` and `replyHolds` may be left out. Reading and writing alone would pass
// fields that both sides take in the same wrong order, so a row checks each field of its payloads in one of them.
//
// A family of commands has its rows in a file of its own, WireBytes<Family>.cpp:
//
//   const WireRows kFileTransfer({
//       {.command = "CZulDeleteFileCmdRep",
//        .made = [] { return CZulCmd(new CZulDeleteFileCmdRep(CZulString("a"))); },
//        .request = "7947317F 01000000 6100 0000"},  // the name: "CZulStringRepBuffer", length 1, "a", a 0
//   });

namespace zul::test {

/// The header of every row's request and reply, after the token.
inline constexpr const char* kRequestHeader = "02000000 01000000 00 01 00 00";
inline constexpr const char* kReplyHeader = "02000000 02000000 00000000";

// What every row may name. The fixed numbers are chosen far from those that a new server hands out.

inline constexpr LID kLocal = 1;
/// The administrator of the local server, by reference.
inline constexpr const char* kAdministrator = "01000000 25000000 09000000";
/// An object of the local server, which the administrator stored at kStamp with the data kCardData.
inline constexpr DID kCardDID = 0xC0DE01;
/// The card by reference.
inline constexpr const char* kCard = "01000000 01DEC000 01000000 ";

/// 2027-01-02 03:04:05 GMT, and its bytes: "CZulDateTimeRep", the year, the month, the seconds since it began and
/// whether it is local.
const CZulDateTime& Stamp();
inline constexpr const char* kStamp = "B7E22C48 EB07 01 A57C0100 00 ";
/// The card's data, as its server has it.
inline constexpr const char* kCardData =
    "8FCFA4D5"                                       // "CZulObjectRep"
    " E8A40E79 01000000 25000000 00000000"           // the access list: "CZulACLRep", the owner, no entries
    " B7E22C48 EB07 01 A57C0100 00"                  // the conflict time, kStamp
    " 01000000 25000000 09000000"                    // the last modifier, by reference
    " 6858364B 01000000"                             // "CZulListRep_CZulAttribute", one category:
    " 1D32B10C 01000000 21010000 02000000"           // "CZulAttributeRep", the type _Unfiled by reference
    " 0984B3E2 00000000"                             // "CZulListRep_CZulKeyword", no values but the native ones
    " FFFFFFFFFF 00 FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"  // the place of each native value: the company is the first
    " 01000000"                                      // one native value
    " A0B4F274 01000000 06000000 03000000"           // "CZulStringKeywordRepBuffer", the type _Company by reference
    " FFFFFFFF"                                      // no sequence
    " 7947317F 04000000 4100 6300 6D00 6500 0000 ";  // "Acme"

/// The card in its full form: LID, DID, original DID and scope, then "CZulObjectOIDRep", its time and its data.
inline std::string CardInFull() {
  return std::string("01000000 01DEC000 01DEC000 01000000 CC7A06E9 ") + kStamp + kCardData;
}

/// The card, as this process knows it.
CZulObject Card();

/// One command class's bytes in both directions, in hexadecimal with blanks wherever they help.
struct WireRow {
  /// The registered name of the class.
  std::string command;
  void (*setUp)() = nullptr;
  std::function<CZulCmd()> made = {};
  std::string request = {};
  std::function<void(const CZulCmdRep& read)> requestHolds = {};
  std::string reply = {};
  std::function<void(const CZulCmdRep& read)> replyHolds = {};
  bool bare = false;
};

/// Adds its rows to the table, as the program starts.
struct WireRows {
  explicit WireRows(std::vector<WireRow> rows);
};

const std::vector<WireRow>& WireTable();

/// A default command of the class, as the class registry builds one for a stream to fill. A CZulCmd takes it.
CZulCmdRep* Built(const std::string& name);
/// Reads all of the bytes, given in hexadecimal, into the command; a byte left over fails the test.
void Read(CZulCmd& command, const std::string& hex, bool request);
/// What the command writes, in hexadecimal.
std::string Written(const CZulCmd& command, bool request);
/// The token of the class, then the header, then the payload, in hexadecimal: a request or a reply whole.
std::string Whole(const std::string& command, const char* header, const std::string& payload);
/// Stores the card, which the runner does before each row.
void StoreCard();

/// The command that a check is given, as its own class.
template <class Command>
const Command& As(const CZulCmdRep& read) {
  return dynamic_cast<const Command&>(read);
}

}  // namespace zul::test
