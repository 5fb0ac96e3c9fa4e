/*
 * Builds a table of rows, one for a record of the command log or the queue, and checks that the
 * entry each row writes has the exact bytes spelled out beside it. A row pairs a deferred writer
 * with its expected fields as hex text; the head functions supply the leading fields and each row
 * adds its own. The test joins these fields behind the stream header, compares them with the entry
 * and its streamed form, then reads the entry back and compares field by field. It ends by asking
 * the library for its record kinds and fails for one that no row has shown. The rows depend on
 * shared state: the card whose two times are set while the object rows are built, and the
 * administrator in whose name the entries are made.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include <zul/calendar/CZulEventRepeatPattern.h>
#include <zul/calendar/CZulEventRepeatSpec.h>
#include <zul/calendar/CZulIntervalEventRepeatSpec.h>
#include <zul/calendar/CZulListEventRepeatSpec.h>
#include <zul/calendar/CZulSimpleEventRepeatSpec.h>
#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulGroup.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulClassInfo.h>
#include <zul/foundation/CZulMemoryBlock.h>
#include <zul/objects/CZulBlob.h>
#include <zul/objects/CZulBlockable.h>
#include <zul/objects/CZulObject.h>
#include <zul/servers/CZulServer.h>
#include <zul/types/CZulAttribute.h>
#include <zul/types/CZulAttributeList.h>
#include <zul/types/CZulKeywordList.h>
#include <zul/types/CZulType.h>
#include <zul/types/CZulValue.h>
#include <zul/types/Keywords.h>
#include <zul/types/Predefined.h>

#include "calendar/RepeatLogEntries.h"
#include "commands/blob/BlobRecordCommands.h"
#include "commands/blockable/TimeBlockCommands.h"
#include "commands/entity/EntityCommands.h"
#include "commands/entity/GroupCommands.h"
#include "commands/entity/UserCommands.h"
#include "commands/login/UserLoginCommands.h"
#include "commands/object/DeleteCommands.h"
#include "commands/object/InsertCommands.h"
#include "commands/object/KeywordCommands.h"
#include "commands/object/ListCommands.h"
#include "commands/object/SecurityCommands.h"
#include "commands/repeat/RepeatCommands.h"
#include "commands/repeat/RepeatSetterCommands.h"
#include "commands/type/TypeCommands.h"
#include "commands/value/TypeValueCommands.h"
#include "directory/EntityLogEntries.h"
#include "objects/BlobLogEntries.h"
#include "objects/BlockableLogEntries.h"
#include "objects/CZulObjectRep.h"
#include "objects/ObjectLogEntries.h"
#include "servers/CZulConflictTableLogEntry.h"
#include "support/Bytes.h"
#include "support/ServerTest.h"
#include "support/Sessions.h"
#include "support/Streams.h"
#include "types/KeywordKinds.h"
#include "types/TypeLogEntries.h"

// Every record of the command log and of the queue, as its writer makes it: the bytes of each field, written out, and
// the fields that its kind reads back.

namespace zul::test {
namespace {

using Fields = std::vector<std::string>;

// Takes the first list by value, so that a shared list such as a head or a constant set of fields
// can be extended without being changed. Order matters: the result is compared with the entry
// position by position.
Fields operator+(Fields first, const Fields& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

/// The first seconds of March 2026, in GMT.
CZulDateTime March(int second) { return CZulDateTime(2026, 3, 1, 0, 0, second, /*local=*/false); }

/// "CZulDateTimeRep", the year 2026, the month, the seconds since it began, and GMT.
std::string MarchBytes(int second) { return "B7E22C48 EA07 03 0" + std::to_string(second) + "000000 00"; }

// The things that the records name: those of this server, LID 1, and the server 2 that a logged change is for.

constexpr LID kHere = 1;
// The destination of the logged rows for objects, blobs, blockables and repeats. Logged rows for
// types and entities go to kHere instead, as TypeHead and EntityHead write it.
constexpr LID kThere = 2;
// The expected bytes hold these numbers as four bytes, lowest first: 1001 is 0x03E9 and appears as
// E9030000. A changed number must be changed in the hex text below too, since nothing derives one
// from the other.
constexpr DID kCard = 1001;
constexpr DID kNote = 1002;
constexpr DID kPerson = 1003;
constexpr DID kMeeting = 1004;
constexpr DID kPicture = 2001;
constexpr DID kDocument = 2002;
// 3001 is 0x0BB9, so RepeatHead and kWholeSeries spell it B90B0000.
constexpr DID kSeries = 3001;
constexpr DID kAnn = 4001;
constexpr DID kTeam = 4002;
constexpr DID kPlanType = 5001;
constexpr DID kParentType = 5002;
constexpr DID kChoice = 5003;
// 37 is 0x25, the 25000000 found in the heads, in kOwnedList and wherever a row names the owner or
// the modifier.
constexpr DID kAdministrator = 37;

// kToHere and kQueued hold the same text but fill different fields: the first is a destination
// LID, the second the form of a record, where 0 is logged and 1 is queued.
const std::string kToHere = "01000000";
const std::string kToThere = "02000000";
const std::string kLogged = "00000000";
const std::string kQueued = "01000000";

/// What every entry begins with: the destination, then the administrator as the effective and the real user on the
/// thing's server, inside a system user's scope and outside any conflict-free zone.
Fields Head(const std::string& destination) {
  // Nine fields in all. The two depths at the end take two bytes each, unlike the four-byte
  // numbers before them, so "0100" is a depth of 1.
  return {destination, "01000000", "25000000", "09000000",  // the effective user: LID, DID, scope
          "01000000",  "25000000", "09000000",              // the real user
          "0100",                                           // the depth of the system user's scope
          "0000"};                                          // the depth of the conflict-free zone
}

// Values, each as one field.

const std::string kNoACL = "00000000";
/// "CZulACLRep", the owner's LID and DID, no entries.
const std::string kOwnedList = "E8A40E79 01000000 25000000 00000000";
/// "CZulStringRepBuffer", 4 units, "Plan" in UTF-16 and the terminating 0.
const std::string kPlan = "7947317F 04000000 5000 6C00 6100 6E00 0000";
// The count leaves out the terminating 0: "a.txt" has 5 units, but six two-byte units follow the
// count.
const std::string kFileName = "7947317F 05000000 6100 2E00 7400 7800 7400 0000";  // "a.txt"
const std::string kTransferFile = "7947317F 02000000 7800 3100 0000";             // "x1"
/// "CZulIntKeywordRep", the type "_Priority" (LID 1, DID 24, scope 6), no sequence yet, -3.
const std::string kPriority = "5EC77495 01000000 18000000 06000000 FFFFFFFF FDFFFFFF";
/// "CZulListRep_CZulKeyword", one keyword.
const std::string kPriorities = "0984B3E2 01000000" + kPriority;
// An empty list still has its token and a count of 0, eight bytes together. That differs from
// kNoACL, where the absent list is four zero bytes with no token.
const std::string kNoKeywords = "0984B3E2 00000000";
/// "CZulAttributeRep", the type "_Quick_Contact" (LID 1, DID 213, scope 2).
const std::string kQuickContact = "1D32B10C 01000000 D5000000 02000000";
/// "CZulListRep_CZulAttribute", one attribute.
const std::string kQuickContacts = "6858364B 01000000" + kQuickContact;
// The same pattern for attributes: the token stays and the count is 0.
const std::string kNoAttributes = "6858364B 00000000";
/// "CZulValueRep", DID 5003, the keyword.
const std::string kPriorityChoice = "8EA07972 8B130000" + kPriority;
/// "CZulTimeBlockKeywordRep", the type "_Time_Block" (LID 1, DID 189, scope 34), sequence 0, the meeting 1004 (scope
/// 16), and "CZulDateTimeRangeRep" with its start and end.
const std::string kMeetingBlocks = "0984B3E2 01000000 C2277F5E 01000000 BD000000 22000000 00000000 01000000 EC030000 " +
                                   ("10000000 7E3B8218" + MarchBytes(6) + MarchBytes(7));
