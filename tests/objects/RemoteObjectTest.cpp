#include <filesystem>
#include <string>

#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulObject.h>
#include <zul/objects/CZulTempObjectTemplate.h>
#include <zul/servers/CZulConflictTable.h>
#include <zul/servers/CZulTCPIPServer.h>
#include <zul/types/CZulKeywordList.h>
#include <zul/types/CZulType.h>
#include <zul/types/Keywords.h>

#include "servers/Journal.h"
#include "support/Listener.h"
#include "support/PeerServers.h"
#include "support/Wait.h"
#include "types/Types.h"

namespace zul::test {
namespace {

using RemoteObjects = PeerServerTest;

LID Introduce(uint16_t port) {
  const CZulSystemUserScope systemUser;
  return CZulTCPIPServer("B", kLoopback, port).GetServerLID();
}

CZulObject Find(LID lid, DID did) { return CZulObject::FindObject(lid, did, /*mustExist=*/true); }

CZulStringKeyword Company(LID lid, const char* text) {
  return CZulStringKeyword(Predefined::Company, text, Server(lid));
}

CZulStringKeyword Title(LID lid, const char* text) { return CZulStringKeyword(Predefined::Title, text, Server(lid)); }

/// B's "Tag", as this process knows it.
CZulStringKeyword Tag(LID lid, const char* text) {
  for (const CZulType& type : CZulType::GetTypes(Server(lid))) {
    if (type.GetName() == CZulString("Tag")) return CZulStringKeyword(type, text);
  }
  return {};
}

/// On B, an object with the company Acme, and B's type "Tag".
DID MakeOnB() {
  const AsAdministrator administrator;
  LocalType("Tag", Scope::StringType);
  const CZulObject object(CZulServer::LocalServer, CZulACL::NoACL);
  object.ReplaceKeyword(Company(CZulServer::GetLocalLID(), "Acme"));
  return object.GetDataID();
}

std::string CompanyOf(LID lid, DID did) {
  const CZulSystemUserScope systemUser;
  const CZulKeyword company = Find(lid, did).GetFirstKeyword(Company(lid, ""));
  return company.IsNull() ? "" : CZulStringKeyword(company).GetValue().ToUtf8();
}

/// Reads the object on A, which copies it here, and then lets the clock pass the second in which it was stamped, so
/// that a change on B gets a conflict time of its own.
void CopyHere(LID lid, DID did) {
  const CZulSystemUserScope systemUser;
  const CZulObject object = Find(lid, did);
  ASSERT_EQ(CompanyOf(lid, did), "Acme");
  const CZulDateTime stamped = object.GetConflictTime();
  WaitUntil([&] { return !(CZulDateTime() == stamped); });
}

void ChangeOnB(DID did) {
  const AsAdministrator administrator;
  Find(CZulServer::GetLocalLID(), did).ReplaceKeyword(Company(CZulServer::GetLocalLID(), "Bolt"));
}

class LateChanges : public RemoteObjects {
 protected:
  void SetUp() override {
    m_First = m_B.InClient(MakeOnB);
    m_Second = m_B.InClient(MakeOnB);
    ASSERT_EQ(m_A.InClient(Introduce, m_B.Port()), m_B.Lid());
    m_A.InClient(CopyHere, m_B.Lid(), m_First);
    m_A.InClient(CopyHere, m_B.Lid(), m_Second);
    m_B.InClient(ChangeOnB, m_First);
    m_B.InClient(ChangeOnB, m_Second);
  }

