#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <zul/objects/CZulObject.h>
#include <zul/types/CZulAttribute.h>
#include <zul/types/Keywords.h>

#include "commands/object/DeleteCommands.h"
#include "commands/object/KeywordCommands.h"
#include "commands/object/SecurityCommands.h"
#include "database/DatabaseTest.h"
#include "objects/ObjectLogEntries.h"
#include "support/Bytes.h"
#include "support/ServerTest.h"
#include "support/Streams.h"
#include "types/Types.h"

namespace zul::test {
namespace {

using testing::ElementsAre;

constexpr LID kAnnex = 7;
constexpr DID kCard = 1001;

const std::string kNobody = "00000000 00000000 00000000";
const std::string kAdministrator = "01000000 25000000 09000000";

/// The head after the destination: the users on the object's server, the scopes (the administrator's session is a
/// system user's), and the users on the local server.
std::string HeadUsers(const std::string& users) {
  return users + users + "01 00 00 00" + kAdministrator + kAdministrator;
}

/// What follows the stream header.
std::string Record(const CZulLogEntry& entry) { return Hex(entry.View().substr(Bytes(kStreamHeader).size())); }

class ObjectLog : public ServerTest {};

TEST_F(ObjectLog, RecordsOfIdentifiersAloneAreTheirHeadWithTheLocalServersUsers) {
  InClient([] {
    const AsAdministrator administrator;
    const std::pair<CZulLogEntry, std::string> rows[] = {
        {CZulObjectDeleteCmdRep::Queued(kAnnex, kAnnex, kCard, Scope::Contact),
         "07000000" + HeadUsers(kNobody) + "0E000000 01 00000000 07000000 E9030000 0F000000"},
        {CZulObjectDeleteLocalCmdRep::Queued(1, kAnnex, kCard, Scope::Event),
         "01000000" + HeadUsers(kNobody) + "0B000000 01 00000000 07000000 E9030000 10000000"},
        {CZulObjectRemoveConflictCmdRep::Queued(1, kAnnex, kCard),
         "01000000" + HeadUsers(kAdministrator) + "0D000000 01 00000000 07000000 E9030000 00000000"},
        {CZulObjectSetConflictCmdRep::Queued(1, kAnnex, kCard, 2, 0),
         "01000000" + HeadUsers(kAdministrator) + "0C000000 01 00000000 07000000 E9030000 00000000 02000000 00000000"},
    };
    for (const auto& [entry, hex] : rows) EXPECT_EQ(Record(entry), Hex(Bytes(hex)));
  });
}

/// The first seconds of March 2026, in GMT.
CZulDateTime March(int second) { return CZulDateTime(2026, 3, 1, 0, 0, second, /*local=*/false); }

std::string MarchBytes(int second) { return "B7E22C48 EA07 03 0" + std::to_string(second) + "000000 00"; }

// The time of the change comes between the object's last change and its conflict time in a new owner, after them in a
// value, and not at all in a queued value. Records that are already in files keep these orders.
TEST_F(ObjectLog, EachRecordKeepsItsOwnOrderOfTimes) {
  InClient([] {
    ObjectHead head{};
    head.destination = kAnnex;
    head.lid = kAnnex;
    head.did = kCard;
    head.scope = Scope::Object;
    const std::pair<CZulLogEntry, std::string> rows[] = {
        {CZulObjectLogEntryRep::Logged(
             head, LoggedObjectProtection<CZulObjectSetOwnerCmdRep>{{{kAnnex, 37}, March(1), March(2), March(3)}}),
         "01000000 00 00000000 07000000 E9030000 01000000 07000000 25000000" + MarchBytes(1) + MarchBytes(2) +
             MarchBytes(3)},
        {CZulObjectLogEntryRep::Queued(
             head, QueuedObjectProtection<CZulObjectSetOwnerCmdRep>{{{kAnnex, 37}, March(1), March(2), March(3)}}),
         "01000000 01 00000000 07000000 E9030000 01000000 07000000 25000000" + MarchBytes(1) + MarchBytes(2) +
             MarchBytes(3)},
        {CZulObjectLogEntryRep::Logged(
             head, LoggedObjectValueChange<CZulObjectAddKeywordCmdRep>{{CZulKeyword(), March(1), March(3)}, March(2)}),
         "07000000 00 00000000 07000000 E9030000 01000000 00000000" + MarchBytes(1) + MarchBytes(3) + MarchBytes(2)},
        {CZulObjectLogEntryRep::Queued(
             head, QueuedObjectValueChange<CZulObjectAddKeywordCmdRep>{{CZulKeyword(), March(1), March(3)}}),
         "07000000 01 00000000 07000000 E9030000 01000000 00000000" + MarchBytes(1) + MarchBytes(3)},
    };
    for (const auto& [entry, hex] : rows) {
      EXPECT_EQ(Record(entry), Hex(Bytes("07000000" + kNobody + kNobody + "00 00 00 00" + kNobody + kNobody + hex)));
    }
  });
}

TEST_F(ObjectLog, ALoggedOperationOfALaterBuildIsSentAsNothing) {
  InClient([] {
    const CZulLogEntry entry =
        CZulLogEntry::OfKind(CZulObjectLogEntryRep::kClassInfo,
                             Bytes(std::string(kStreamHeader) + "01000000" + kNobody + kNobody + "00 00 00 00" +
                                   kNobody + kNobody + "10000000 00 01000000 01000000 E9030000 01000000 FFFFFFFF"));
    EXPECT_EQ(ErrorOf([&] { entry.Replay(); }), std::nullopt);
  });
}

TEST_F(ObjectLog, QueuedRecordsOfAnObjectThatIsNotKnownAreRefused) {
  InClient([] {
    const AsAdministrator administrator;
    const CZulAttribute clients(LocalType("Clients", Scope::AttributeType));
    EXPECT_EQ(
        ErrorOf([&] { CZulObjectAddAttributeCmd(1, 999'999, Scope::Object, clients, LocalFlag::Normal)->Queued(1); }),
        Error::InvalidObject);
  });
}

// Each record carries the time of its change, as a logged change does: sent again, the change finds that time as the
// object's conflict time and is made once, also when the clock has passed into the next second meanwhile.
TEST_F(ObjectLog, ChangesSentAgainFromTheirRecordsAreMadeOnce) {
  InClient([] {
    const AsAdministrator administrator;
    const CZulServer& local = CZulServer::LocalServer;
    const CZulObject card(local, CZulACL::NoACL);
    const CZulStringKeyword urgent(LocalType("Tag", Scope::StringType), "urgent");
    const CZulAttribute clients(LocalType("Clients", Scope::AttributeType));
    const CZulStringKeyword bolt(Predefined::Company, "Bolt", local);
    const auto twice = [](const CZulLogEntry& entry) {
      entry.Replay();
      entry.Replay();
    };
    twice(CZulObjectAddKeywordCmd(card, urgent, LocalFlag::Normal, CZulDateTime())->Logged(card.GetLocationID()));
    twice(CZulObjectAddAttributeCmd(card, clients, LocalFlag::Normal, CZulDateTime())->Logged(card.GetLocationID()));
    twice(CZulObjectReplaceKeywordCmd(card, bolt, LocalFlag::Normal, CZulDateTime())->Logged(card.GetLocationID()));
    EXPECT_EQ(card.GetKeywords(urgent).size(), 1U);
    EXPECT_EQ(card.GetAttributes(/*excludePrivate=*/false).size(), 1U);
    EXPECT_EQ(card.GetStringKeywordValue(Predefined::Company), "Bolt");
    twice(CZulObjectRemoveKeywordCmd(card, card.GetKeyword(urgent), LocalFlag::Normal, CZulDateTime())
              ->Logged(card.GetLocationID()));
    EXPECT_TRUE(card.GetKeywords(urgent).empty());
  });
}

/// Our database with the rows of two objects of the server 7, the card 1001 and the note 1002, each with a value of
/// the server's type, one of ours and one that is kept in conflict; and the card's row in the conflict table.
class ObjectLogRows : public DatabaseTest {
 protected:
  ObjectLogRows() {
    m_Database.Run(
        "insert into ZULObjects (OID_Type, OID_LID, OID_DID, Local) values (15, 7, 1001, 0), (1, 7, 1002, 0)");
    m_Database.Run(
        "insert into ZULValues (Record_LID, Record_DID, Column_LID, Column_DID, SequenceNumber, Column_Type, Local) "
        "values (7, 1001, 7, 2000, 0, 2, 0), (7, 1001, 1, 2001, 0, 2, 1), (7, 1001, 7, 2002, 0, 2, 2), "
        "(7, 1002, 7, 2000, 0, 2, 0), (7, 1002, 1, 2001, 0, 2, 1), (7, 1002, 7, 2002, 0, 2, 2)");
    m_Database.Run("insert into ZULConflicts (OID_Type, OID_LID, OID_DID) values (15, 7, 1001)");
  }

  /// Each row as "DID" for an object and "DID:column" for a value.
  std::vector<std::string> Rows() {
    std::vector<std::string> rows = Column("select OID_DID from ZULObjects order by OID_DID");
    for (const std::string& value :
         Column("select Record_DID || ':' || Column_DID from ZULValues order by Record_DID, Column_DID")) {
      rows.push_back(value);
    }
    return rows;
  }
  std::vector<std::string> Conflicts() { return Column("select OID_DID from ZULConflicts"); }

  /// A queued record for the card, as a file holds it, with nobody logged in.
  void Write(const std::string& record) {
    const CZulLogEntry entry = CZulLogEntry::OfKind(CZulObjectLogEntryRep::kClassInfo,
                                                    Bytes(std::string(kStreamHeader) + "01000000" + kNobody + kNobody +
                                                          "00 00 00 00" + kNobody + kNobody + record));
    entry.Write(m_Database);
  }
};

TEST_F(ObjectLogRows, AQueuedDeleteTakesEveryRowOfTheObjectAndMayRunAgain) {
  // Any form but 0 is a queued one.
  for (const char* form : {"01", "02"}) Write(std::string("0E000000 ") + form + " 00000000 07000000 E9030000 0F000000");
  EXPECT_THAT(Rows(), ElementsAre("1002", "1002:2000", "1002:2001", "1002:2002"));
  EXPECT_THAT(Conflicts(), ElementsAre());
}

TEST_F(ObjectLogRows, AQueuedDropOfACopyKeepsTheValuesOfOurTypesAndTheConflictCopy) {
  for (int run = 0; run < 2; ++run) Write("0B000000 01 00000000 07000000 E9030000 0F000000");
  EXPECT_THAT(Rows(), ElementsAre("1002", "1001:2001", "1001:2002", "1002:2000", "1002:2001", "1002:2002"));
  EXPECT_THAT(Conflicts(), ElementsAre("1001"));
}

TEST_F(ObjectLogRows, AQueuedValueOfNothingWritesNothing) {
  const std::vector<std::string> before = Rows();
  // Each operation on one value: added, removed, all of its type removed, replaced.
  for (const char* op : {"04000000", "05000000", "07000000", "08000000", "09000000", "0A000000"}) {
    Write(op + std::string(" 01 01000000 07000000 E9030000 0F000000 00000000") + MarchBytes(1) + MarchBytes(2));
    EXPECT_EQ(Rows(), before) << op;
  }
}

}  // namespace
}  // namespace zul::test