/// "CZulListRep_CZulEventRepeatPattern", one pattern: "CZulEventRepeatPatternRep", scope 1 (weekdays), and
/// "CZulListRep_int" with Monday and Friday.
const std::string kMondaysAndFridays = "E4BB6D23 01000000 AF23C784 01000000 7349FF8D 02000000 02000000 06000000";
/// "CZulListRep_int", the days 3 and 5.
const std::string kDaysThreeAndFive = "7349FF8D 02000000 03000000 05000000";

/// The full form of a thing whose data this process has not read: LID, DID, original DID and scope, the class of its
/// identifier's representation, no time and no data.
std::string Whole(const std::string& numbers, const std::string& identifierClass) {
  // The pieces are joined without a space between them, as in other constants here, so the
  // grouping of the digits is for the reader alone. What counts is that the string is one field.
  return numbers + identifierClass + "00000000 00000000";
}

// 1002 is 0x03EA and stands twice, because the note's original DID is its own DID. The same holds
// for the five things below.
const std::string kWholeNote = Whole("01000000 EA030000 EA030000 01000000", "CC7A06E9");     // "CZulObjectOIDRep"
// The scope is in hex: 12000000 is 18, the same scope that kPictureBlob carries in the head of the
// blob's records.
const std::string kWholePicture = Whole("01000000 D1070000 D1070000 12000000", "EE1EC720");  // "CZulMemoryBlobOIDRep"
const std::string kWholeSeries = Whole("01000000 B90B0000 B90B0000 19000000", "13C749FD");   // "CZulEventRepeatOIDRep"
const std::string kWholeType = Whole("01000000 89130000 89130000 03000000", "57C8AAAE");     // "CZulStringTypeOIDRep"
const std::string kWholeAnn = Whole("01000000 A10F0000 A10F0000 09000000", "36F23A2F");      // "CZulUserOIDRep"
const std::string kWholeTeam = Whole("01000000 A20F0000 A20F0000 0A000000", "A58A6A13");     // "CZulGroupOIDRep"

/// A kind of entry: its class, and the class's token, which an entry of the kind begins with on a stream.
struct Kind {
  // Used for the trace of a failing row only; it takes no part in the comparison.
  const char* name;
  // Not part of the entry's own bytes: the test expects it in front of the size when the entry is
  // streamed.
  const char* token;
};

// Operation numbers have a meaning only within a kind. Operation 0 of kEntities sets a name and
// operation 0 of kUsers a default list, so a row with the wrong kind may have a plausible head and
// still fail on the token.
const Kind kTypes{"CZulTypeLogEntryRep", "1AC1EF6C"};
const Kind kObjects{"CZulObjectLogEntryRep", "4E94638B"};
const Kind kBlobs{"CZulBlobLogEntryRep", "054E7E12"};
const Kind kEntities{"CZulEntityLogEntryRep", "D48A1A27"};
const Kind kGroups{"CZulGroupLogEntryRep", "8CB6CAE8"};
const Kind kUsers{"CZulUserLogEntryRep", "6C812091"};
const Kind kConflicts{"CZulConflictTableLogEntryRep", "410BF2CF"};
const Kind kBlockables{"CZulBlockableLogEntryRep", "E1D61CE5"};
const Kind kRepeats{"CZulEventRepeatLogEntryRep", "A99C94B0"};
const Kind kIntervalRepeats{"CZulIntervalEventRepeatLogEntryRep", "3C5F10BE"};
// The three special repeat kinds share RepeatHead with kRepeats. An 8 is the end date under
// kIntervalRepeats and the occurrences under kListRepeats, and the head alone does not tell them
// apart.
const Kind kSimpleRepeats{"CZulSimpleEventRepeatLogEntryRep", "A7D31B50"};
const Kind kListRepeats{"CZulListEventRepeatLogEntryRep", "B2763570"};

/// One record: its kind, as its writer makes it, and each of its fields.
struct Row {
  // Held by value, so a row does not depend on the local reference through which its function
  // names the kind.
  Kind kind;
  // Runs later, in the test's loop, when the function that built the row has returned. The lambdas
  // therefore capture with [=]; capturing a local such as an access list by reference would leave
  // it dangling.
  std::function<CZulLogEntry()> write;
  // Serves twice: joined together it is the expected bytes, and string by string it is what
  // ReadFields must return. Two fields merged into one string would still match the bytes but
  // would fail the count of fields.
  Fields fields;
};

// The heads of each kind after the common one.

/// After the common head: the users on the local server, the operation, the form (1 byte), the mode, the object.
Fields ObjectHead(const std::string& destination, const std::string& op, const std::string& form,
                  const std::string& mode, const std::string& object) {
  // Callers pass the four-byte constants kLogged and kQueued, but an object's record holds its
  // form in a single byte, so the text is shortened here. The blob, blockable and repeat heads use
  // the four bytes as they are.
  const std::string formByte = form == kQueued ? "01" : "00";
  // The object's text is two groups of eight digits with a space between. substr(0, 8) takes the
  // DID and substr(9) skips the space and takes the scope: "E9030000 01000000" gives E9030000 and
  // 01000000. The argument must keep that layout. With the nine common fields this head has 21.
  return Head(destination) + Fields{"01000000", "25000000", "09000000", "01000000", "25000000", "09000000"} +
         Fields{op, formByte, mode} + Fields{"01000000", object.substr(0, 8), object.substr(9)};
}

// Eight digits, one space, eight digits: the layout that ObjectHead cuts apart.
const std::string kCardObject = "E9030000 01000000";  // DID 1001, scope 1
const std::string kNoteObject = "EA030000 01000000";
// The same DID with a scope of 0, for the two conflict table operations, whose writers are given
// no scope.
const std::string kCardInConflictTable = "E9030000 00000000";

/// The operation, the form, the blob's LID, DID and scope.
Fields BlobHead(const std::string& destination, const std::string& op, const std::string& form,
                const std::string& blob) {
  // Cuts the blob's text at the same place as ObjectHead does. For the two deletions of a whole
  // server the text is "00000000 00000000", so DID and scope are both 0 and the LID before them
  // carries the meaning.
  return Head(destination) + Fields{op, form, "01000000", blob.substr(0, 8), blob.substr(9)};
}

// The scope separates a memory blob from a file blob. That matters for operation 5, where the two
// have different fields after an equal operation number.
const std::string kPictureBlob = "D1070000 12000000";   // DID 2001, scope 18
const std::string kDocumentBlob = "D2070000 13000000";  // DID 2002, scope 19

/// The operation, the form, the sequence mode, the blockable's LID, original DID and scope (15).
Fields BlockableHead(const std::string& destination, const std::string& op, const std::string& form,
                     const std::string& sequenceMode) {
  // Fixed to the person 1003, which is 0x03EB, because each blockable row is about that one. The
  // sequence mode is 1 in the rows that block time and 0 in the others.
  return Head(destination) + Fields{op, form, sequenceMode, "01000000", "EB030000", "0F000000"};
}

/// The operation, the form, 0, the specification's LID and DID.
Fields RepeatHead(const std::string& destination, const std::string& op, const std::string& form) {
  // There is no scope here, unlike in the heads of objects and blobs. The special repeat kinds use
  // this same head with their own operation numbers.
  return Head(destination) + Fields{op, form, "00000000", "01000000", "B90B0000"};
}

/// The operation, the form, the local flag, the type's LID and DID.
Fields TypeHead(const std::string& op, const std::string& flag) {
  // The destination and the form are fixed, since the rows of types are all logged ones for this
  // server. The flag is 1 in a single row, the one that sets it.
  return Head(kToHere) + Fields{op, "00000000", flag, "01000000", "89130000"};
}