  DID m_First = 0;
  DID m_Second = 0;
};

TEST_F(LateChanges, AReplacedValueBecomesAConflictThatEitherVersionResolves) {
  m_A.InClient(
      [](LID lid, DID first, DID second) {
        const CZulSystemUserScope systemUser;
        Listener listener(Notification::ConflictOccurred, /*polled=*/true);
        for (const DID did : {first, second}) {
          const CZulObject object = Find(lid, did);
          object.ReplaceKeyword(Company(lid, "Crux"));
          EXPECT_TRUE(CZulConflictTable::HasConflict(object));
          EXPECT_EQ(CompanyOf(lid, did), "Crux") << "our copy keeps our change";
        }
        EXPECT_EQ(listener.Poll(), (Heard{"ConflictOccurred", "ConflictOccurred"}));

        bool removed = false;
        CZulConflictTable::RemoveConflict(CZulConflictTable::FindRemoteEquivalant(Find(lid, first), removed));
        ASSERT_FALSE(removed);
        CZulConflictTable::RemoveConflict(CZulTempObjectTemplate<CZulObject>(Find(lid, second), /*force=*/true));
        EXPECT_FALSE(CZulConflictTable::HasConflict(Find(lid, first)));
        EXPECT_FALSE(CZulConflictTable::HasConflict(Find(lid, second)));
        EXPECT_EQ(CompanyOf(lid, first), "Bolt");
        EXPECT_EQ(CompanyOf(lid, second), "Crux");
      },
      m_B.Lid(), m_First, m_Second);
  EXPECT_EQ(m_B.InClient(CompanyOf, m_B.Lid(), m_First), "Bolt");
  EXPECT_EQ(m_B.InClient(CompanyOf, m_B.Lid(), m_Second), "Crux");
}

TEST_F(LateChanges, AnAddedValueIsRefusedAndLeavesNoConflict) {
  m_A.InClient(
      [](LID lid, DID did) {
        const CZulSystemUserScope systemUser;
        Listener listener(Notification::ConflictOccurred, /*polled=*/true);
        const CZulObject object = Find(lid, did);
        EXPECT_EQ(ErrorOf([&] { object.AddKeyword(Title(lid, "Dr")); }), Error::Conflict);
        EXPECT_FALSE(CZulConflictTable::HasConflict(object));
        EXPECT_TRUE(object.GetFirstKeyword(Title(lid, "")).IsNull());
        EXPECT_EQ(listener.Poll(), Heard{});
      },
      m_B.Lid(), m_First);
}

TEST_F(RemoteObjects, AListSetWhileTheOwnerIsDownArrivesOnceWhenBothAreBack) {
  const DID did = m_B.InClient(MakeOnB);
  ASSERT_EQ(m_A.InClient(Introduce, m_B.Port()), m_B.Lid());
  const std::string log = m_A.InClient(
      [](LID lid, DID object) {
        const CZulSystemUserScope systemUser;
        Server(lid).SetSyncInterval(1);
        EXPECT_EQ(CompanyOf(lid, object), "Acme");
        return Journal::PathFor(JournalKind::Log, lid);
      },
      m_B.Lid(), did);
  m_B.Stop();
  m_A.InClient(
      [](LID lid, DID object) {
        const CZulSystemUserScope systemUser;
        CZulKeywordList keywords;
        keywords.push_back(Company(lid, "Bolt"));
        keywords.push_back(Tag(lid, "urgent"));
        keywords.push_back(Tag(lid, "late"));
        Find(lid, object).SetKeywords(keywords);
        EXPECT_EQ(CompanyOf(lid, object), "Bolt");
      },
      m_B.Lid(), did);
  EXPECT_GT(std::filesystem::file_size(log), kEmptyLogBytes);
  m_A.Kill();
  m_A.Start();
  m_B.Start();

  WaitUntil([&] { return std::filesystem::file_size(log) == kEmptyLogBytes; });
  EXPECT_EQ(m_B.InClient(CompanyOf, m_B.Lid(), did), "Bolt");
  EXPECT_EQ(m_B.Query("select StringValue, Local from ZULValues where Column_Type = 3 and Record_DID = " +
                      std::to_string(did) + " order by StringValue"),
            (Rows{"late|1", "urgent|1"}));
  EXPECT_EQ(m_A.Query("select StringValue, Local from ZULValues where Column_Type = 3 and Record_DID = " +
                      std::to_string(did) + " order by StringValue"),
            (Rows{"late|0", "urgent|0"}));
}

}  // namespace
}  // namespace zul::test
