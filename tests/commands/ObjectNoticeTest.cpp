#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>
#include <utility>

#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulObject.h>
#include <zul/servers/CZulConflictTable.h>
#include <zul/servers/CZulSession.h>
#include <zul/servers/CZulTCPIPServer.h>
#include <zul/types/CZulAttribute.h>
#include <zul/types/CZulAttributeList.h>
#include <zul/types/CZulType.h>
#include <zul/types/Keywords.h>

#include "commands/object/KeywordCommands.h"
#include "database/FirstRows.h"
#include "objects/ObjectLogEntries.h"
#include "servers/Journal.h"
#include "support/Listener.h"
#include "support/PeerServers.h"
#include "support/Wait.h"
#include "types/Types.h"

namespace zul::test {
namespace {

constexpr const char* kPassword = "Nine Lighthouses";

void LogInAsIngrid(LID lid) { EXPECT_FALSE(CZulSession::AddServer(Server(lid), "Ingrid", kPassword).IsNull()); }

CZulObject Find(LID lid, DID did) { return CZulObject::FindObject(lid, did, /*mustExist=*/true); }

/// On B: Ingrid, who may log in from elsewhere; the category "Clients"; and an object that she may read and modify,
/// with the company Acme.
DID MakeOnB() {
  const CZulUser ingrid = MakeTrustedUser("Ingrid", kPassword);
  const AsAdministrator administrator;
  LetUseValues(LocalType("Clients", Scope::AttributeType), ingrid);
  CZulACL acl;
  acl.PermitModify(CZulUser(CZulServer::GetLocalLID(), kAdministratorDID));
  acl.PermitRead(ingrid);
  acl.PermitModify(ingrid);
  const CZulObject object(CZulServer::LocalServer, acl);
  object.ReplaceKeyword(CZulStringKeyword(Predefined::Company, "Acme", CZulServer::LocalServer));
  return object.GetDataID();
}

/// Reads the object here, which copies it, and lets the clock pass the second of its last change.
void CopyHere(LID lid, DID did) {
  LogInAsIngrid(lid);
  const CZulObject object = Find(lid, did);
  EXPECT_EQ(object.GetStringKeywordValue(Predefined::Company), "Acme");
  const CZulDateTime changed = object.GetLastModified(/*fetch=*/false);
  WaitUntil([&] { return !(CZulDateTime() == changed); });
}

void ChangeOnB(DID did) {
  const AsAdministrator administrator;
  Find(CZulServer::GetLocalLID(), did)
      .ReplaceKeyword(CZulStringKeyword(Predefined::Company, "Bolt", CZulServer::LocalServer));
}

using ObjectNotices = PeerServerTest;

TEST_F(ObjectNotices, AChangeToACopyThatItsServerHadChangedReloadsItAndIsHeardOnce) {
  const DID did = m_B.InClient(MakeOnB);
  ASSERT_EQ(m_A.InClient(Introduce, m_B.Port()), m_B.Lid());
  m_A.InClient(CopyHere, m_B.Lid(), did);
  m_B.InClient(ChangeOnB, did);
  m_A.InClient(
      [](LID lid, DID object) {
        LogInAsIngrid(lid);
        Listener listener(Notification::ObjectChanged | Notification::ObjectDeleted | Notification::ObjectInserted |
                              Notification::ConflictOccurred,
                          /*polled=*/true);
        CZulType clients;
        for (const CZulType& type : CZulType::GetTypes(Server(lid))) {
          if (type.GetName() == CZulString("Clients")) clients.Rebind(type);
        }
        ASSERT_FALSE(clients.IsNull());
        const CZulObject copy = Find(lid, object);
        copy.AddAttribute(CZulAttribute(clients));
        EXPECT_THAT(listener.Poll(), testing::ElementsAre("ObjectChanged " + std::to_string(object) + " 0"));
        EXPECT_EQ(copy.GetStringKeywordValue(Predefined::Company), "Bolt") << "the copy is the server's version";
        const CZulSystemUserScope systemUser;
        EXPECT_TRUE(copy.GetAttributes(/*excludePrivate=*/false).contains(CZulAttribute(clients)));
      },
      m_B.Lid(), did);
}

CZulType Clients(LID lid) {
  CZulType clients;
  for (const CZulType& type : CZulType::GetTypes(Server(lid))) {
    if (type.GetName() == CZulString("Clients")) clients.Rebind(type);
  }
  return clients;
}

TEST_F(ObjectNotices, AReloadedCopyKeepsTheValuesOfOurOwnTypes) {
  const DID did = m_B.InClient(MakeOnB);
  ASSERT_EQ(m_A.InClient(Introduce, m_B.Port()), m_B.Lid());
  m_A.InClient(CopyHere, m_B.Lid(), did);
  m_A.InClient(
      [](LID lid, DID object) {
        const CZulType mine = LocalType("Mine", Scope::AttributeType);
        LogInAsIngrid(lid);
        Find(lid, object).AddAttribute(CZulAttribute(mine));
      },
      m_B.Lid(), did);
  m_B.InClient(ChangeOnB, did);
  m_A.InClient(
      [](LID lid, DID object) {
        LogInAsIngrid(lid);
        const CZulObject copy = Find(lid, object);
        copy.AddAttribute(CZulAttribute(Clients(lid)));
        EXPECT_EQ(copy.GetStringKeywordValue(Predefined::Company), "Bolt");
        const CZulSystemUserScope systemUser;
        EXPECT_TRUE(copy.GetAttributes(/*excludePrivate=*/false)
                        .contains(CZulAttribute(LocalType("Mine", Scope::AttributeType))));
      },
      m_B.Lid(), did);
}

std::string CompanyOnB(DID did) {
  const AsAdministrator administrator;
  return Find(CZulServer::GetLocalLID(), did).GetStringKeywordValue(Predefined::Company).ToUtf8();
}

// Where the change ends, while its server is down, is here: listeners hear of it then, and not again when the log
// takes it to its server.
TEST_F(ObjectNotices, AChangeMadeWhileItsServerIsDownIsHeardOnce) {
  const DID did = m_B.InClient(MakeOnB);
  ASSERT_EQ(m_A.InClient(Introduce, m_B.Port()), m_B.Lid());
  m_A.InClient(CopyHere, m_B.Lid(), did);
  m_B.Stop();
  m_A.InClient(
      [](LID lid, DID object) {
        const CZulSystemUserScope systemUser;
        Listener listener(Notification::ObjectChanged | Notification::ConflictOccurred, /*polled=*/true);
        Find(lid, object).ReplaceKeyword(CZulStringKeyword(Predefined::Company, "Bolt", Server(lid)));
        // 6 is the company's type.
        EXPECT_THAT(listener.Poll(), testing::ElementsAre("ObjectChanged " + std::to_string(object) + " 6"));
      },
      m_B.Lid(), did);
  m_B.Start();
  m_A.InClient(
      [](LID lid) {
        const CZulSystemUserScope systemUser;
        Listener listener(Notification::ObjectChanged | Notification::ConflictOccurred | Notification::ServerSynced,
                          /*polled=*/true);
        const std::string log = Journal::PathFor(JournalKind::Log, lid);
        ASSERT_GT(std::filesystem::file_size(log), kEmptyLogBytes);
        Server(lid).SetSyncInterval(1);
        // The round that sends the log goes on to bring the copy up to date. A poll takes all that was posted before
        // it, so a ServerSynced in a poll after the one that follows the empty log ends a run begun after the replay:
        // by then the round has told all that it would.
        Heard heard;
        bool sent = false;
        WaitUntil([&] {
          const bool emptied = std::filesystem::file_size(log) == kEmptyLogBytes;
          bool ended = false;
          for (std::string& line : listener.Poll()) {
            if (line.starts_with("ServerSynced")) {
              ended = ended || sent;
            } else {
              heard.push_back(std::move(line));
            }
          }
          sent = sent || emptied;
          return ended;
        });
        EXPECT_THAT(heard, testing::IsEmpty());
      },
      m_B.Lid());
  EXPECT_EQ(m_B.InClient(CompanyOnB, did), "Bolt");
}

using MakeRecord = CZulLogEntry (*)(LID, const CZulObject&, const CZulKeyword&, const CZulDateTime&);

/// The record that a user's change makes for the server `destination`.
template <class Command>
CZulLogEntry LoggedChange(LID destination, const CZulObject& object, const CZulKeyword& value,
                          const CZulDateTime& time) {
  return Command(object, value, LocalFlag::Normal, time)->Logged(destination);
}

/// Each record, and the company that the object has on B once it is sent.
const std::pair<MakeRecord, const char*> kChangesOfTheConflictTime[] = {
    {LoggedChange<CZulObjectReplaceKeywordCmd>, "Bolt"},
    {LoggedChange<CZulObjectRemoveKeywordsCmd>, ""},
};

/// Sends a record of our copy's change of its company twice; true when nothing there was a conflict.
bool SendTwiceWithoutConflict(LID lid, DID did, size_t row) {
  LogInAsIngrid(lid);
  Listener listener(Notification::ConflictOccurred, /*polled=*/true);
  const CZulStringKeyword bolt(Predefined::Company, "Bolt", Server(lid));
  const CZulLogEntry entry = kChangesOfTheConflictTime[row].first(lid, Find(lid, did), bolt, CZulDateTime());
  entry.Replay();
  entry.Replay();
  return !CZulConflictTable::HasConflict(lid, did) && listener.Poll().empty();
}

// A log that is sent again after a crash repeats the entry under way. Its server has the change already, with the
// entry's own time as the conflict time, and that is no conflict.
TEST_F(ObjectNotices, ChangesOfTheConflictTimeSentTwiceFromTheirRecordsAreMadeOnceWithoutAConflict) {
  const DID did = m_B.InClient(MakeOnB);
  ASSERT_EQ(m_A.InClient(Introduce, m_B.Port()), m_B.Lid());
  m_A.InClient(CopyHere, m_B.Lid(), did);
  for (size_t row = 0; row < std::size(kChangesOfTheConflictTime); ++row) {
    EXPECT_TRUE(m_A.InClient(SendTwiceWithoutConflict, m_B.Lid(), did, row)) << row;
    EXPECT_EQ(m_B.InClient(CompanyOnB, did), kChangesOfTheConflictTime[row].second);
  }
}

}  // namespace
}  // namespace zul::test