/// The entity by reference, and the operation.
Fields EntityHead(const std::string& entity, const std::string& op) {
  // The entity comes before the operation, the reverse of the other heads, and there is no field
  // for the form.
  return Head(kToHere) + Fields{"01000000", entity.substr(0, 8), entity.substr(9), op};
}

// The layout that EntityHead cuts apart: the DID, one space, the scope.
const std::string kAnnEntity = "A10F0000 09000000";   // DID 4001, scope 9
const std::string kTeamEntity = "A20F0000 0A000000";  // DID 4002, scope 10

// The operation alone: a conflict record names its object or server in its own fields, not in the
// head.
Fields ConflictHead(const std::string& op) { return Head(kToHere) + Fields{op}; }

/// The card 1001, as this process holds it once it has read it: changed last at March(1), in conflict from March(3).
CZulObject Card() {
  // Besides returning the object, this sets state that other rows rely on. Many queued commands
  // are given only the LID, DID and scope of the card, yet their rows expect its times March(1)
  // and March(3). Without this set-up those fields could not match.
  const CZulObject card(CZulOID::MakeOID(kHere, kCard, Scope::Object));
  // Gives the card its data by hand instead of having it read, and sets the conflict time on that
  // same data. March(3) is the second value of ObjectTimes.
  CZulObjectOIDRepWriteAccessor(card, /*fetch=*/false).SetDataRep(new CZulObjectRep)->m_ConflictTime = March(3);
  // The first value of ObjectTimes. It differs from the conflict time and from March(2), the time
  // of the changes, so that a record with two times exchanged does not match.
  card.SetLastModified(March(1));
  CZulServer::LocalServer.SetVerifiedOID(kCard, true);
  return card;
}

// Makes a thing from its identifier alone, with no data given to it. That is why a streamed copy
// of such a thing is expected in the short form of Whole, with no time and no data.
template <class Thing>
Thing Named(DID did, Scope scope) {
  return Thing(CZulOID::MakeOID(kHere, did, scope));
}

// With the administrator as the owner, as its callers pass it, this is the list that kOwnedList
// spells out: an owner and a count of 0 entries.
CZulACL OwnedList(const CZulUser& owner) {
  CZulACL acl;
  acl.SetOwner(owner);
  return acl;
}

// The two times that Card() sets, in the order in which the records hold them. MarchBytes puts a 0
// before the decimal digit of the second, so it is right for seconds 0 to 9 only: 3 gives
// 03000000, while 10 would give nine digits.
Fields ObjectTimes() { return {MarchBytes(1), MarchBytes(3)}; }

// Builds the card first and then the rows, logged ones before queued ones. The queued rows run
// through operations 0 to 15; the logged rows leave out 2, 11, 12 and 13, for which only queued
// records are written here.
std::vector<Row> ObjectRows() {
  const CZulObject card = Card();
  const CZulObject note = Named<CZulObject>(kNote, Scope::Object);
  const CZulUser administrator(kHere, kAdministrator);
  const CZulACL acl = OwnedList(administrator);
  // Negative, so that the bytes show the sign: -3 is written FDFFFFFF. No sequence is set on this
  // keyword, which is why FFFFFFFF stands before the value in kPriority.
  const CZulIntKeyword priority(Predefined::Priority, -3, CZulServer::LocalServer);
  const CZulAttribute quickContact(Predefined::Quick_Contact, CZulServer::LocalServer);
  CZulKeywordList priorities;
  priorities.push_back(priority);
  CZulAttributeList quickContacts;
  quickContacts.push_back(quickContact);
  const Kind& kind = kObjects;
  // The mode is left to the row, since it differs: 1 for the protection changes and the deletion,
  // 2 for changes made with LocalFlag::Conflict.
  const auto logged = [](const char* op, const char* mode) {
    return ObjectHead(kToThere, op, kLogged, mode, kCardObject);
  };
  // In these rows the mode is 1 where the command is given LocalFlag::Normal and 0 where the
  // command takes no such flag.
  const auto queued = [](const char* op, const char* mode) {
    return ObjectHead(kToHere, op, kQueued, mode, kCardObject);
  };
  // The logged records of lists are made whole here, with the card's times: their command heads them as a normal
  // change, and these carry the flag of a conflict copy.
  const auto loggedHead = [](int32_t mode) {
    // The zul:: is needed: inside this namespace a plain ObjectHead means the test's function of
    // that name, not the library's type. The same applies to BlobHead, TypeHead and ConflictHead
    // further down.
    return zul::ObjectHead::For(kThere, kHere, kHere, kCard, Scope::Object, mode);
  };
  // The logged records of values have the time of the change after the object's times; those of protection have it
  // between them.
  return {
      {kind, [=] { return CZulObjectSetACLCmd(card, acl, March(2))->Logged(kThere); },
       logged("00000000", "01000000") + Fields{kOwnedList, MarchBytes(1), MarchBytes(2), MarchBytes(3)}},
      {kind, [=] { return CZulObjectSetOwnerCmd(card, administrator, March(2))->Logged(kThere); },
       logged("01000000", "01000000") + Fields{"01000000", "25000000", MarchBytes(1), MarchBytes(2), MarchBytes(3)}},
      {kind,
       [=] {
         // The inner braces hold the list with the object's two times, and the time of the change
         // follows outside them. The fields come out in that order: the list, March(1), March(3),
         // March(2).
         return CZulObjectLogEntryRep::Logged(loggedHead(2), LoggedObjectListChange<CZulObjectSetAttributesCmdRep>{
                                                                 {quickContacts, March(1), March(3)}, March(2)});
       },
       logged("03000000", "02000000") + Fields{kQuickContacts} + ObjectTimes() + Fields{MarchBytes(2)}},
      {kind,
       [=] { return CZulObjectAddAttributeCmd(card, quickContact, LocalFlag::Conflict, March(2))->Logged(kThere); },
       logged("04000000", "02000000") + Fields{kQuickContact} + ObjectTimes() + Fields{MarchBytes(2)}},
      {kind,
       [=] { return CZulObjectRemoveAttributeCmd(card, quickContact, LocalFlag::Conflict, March(2))->Logged(kThere); },
       logged("05000000", "02000000") + Fields{kQuickContact} + ObjectTimes() + Fields{MarchBytes(2)}},
      {kind,
       [=] {
         // The 2 passed to loggedHead is the 02000000 expected as the mode, the value that the
         // rows made with LocalFlag::Conflict also have.
         return CZulObjectLogEntryRep::Logged(loggedHead(2), LoggedObjectListChange<CZulObjectSetKeywordsCmdRep>{
                                                                 {priorities, March(1), March(3)}, March(2)});
       },
       logged("06000000", "02000000") + Fields{kPriorities} + ObjectTimes() + Fields{MarchBytes(2)}},
      {kind, [=] { return CZulObjectAddKeywordCmd(card, priority, LocalFlag::Conflict, March(2))->Logged(kThere); },
       logged("07000000", "02000000") + Fields{kPriority} + ObjectTimes() + Fields{MarchBytes(2)}},
      {kind, [=] { return CZulObjectRemoveKeywordCmd(card, priority, LocalFlag::Conflict, March(2))->Logged(kThere); },
       logged("08000000", "02000000") + Fields{kPriority} + ObjectTimes() + Fields{MarchBytes(2)}},
      {kind, [=] { return CZulObjectRemoveKeywordsCmd(card, priority, LocalFlag::Conflict, March(2))->Logged(kThere); },
       logged("09000000", "02000000") + Fields{kPriority} + ObjectTimes() + Fields{MarchBytes(2)}},
      {kind, [=] { return CZulObjectReplaceKeywordCmd(card, priority, LocalFlag::Conflict, March(2))->Logged(kThere); },
       logged("0A000000", "02000000") + Fields{kPriority} + ObjectTimes() + Fields{MarchBytes(2)}},
      {kind, [=] { return CZulObjectDeleteCmdRep::Logged(kThere, kHere, kCard, Scope::Object); },
       logged("0E000000", "01000000")},
      // The mode of an insert is the insert's value.
      {kind, [=] { return CZulObjectInsertCmdRep::Logged(kThere, note, Locality::Local); },
       ObjectHead(kToThere, "0F000000", kLogged, "01000000", kNoteObject) + Fields{kWholeNote}},

      {kind, [=] { return CZulObjectSetACLCmd(kHere, kCard, Scope::Object, acl, March(2))->Queued(kHere); },
       queued("00000000", "00000000") + Fields{kOwnedList, MarchBytes(1), MarchBytes(2), MarchBytes(3)}},
      {kind, [=] { return CZulObjectSetOwnerCmd(card, administrator, March(2))->Queued(kHere); },
       queued("01000000", "00000000") + Fields{"01000000", "25000000", MarchBytes(1), MarchBytes(2), MarchBytes(3)}},
      // The user by reference, the last change as it was known, the new last change and the new conflict time.
      {kind,
       [=] {
         // Only March(4) and March(5) are passed, but three times are expected. The first,
         // March(1), is the card's own last change, which the record takes from the state that
         // Card() has set.
         return CZulObjectSetTimestampCmdRep::Queued(kHere, kHere, kCard, Scope::Object, administrator, March(4),
                                                     March(5));
       },
       queued("02000000", "00000000") +
           Fields{"01000000", "25000000", "09000000", MarchBytes(1), MarchBytes(4), MarchBytes(5)}},
      {kind,
       [=] {
         // From here on, the queued changes of lists and single values are given no time of their
         // own. Their fields end with the object's two times, where the logged form adds March(2)
         // as a third.
         return CZulObjectSetAttributesCmd(kHere, kCard, Scope::Object, quickContacts, LocalFlag::Normal)
             ->Queued(kHere);
       },
       queued("03000000", "01000000") + Fields{kQuickContacts} + ObjectTimes()},
      {kind,
       [=] {
         return CZulObjectAddAttributeCmd(kHere, kCard, Scope::Object, quickContact, LocalFlag::Normal)->Queued(kHere);
       },
       queued("04000000", "01000000") + Fields{kQuickContact} + ObjectTimes()},
      {kind,
       [=] {
         return CZulObjectRemoveAttributeCmd(kHere, kCard, Scope::Object, quickContact, LocalFlag::Normal)
             ->Queued(kHere);
       },
       queued("05000000", "01000000") + Fields{kQuickContact} + ObjectTimes()},
      {kind,
       [=] {
         // The whole list is one field, kPriorities, with its token and count. The four keyword
         // rows after it hold the bare keyword, kPriority, instead.
         return CZulObjectSetKeywordsCmd(kHere, kCard, Scope::Object, priorities, LocalFlag::Normal)->Queued(kHere);
       },
       queued("06000000", "01000000") + Fields{kPriorities} + ObjectTimes()},
      {kind,
       [=] { return CZulObjectAddKeywordCmd(kHere, kCard, Scope::Object, priority, LocalFlag::Normal)->Queued(kHere); },
       queued("07000000", "01000000") + Fields{kPriority} + ObjectTimes()},
      {kind,
       [=] {
         return CZulObjectRemoveKeywordCmd(kHere, kCard, Scope::Object, priority, LocalFlag::Normal)->Queued(kHere);
       },
       queued("08000000", "01000000") + Fields{kPriority} + ObjectTimes()},
      {kind,
       [=] {
         // Has the same arguments and the same fields as the row before it. Only the operation, 9
         // instead of 8, tells the two apart, so a mix-up of the two commands shows in the head
         // alone.
         return CZulObjectRemoveKeywordsCmd(kHere, kCard, Scope::Object, priority, LocalFlag::Normal)->Queued(kHere);
       },
       queued("09000000", "01000000") + Fields{kPriority} + ObjectTimes()},
      {kind,
       [=] {
         return CZulObjectReplaceKeywordCmd(kHere, kCard, Scope::Object, priority, LocalFlag::Normal)->Queued(kHere);
       },
       queued("0A000000", "01000000") + Fields{kPriority} + ObjectTimes()},
      {kind, [=] { return CZulObjectDeleteLocalCmdRep::Queued(kHere, kHere, kCard, Scope::Object); },
       queued("0B000000", "00000000")},
      // The records of the conflict table name the object without its scope.
      {kind, [=] { return CZulObjectSetConflictCmdRep::Queued(kHere, kHere, kCard, 2, 0); },
       ObjectHead(kToHere, "0C000000", kQueued, "00000000", kCardInConflictTable) + Fields{"02000000", "00000000"}},
      {kind, [=] { return CZulObjectRemoveConflictCmdRep::Queued(kHere, kHere, kCard); },
       ObjectHead(kToHere, "0D000000", kQueued, "00000000", kCardInConflictTable)},
      {kind, [=] { return CZulObjectDeleteCmdRep::Queued(kHere, kHere, kCard, Scope::Object); },
       queued("0E000000", "00000000")},
      // A streamed copy, the time stamp, the conflict time, the modifier's DID, two keyword and two attribute lists.
      {kind,
       [=] {
         // The fields do not follow the order of the arguments: the copy, the times and the
         // modifier come first and the four lists last. The locality goes into the head as mode 1.
         // NoDate is written as four zero bytes without the token of a date, and the two empty
         // lists keep their tokens.
         return CZulObjectInsertCmdRep::Queued(kHere, note, priorities, CZulKeywordList(), quickContacts,
                                               CZulAttributeList(), Locality::Local, March(2), CZulDateTime::NoDate,
                                               kAdministrator);
       },
       ObjectHead(kToHere, "0F000000", kQueued, "01000000", kNoteObject) + Fields{kWholeNote, MarchBytes(2), "00000000",
                                                                                  "25000000", kPriorities, kNoKeywords,
                                                                                  kQuickContacts, kNoAttributes}},
  };
}

// Defines each group of fields beside the text it is expected to give, and then uses both in the
// logged and in the queued rows. A change to a value here must be made in the pair, or both forms
// fail.
std::vector<Row> BlobRows() {
  const auto picture = Named<CZulBlob>(kPicture, Scope::MemoryBlob);
  const auto document = Named<CZulBlob>(kDocument, Scope::FileBlob);
  const CZulACL acl = OwnedList(CZulUser(kHere, kAdministrator));
  // The modifier stands before the list here, while BlobSaveFields has the list before the
  // modifier. Each expected text follows the order of its own structure.
  const BlobInsertFields insert{1, March(2), kAdministrator, acl, true};
  // Locality, time stamp, modifier, list and whether rights are checked.
  const Fields insertFields{"01", MarchBytes(2), "25000000", kOwnedList, "01"};
  // Uses NoACL where the insert has a real list, so the absent form, four zero bytes, is covered
  // as well.
  const BlobSaveFields save{1, March(2), CZulACL::NoACL, kAdministrator, true};
  // Locality, time stamp, list, modifier and whether rights are checked.
  const Fields saveFields{"01", MarchBytes(2), kNoACL, "25000000", "01"};
  // The length 2 leaves out the literal's terminating 0, so exactly the bytes 61 and 62 are the
  // contents.
  const CZulMemoryBlock contents("ab", 2);
  const std::string contentsField = "51B701FA 02000000 6162";  // "CZulMemoryBlockRep", 2 bytes, "ab"
  // The two file operations have the same fields and differ in the type of the record alone, so
  // one template makes both. It captures by reference, which is fine because it is called only in
  // the next statements, while the locals still exist.
  const auto fileSave = [&]<BlobOp kOperation>() {
    // The file type is a number written lowest byte first: 0x54455854, "TEXT", becomes 54584554.
    // The creator's four bytes are equal, so that field cannot show the byte order; the type can.
    return FileBlobSaveRecord<kOperation>{save,     0x20,     0x54455854,          0x3F3F3F3F,      March(4),
                                          March(5), March(6), CZulString("a.txt"), CZulString("x1")};
  };
  // The operation is a template argument that no parameter could deduce, so the call operator has
  // to be named in full.
  const auto dataSave = fileSave.template operator()<BlobOp::FileDataSave>();
  const auto forkSave = fileSave.template operator()<BlobOp::ResourceForkSave>();
  // Attributes, file type "TEXT", creator "????", the three file times, the file name, the file that holds the bytes.
  const Fields fileFields = saveFields + Fields{"20000000",    "54584554",    "3F3F3F3F", MarchBytes(4),
                                                MarchBytes(5), MarchBytes(6), kFileName,  kTransferFile};
  // The checksum 0x11 and the size 2 are distinct and not 0, so that they cannot be taken for the
  // two zero fields of the fork that follow them.
  const BlobDescription description{1,  March(2), kAdministrator, CZulString("a.txt"), 0x11,     2,        0,
                                    0,  0x20,     0x54455854,     0x3F3F3F3F,          March(4), March(5), March(6),
                                    acl};
  // Locality, time stamp, modifier, file name, checksum, size, fork checksum, fork size, attributes, type, creator,
  // the three file times, the list.
  const Fields descriptionFields{"01",       MarchBytes(2), "25000000",    kFileName,     "11000000",
                                 "02000000", "00000000",    "00000000",    "20000000",    "54584554",
                                 "3F3F3F3F", MarchBytes(4), MarchBytes(5), MarchBytes(6), kOwnedList};
  using Entry = CZulBlobLogEntryRep;
  // Takes the blob itself, while the queued counterpart below builds the head from a DID and a
  // scope. Both must give the same blob fields in BlobHead.
  const auto there = [](const CZulBlob& blob) { return zul::BlobHead::For(kThere, blob); };
  const auto here = [](DID did, Scope scope) { return zul::BlobHead::For(kHere, kHere, did, scope); };
  const Kind& kind = kBlobs;
  return {
      {kind,
       [=] {
         // The streamed copy of the blob comes first and the fields of the insert after it, in the
         // order of the structure's braces.
         return Entry::Logged(there(picture), LoggedBlobInsert{picture, insert});
       },
       BlobHead(kToThere, "00000000", kLogged, kPictureBlob) + Fields{kWholePicture} + insertFields},
      {kind, [=] { return Entry::Logged(there(picture), LoggedBlobDelete{true}); },
       BlobHead(kToThere, "01000000", kLogged, kPictureBlob) + Fields{"01"}},
      // Every blob of the server that the LID names.
      {kind, [=] { return Entry::Logged(zul::BlobHead::OfServer(kThere, kHere), LoggedBlobDeleteAll{}); },
       BlobHead(kToThere, "02000000", kLogged, "00000000 00000000")},
      {kind,
       [=] {
         // The outer braces are for the record and the inner ones for the list, the time and the
         // modifier that it holds.
         return Entry::Logged(there(picture),
                              LoggedBlobProtection<CZulBlobSetACLCmdRep>{{acl, March(2), kAdministrator}});
       },
       BlobHead(kToThere, "03000000", kLogged, kPictureBlob) + Fields{kOwnedList, MarchBytes(2), "25000000"}},
      {kind,
       [=] {
         // A new owner is recorded as the whole list with its time and modifier, exactly as a new
         // list is. Only the operation differs. The matching object record holds just the owner's
         // LID and DID.
         return Entry::Logged(there(picture),
                              LoggedBlobProtection<CZulBlobSetOwnerCmdRep>{{acl, March(2), kAdministrator}});
       },
       BlobHead(kToThere, "04000000", kLogged, kPictureBlob) + Fields{kOwnedList, MarchBytes(2), "25000000"}},
      {kind,
       [=] {
         return Entry::Logged(there(picture), LoggedMemoryBlobDataSave{{save, contents}});
       },
       BlobHead(kToThere, "05000000", kLogged, kPictureBlob) + saveFields + Fields{contentsField}},
      // The same operation for a file blob, which its scope tells apart.
      {kind, [=] { return Entry::Logged(there(document), LoggedFileBlobDataSave{dataSave}); },
       BlobHead(kToThere, "05000000", kLogged, kDocumentBlob) + fileFields},
      {kind, [=] { return Entry::Logged(there(document), LoggedFileBlobResourceForkSave{forkSave}); },
       BlobHead(kToThere, "06000000", kLogged, kDocumentBlob) + fileFields},
      {kind, [=] { return Entry::Logged(there(document), LoggedBlobUpdate{description}); },
       BlobHead(kToThere, "07000000", kLogged, kDocumentBlob) + descriptionFields},

      {kind,
       [=] {
         // The queued blob rows repeat the logged ones in the same order with equal fields after
         // the head. What changes is the destination, server 1 instead of 2, and the form.
         return Entry::Queued(here(kPicture, Scope::MemoryBlob), QueuedBlobInsert{picture, insert});
       },
       BlobHead(kToHere, "00000000", kQueued, kPictureBlob) + Fields{kWholePicture} + insertFields},
      {kind, [=] { return Entry::Queued(here(kPicture, Scope::MemoryBlob), QueuedBlobDelete{true}); },
       BlobHead(kToHere, "01000000", kQueued, kPictureBlob) + Fields{"01"}},
      {kind, [=] { return Entry::Queued(zul::BlobHead::OfServer(kHere, kHere), QueuedBlobDeleteAll{}); },
       BlobHead(kToHere, "02000000", kQueued, "00000000 00000000")},
      {kind,
       [=] {
         return Entry::Queued(here(kPicture, Scope::MemoryBlob),
                              QueuedBlobProtection<CZulBlobSetACLCmdRep>{{acl, March(2), kAdministrator}});
       },
       BlobHead(kToHere, "03000000", kQueued, kPictureBlob) + Fields{kOwnedList, MarchBytes(2), "25000000"}},
      {kind,
       [=] {
         return Entry::Queued(here(kPicture, Scope::MemoryBlob),
                              QueuedBlobProtection<CZulBlobSetOwnerCmdRep>{{acl, March(2), kAdministrator}});
       },
       BlobHead(kToHere, "04000000", kQueued, kPictureBlob) + Fields{kOwnedList, MarchBytes(2), "25000000"}},
      {kind,
       [=] {
         // The scope passed to the head must fit the record: operation 5 with scope 18 means
         // contents held in the record, and with scope 19 a file's fields.
         return Entry::Queued(here(kPicture, Scope::MemoryBlob), QueuedMemoryBlobDataSave{{save, contents}});
       },
       BlobHead(kToHere, "05000000", kQueued, kPictureBlob) + saveFields + Fields{contentsField}},
      {kind, [=] { return Entry::Queued(here(kDocument, Scope::FileBlob), QueuedFileBlobDataSave{dataSave}); },
       BlobHead(kToHere, "05000000", kQueued, kDocumentBlob) + fileFields},
      {kind, [=] { return Entry::Queued(here(kDocument, Scope::FileBlob), QueuedFileBlobResourceForkSave{forkSave}); },
       BlobHead(kToHere, "06000000", kQueued, kDocumentBlob) + fileFields},
      {kind, [=] { return Entry::Queued(here(kDocument, Scope::FileBlob), QueuedBlobUpdate{description}); },
       BlobHead(kToHere, "07000000", kQueued, kDocumentBlob) + descriptionFields},
  };
}

// Writes the same three operations in both forms. After the head the two forms have equal fields,
// with no time stamps in either.
std::vector<Row> BlockableRows() {
  const auto person = Named<CZulBlockable>(kPerson, Scope::Contact);
  const auto meeting = Named<CZulObject>(kMeeting, Scope::Event);
  // The block is bound to the meeting, and kMeetingBlocks spells out both: the meeting's LID, DID
  // 1004 (EC030000) and scope, followed by the range from March(6) to March(7).
  CZulTimeBlockKeyword block(TypeOfPredefined(CZulServer::LocalServer, Predefined::Time_Block), meeting,
                             CZulDateTimeRange(March(6), March(7)));
  // Sets the sequence that kMeetingBlocks expects as 00000000. The priority keyword, which has
  // none set, shows FFFFFFFF in the same place.
  block.SetSequence(0);
  CZulKeywordList blocks;
  blocks.push_back(block);
  // The last two arguments of the block rows, true and 1, both appear: a four-byte 1 is the
  // sequence mode in the head, and the single byte 01 follows the list of blocks.
  const Kind& kind = kBlockables;
  // Both forms hold the values as they are given; the meeting is named by its original DID.
  return {
      {kind, [=] { return CZulBlockableBlockTimeCmdRep::Logged(kThere, person, blocks, true, 1); },
       BlockableHead(kToThere, "00000000", kLogged, "01000000") + Fields{kMeetingBlocks, "01"}},
      {kind, [=] { return CZulBlockableFreeTimeCmdRep::Logged(kThere, person, meeting); },
       BlockableHead(kToThere, "01000000", kLogged, "00000000") + Fields{"01000000", "EC030000", "10000000"}},
      {kind, [=] { return CZulBlockableRemoveAllTimeBlocksCmdRep::Logged(kThere, person); },
       BlockableHead(kToThere, "02000000", kLogged, "00000000")},
      {kind, [=] { return CZulBlockableBlockTimeCmdRep::Queued(kHere, person, blocks, true, 1); },
       BlockableHead(kToHere, "00000000", kQueued, "01000000") + Fields{kMeetingBlocks, "01"}},
      {kind, [=] { return CZulBlockableFreeTimeCmdRep::Queued(kHere, person, meeting); },
       BlockableHead(kToHere, "01000000", kQueued, "00000000") + Fields{"01000000", "EC030000", "10000000"}},
      {kind, [=] { return CZulBlockableRemoveAllTimeBlocksCmdRep::Queued(kHere, person); },
       BlockableHead(kToHere, "02000000", kQueued, "00000000")},
  };
}

// The logged and the queued form differ in more than the head here. A logged change has its new
// value alone, while a queued change adds the time stamp it was made on and the new one.
std::vector<Row> RepeatRows() {
  const CZulEventRepeatSpec series(kHere, kSeries);
  // The three special specifications wrap the same series, so each row expects LID 1 and DID 3001
  // whatever its kind.
  const CZulIntervalEventRepeatSpec interval(series);
  const CZulSimpleEventRepeatSpec simple(series);
  const CZulListEventRepeatSpec list(series);
  const auto meeting = Named<CZulObject>(kMeeting, Scope::Event);
  // The days 2 and 6 are written as they are, after a count of 2, in the inner list of
  // kMondaysAndFridays.
  const CZulList<CZulEventRepeatPattern> patterns{CZulEventRepeatPattern(CZulEventRepeatPattern::DayOfWeek, {2, 6})};
  // Has no list of patterns around it: the count 2 and the numbers 3 and 5 follow the token
  // directly.
  const CZulList<int32_t> days{3, 5};
  // The time stamp that the change was made on, and the new one.
  const Fields times{MarchBytes(1), MarchBytes(2)};
  // A row must use the kind of the class that declares its operation. The insert of the series
  // belongs to the base kind, the update of a simple specification to its own.
  const Kind& base = kRepeats;
  const Kind& ofInterval = kIntervalRepeats;
  const Kind& ofSimple = kSimpleRepeats;
  const Kind& ofList = kListRepeats;
  const Fields meetingRef{"01000000", "EC030000", "10000000"};
  return {
      {base, [=] { return CZulEventRepeatSetBaseEventCmdRep::Logged(kThere, series, RecordedOID::Of(meeting)); },
       RepeatHead(kToThere, "00000000", kLogged) + meetingRef},
      {base, [=] { return CZulEventRepeatSetPatternsCmdRep::Logged(kThere, series, patterns); },
       RepeatHead(kToThere, "01000000", kLogged) + Fields{kMondaysAndFridays}},
      {base, [=] { return CZulEventRepeatSetDescriptionCmdRep::Logged(kThere, series, CZulString("Plan")); },
       RepeatHead(kToThere, "02000000", kLogged) + Fields{kPlan}},
      {base, [=] { return CZulEventRepeatSetPeriodCmdRep::Logged(kThere, series, 3); },
       RepeatHead(kToThere, "03000000", kLogged) + Fields{"03000000"}},
      {base, [=] { return CZulEventRepeatDeleteCmdRep::Logged(kThere, series); },
       RepeatHead(kToThere, "04000000", kLogged)},
      {base, [=] { return CZulEventRepeatInsertCmdRep::Logged(kThere, series); },
       RepeatHead(kToThere, "07000000", kLogged) + Fields{kWholeSeries}},
      {ofInterval, [=] { return CZulIntervalEventRepeatSetEndDateCmdRep::Logged(kThere, interval, March(8)); },
       RepeatHead(kToThere, "08000000", kLogged) + Fields{MarchBytes(8)}},
      {ofInterval, [=] { return CZulIntervalEventRepeatSetEventCountCmdRep::Logged(kThere, interval, 5); },
       RepeatHead(kToThere, "09000000", kLogged) + Fields{"05000000"}},
      {ofInterval, [=] { return CZulIntervalEventRepeatSetIntervalCmdRep::Logged(kThere, interval, 2); },
       RepeatHead(kToThere, "0A000000", kLogged) + Fields{"02000000"}},
      {ofSimple, [=] { return CZulSimpleEventRepeatUpdateCmdRep::Logged(kThere, simple); },
       RepeatHead(kToThere, "0B000000", kLogged) + Fields{kWholeSeries}},
      // 8 of a list specification is its occurrences.
      {ofList, [=] { return CZulListEventRepeatSetOccurrencesCmdRep::Logged(kThere, list, days); },
       RepeatHead(kToThere, "08000000", kLogged) + Fields{kDaysThreeAndFive}},

      {base,
       [=] {
         // Named by LID and DID, with both time stamps passed in, whereas the logged row is given
         // the specification itself and no times. The stamps March(1) and March(2) end the fields,
         // in that order.
         return CZulEventRepeatSetBaseEventCmd(kHere, kSeries, RecordedOID::Of(meeting), March(1), March(2))
             ->Queued(kHere);
       },
       RepeatHead(kToHere, "00000000", kQueued) + meetingRef + times},
      {base, [=] { return CZulEventRepeatSetPatternsCmd(kHere, kSeries, patterns, March(1), March(2))->Queued(kHere); },
       RepeatHead(kToHere, "01000000", kQueued) + Fields{kMondaysAndFridays} + times},
      {base,
       [=] {
         return CZulEventRepeatSetDescriptionCmd(kHere, kSeries, CZulString("Plan"), March(1), March(2))->Queued(kHere);
       },
       RepeatHead(kToHere, "02000000", kQueued) + Fields{kPlan} + times},
      {base, [=] { return CZulEventRepeatSetPeriodCmd(kHere, kSeries, 3, March(1), March(2))->Queued(kHere); },
       RepeatHead(kToHere, "03000000", kQueued) + Fields{"03000000"} + times},
      {base, [=] { return CZulEventRepeatDeleteCmdRep::Queued(kHere, kHere, kSeries); },
       RepeatHead(kToHere, "04000000", kQueued)},
      {base, [=] { return CZulEventRepeatDeleteLocalCmdRep::Queued(kHere, kHere, kSeries); },
       RepeatHead(kToHere, "05000000", kQueued)},
      // An insert has the time stamp of the row alone.
      {base, [=] { return CZulEventRepeatInsertCmdRep::Queued(kHere, series, March(2)); },
       RepeatHead(kToHere, "07000000", kQueued) + Fields{kWholeSeries, MarchBytes(2)}},
      {ofInterval,
       [=] {
         // Three times meet in this record. March(8) is the value, the new end date, and comes
         // first; the two stamps follow it.
         return CZulIntervalEventRepeatSetEndDateCmd(kHere, kSeries, March(8), March(1), March(2))->Queued(kHere);
       },
       RepeatHead(kToHere, "08000000", kQueued) + Fields{MarchBytes(8)} + times},
      {ofInterval,
       [=] { return CZulIntervalEventRepeatSetEventCountCmd(kHere, kSeries, 5, March(1), March(2))->Queued(kHere); },
       RepeatHead(kToHere, "09000000", kQueued) + Fields{"05000000"} + times},
      {ofInterval,
       [=] { return CZulIntervalEventRepeatSetIntervalCmd(kHere, kSeries, 2, March(1), March(2))->Queued(kHere); },
       RepeatHead(kToHere, "0A000000", kQueued) + Fields{"02000000"} + times},
      {ofSimple, [=] { return CZulSimpleEventRepeatUpdateCmdRep::Queued(kHere, simple, March(1), March(2)); },
       RepeatHead(kToHere, "0B000000", kQueued) + Fields{kWholeSeries} + times},
      {ofList,
       [=] { return CZulListEventRepeatSetOccurrencesCmd(kHere, kSeries, days, March(1), March(2))->Queued(kHere); },
       RepeatHead(kToHere, "08000000", kQueued) + Fields{kDaysThreeAndFive} + times},
  };
}

// Logged records only, each made from a head and a structure with the new value. The operations
// run from 0 to 11 without an 8, so the final check of the test holds only while the library
// reports no record for it.
std::vector<Row> TypeRows() {
  const auto type = Named<CZulType>(kPlanType, Scope::StringType);
  // 5002 is 0x138A. The parent's record holds it as a reference of LID, DID and scope, 8A130000 in
  // the middle, and not as a streamed copy.
  const auto parent = Named<CZulType>(kParentType, Scope::StringType);
  const CZulUser administrator(kHere, kAdministrator);
  const CZulACL acl = OwnedList(administrator);
  // Carries its own DID, 5003, which kPriorityChoice has as 8B130000 in front of the keyword.
  const CZulValue choice(CZulIntKeyword(Predefined::Priority, -3, CZulServer::LocalServer), kChoice);
  CZulList<CZulValue> choices;
  // The row that sets the choices wraps this single one in a list with a token and a count of 1.
  // The rows that add or remove a choice hold the bare value.
  choices.push_back(choice);
  using Rep = CZulTypeLogEntryRep;
  const Kind& kind = kTypes;
  return {
      {kind, [=] { return Rep::Logged(zul::TypeHead::For(type), LoggedTypeSetName{CZulString("Plan")}); },
       TypeHead("00000000", "00000000") + Fields{kPlan}},
      {kind, [=] { return Rep::Logged(zul::TypeHead::For(type), LoggedTypeSetACL{acl}); },
       TypeHead("01000000", "00000000") + Fields{kOwnedList}},
      {kind, [=] { return Rep::Logged(zul::TypeHead::For(type), LoggedTypeSetOwner{RecordedOID::Of(administrator)}); },
       TypeHead("02000000", "00000000") + Fields{"01000000", "25000000", "09000000"}},
      // The new flag is in the head.
      {kind, [=] { return Rep::Logged(zul::TypeHead::For(type, 1), LoggedTypeSetLocal{}); },
       TypeHead("03000000", "01000000")},
      {kind, [=] { return Rep::Logged(zul::TypeHead::For(type), LoggedTypeSetParent{RecordedOID::Of(parent)}); },
       TypeHead("04000000", "00000000") + Fields{"01000000", "8A130000", "03000000"}},
      // "CZulListRep_CZulValue", one choice.
      {kind, [=] { return Rep::Logged(zul::TypeHead::For(type), LoggedTypeSetValues{choices}); },
       TypeHead("05000000", "00000000") + Fields{"1EFD2ED1 01000000" + kPriorityChoice}},
      {kind, [=] { return Rep::Logged(zul::TypeHead::For(type), LoggedTypeAddValue{choice}); },
       TypeHead("06000000", "00000000") + Fields{kPriorityChoice}},
      {kind, [=] { return Rep::Logged(zul::TypeHead::For(type), LoggedTypeRemoveValue{choice}); },
       TypeHead("07000000", "00000000") + Fields{kPriorityChoice}},
      {kind, [=] { return Rep::Logged(zul::TypeHead::For(type), LoggedTypeDelete{}); },
       TypeHead("09000000", "00000000")},
      {kind, [=] { return Rep::Logged(zul::TypeHead::For(type), LoggedTypeInsert{type}); },
       TypeHead("0A000000", "00000000") + Fields{kWholeType}},
      {kind, [=] { return Rep::Logged(zul::TypeHead::For(type), LoggedTypeReplace{type}); },
       TypeHead("0B000000", "00000000") + Fields{kWholeType}},
  };
}

// Covers three kinds that share EntityHead. The group's operations 3 to 6 go on from the entity's
// 0 to 2, while the user's start again at 0, so the kind in each row decides what its number
// means.
std::vector<Row> EntityRows() {
  // A reference of LID, DID and scope. The rows use it as the subject in the head, and the group
  // rows also as a value, the member that is added or removed.
  const RecordedOID ann{kHere, kAnn, Scope::User};
  const RecordedOID team{kHere, kTeam, Scope::Group};
  const RecordedOID administrator{kHere, kAdministrator, Scope::User};
  // The value for the user's default list. With the administrator as owner it gives kOwnedList
  // again.
  const CZulACL acl = OwnedList(CZulUser(kHere, kAdministrator));
  // The inserts hold the entity itself and not a reference, so they need an object built on a full
  // identifier; that is what writes kWholeTeam and kWholeAnn.
  const auto whole = [](DID did, Scope scope) { return CZulOID::MakeOID(kHere, did, scope); };
  // Values show their width in the rows of this kind: the rights 4095 are 0x0FFF and become
  // FF0F0000, and the contact is a bare DID without LID or scope.
  const Kind& ofEntity = kEntities;
  const Kind& ofGroup = kGroups;
  const Kind& ofUser = kUsers;
  return {
      {ofEntity, [=] { return EntityLogEntry(ann, LoggedEntityChange<CZulEntitySetNameCmdRep>{CZulString("Plan")}); },
       EntityHead(kAnnEntity, "00000000") + Fields{kPlan}},
      {ofEntity, [=] { return EntityLogEntry(ann, LoggedEntityChange<CZulEntitySetRightsCmdRep>{4095}); },
       EntityHead(kAnnEntity, "01000000") + Fields{"FF0F0000"}},
      {ofEntity, [=] { return EntityLogEntry(ann, LoggedEntityChange<CZulEntitySetContactCmdRep>{kCard}); },
       EntityHead(kAnnEntity, "02000000") + Fields{"E9030000"}},
      {ofGroup, [=] { return EntityLogEntry(team, LoggedAddUser{ann}); },
       EntityHead(kTeamEntity, "03000000") + Fields{"01000000", "A10F0000", "09000000"}},
      {ofGroup, [=] { return EntityLogEntry(team, LoggedRemoveUser{ann}); },
       EntityHead(kTeamEntity, "04000000") + Fields{"01000000", "A10F0000", "09000000"}},
      {ofGroup, [=] { return EntityLogEntry(team, LoggedGroupDelete{}); }, EntityHead(kTeamEntity, "05000000")},
      {ofGroup, [=] { return EntityLogEntry(team, LoggedGroupInsert{CZulGroup(whole(kTeam, Scope::Group))}); },
       EntityHead(kTeamEntity, "06000000") + Fields{kWholeTeam}},
      {ofUser, [=] { return EntityLogEntry(ann, LoggedEntityChange<CZulUserSetDefaultACLCmdRep>{acl}); },
       EntityHead(kAnnEntity, "00000000") + Fields{kOwnedList}},
      // The record of the server, LID 2 with the DID 7.
      {ofUser,
       [=] {
         // The second pair of braces is the reference to the server. It has two parts, the LID 2
         // and the DID 7, and no scope.
         return EntityLogEntry(ann, LoggedEntityChange<CZulUserSetDefaultRemoteServerCmdRep>{{kThere, 7}});
       },
       EntityHead(kAnnEntity, "01000000") + Fields{"02000000", "07000000"}},
      {ofUser, [=] { return EntityLogEntry(ann, LoggedEntityChange<CZulUserSetRemoteLoginAllowedCmdRep>{true}); },
       EntityHead(kAnnEntity, "02000000") + Fields{"01"}},
      {ofUser, [=] { return EntityLogEntry(ann, LoggedAddProxy{administrator}); },
       EntityHead(kAnnEntity, "03000000") + Fields{"01000000", "25000000", "09000000"}},
      {ofUser, [=] { return EntityLogEntry(ann, LoggedRemoveProxy{administrator}); },
       EntityHead(kAnnEntity, "04000000") + Fields{"01000000", "25000000", "09000000"}},
      // The DID of the one who deletes.
      {ofUser, [=] { return EntityLogEntry(ann, LoggedPrepareForDelete{kAdministrator}); },
       EntityHead(kAnnEntity, "05000000") + Fields{"25000000"}},
      {ofUser, [=] { return EntityLogEntry(ann, LoggedUserDelete{}); }, EntityHead(kAnnEntity, "06000000")},
      {ofUser, [=] { return EntityLogEntry(ann, LoggedUserInsert{CZulUser(whole(kAnn, Scope::User))}); },
       EntityHead(kAnnEntity, "07000000") + Fields{kWholeAnn}},
  };
}

// Queued records only. The head says where the entry goes and what it does; which object or server
// it is about stands in the record.
std::vector<Row> ConflictRows() {
  const auto note = Named<CZulObject>(kNote, Scope::Object);
  using Rep = CZulConflictTableLogEntryRep;
  const Kind& kind = kConflicts;
  return {
      // LID, DID, scope.
      {kind,
       [=] {
         // kHere stands for two things here: the destination in the common head and, inside the
         // record, the LID of the card.
         return Rep::Queued(zul::ConflictHead::For(kHere), QueuedConflictAdd{kHere, kCard, Scope::Object});
       },
       ConflictHead("00000000") + Fields{"01000000", "E9030000", "01000000"}},
      // The version that was chosen, as a streamed copy.
      {kind, [=] { return Rep::Queued(zul::ConflictHead::For(kHere), QueuedConflictRemove{note}); },
       ConflictHead("01000000") + Fields{kWholeNote}},
      {kind, [=] { return Rep::Queued(zul::ConflictHead::For(kHere), QueuedConflictRemoveAll{kThere}); },
       ConflictHead("02000000") + Fields{"02000000"}},
  };
}

/// Every record of every kind of entry that the library reads. The tests of this program define no kind of their own.
std::vector<std::pair<std::string, RecordKind>> EveryRecordKind() {
  // A vector and not a map, since one class can report several records and each pair must be kept.
  std::vector<std::pair<std::string, RecordKind>> kinds;
  for (const CZulClassInfo* info : CZulClassInfo::GetAllClassInfos()) {
    // Asks each class through an entry made with no bytes, so nothing has to be written first. A
    // class that reports no records adds nothing to the result.
    for (const RecordKind& kind : CZulLogEntry::OfKind(*info, {}).RecordKinds()) {
      // The class name is kept beside the record, so that a failure can say which kind lacks a
      // row.
      kinds.emplace_back(info->GetClassName(), kind);
    }
  }
  return kinds;
}

/// The size of an entry's bytes, as a stream holds it.
std::string SizeOf(const std::string& bytes) {
  // Held in 32 bits, the width of the size field.
  const auto size = static_cast<uint32_t>(bytes.size());
  std::string le;
  // Appends raw bytes and not hex text, lowest first, so the result can stand between the token
  // and the entry's bytes. A size of 300, 0x12C, gives 2C 01 00 00.
  for (int shift = 0; shift < 32; shift += 8) le += static_cast<char>((size >> shift) & 0xFF);
  return le;
}

// Adds nothing to its base; it gives the test its name and access to InClient.
class RecordWireBytes : public ServerTest {};

// Each entry is its kind's token, the size and the bytes: a stream header, the common head and the record.
TEST_F(RecordWireBytes, EachRecordIsWrittenAndReadBackFieldByField) {
  // The body is a lambda, so a failed ASSERT leaves the lambda at once: the remaining rows and the
  // final check are then not run. A failed EXPECT lets the loop go on.
  InClient([] {
    // Must outlive the loop below, because the entries are made there and their common head names
    // user 37 as the effective and the real user.
    const AsAdministrator administrator;
    std::vector<Row> rows;
    // Calling a part also runs its set-up. All parts are finished before the first entry is
    // written, so the card already has its times when the object rows are run.
    for (auto part : {ObjectRows, BlobRows, BlockableRows, RepeatRows, TypeRows, EntityRows, ConflictRows}) {
      for (Row& row : part()) rows.push_back(std::move(row));
    }
    // Collects the C++ types of the records that were read back, which is finer than operation
    // numbers: the memory and the file form of blob operation 5 count separately.
    std::set<std::type_index> shown;
    for (size_t index = 0; index < rows.size(); ++index) {
      const auto& [kind, write, fields] = rows[index];
      // The index counts through all parts. The object rows take 0 to 27, so a failure at row 28
      // is about the first blob row.
      SCOPED_TRACE(std::string(kind.name) + ", row " + std::to_string(index));
      // An entry's bytes begin with the stream header, which no row lists; it is also not among
      // the fields that are read back.
      std::string bytes = Bytes(kStreamHeader);
      for (const std::string& field : fields) bytes += Bytes(field);
      // The record is made here and not when the table was built, so it picks up the user and
      // scope in force at this point.
      const CZulLogEntry entry = write();
      // Compared as hex text on both sides, so a failure prints readable digits instead of raw
      // bytes.
      EXPECT_EQ(Hex(entry.View()), Hex(bytes));
      // The size covers the stream header and all fields, but neither the token nor the size
      // itself.
      EXPECT_EQ(Streamed(entry), Hex(Bytes(kind.token) + SizeOf(bytes) + bytes));
      const std::optional<RecordFields> read = entry.ReadFields();
      // Stops here if the entry cannot be read, since the lines below use the result.
      ASSERT_TRUE(read.has_value());
      // Must hold before the loop, which indexes the fields that were read with the positions of
      // the expected ones.
      ASSERT_EQ(read->fields.size(), fields.size());
      for (size_t field = 0; field < fields.size(); ++field) {
        // Catches what the comparison of bytes cannot: correct bytes that are cut at the wrong
        // places when they are read.
        EXPECT_EQ(Hex(read->fields[field]), Hex(Bytes(fields[field]))) << "field " << field;
      }
      // Takes the type from the entry as it was read, not from the row, and is reached only when
      // the entry could be read with the right number of fields.
      shown.insert(read->kind.record);
    }
    // Keeps the table complete: when the library gains a record, this fails until a row writes it.
    // It reports each missing record and does not stop at the first.
    for (const auto& [name, kind] : EveryRecordKind()) {
      EXPECT_TRUE(shown.contains(kind.record))
          << name << " has no row for its " << (kind.queued ? "queued" : "logged") << " operation " << kind.op;
    }
  });
}

}  // namespace
}  // namespace zul::test
