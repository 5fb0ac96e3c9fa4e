#include <string>

#include <zul/directory/CZulGroup.h>
#include <zul/objects/CZulContact.h>
#include <zul/servers/CZulSession.h>
#include <zul/servers/CZulTCPIPServer.h>

#include "support/PeerServers.h"
#include "types/Types.h"

namespace zul::test {
namespace {

using RemoteEntities = PeerServerTest;

constexpr const char* kPassword = "Nine Lighthouses";

/// On B: Ingrid, who administers its users and may log in from elsewhere, and Olaf.
void MakeBergen() {
  MakeTrustedUser("Ingrid", kPassword);
  const AsAdministrator administrator;
  CZulUser::MakeUser(CZulServer::LocalServer, "Olaf", /*orExisting=*/false);
}

/// The server's users, then each of its groups with its members, as "users | group: members | ...".
std::string Directory(LID lid) {
  std::string text;
  for (const CZulUser& user : CZulUser::GetUsers(Server(lid))) text += user.GetName().ToUtf8() + " ";
  for (const CZulGroup& group : CZulGroup::GetGroups(Server(lid))) {
    if (group.GetName() == CZulString("Everyone")) continue;
    text += "| " + group.GetName().ToUtf8() + ":";
    for (const CZulUser& member : group.GetUsers()) text += " " + member.GetName().ToUtf8();
  }
  return text;
}

TEST_F(RemoteEntities, WhatAUserLoggedInFromHereChangesOnAnotherServerReachesOurCopyToo) {
  m_B.InClient(MakeBergen);
  ASSERT_EQ(m_A.InClient(Introduce, m_B.Port()), m_B.Lid());
  m_A.InClient(
      [](LID lid) {
        // Nobody is logged in here: only the other server judges the changes.
        ASSERT_FALSE(CZulSession::AddServer(Server(lid), "Ingrid", kPassword).IsNull());
        const CZulGroup deck(Server(lid), "Deck", CZulEntity::kAllRights, CZulContact());
        deck.AddUser(CZulUser::FindUser("Olaf", Server(lid)));
        deck.AddUser(CZulUser::FindUser("Ingrid", Server(lid)));
        CZulUser::FindUser("Olaf", Server(lid)).SetName("Ole");
        deck.RemoveUser(CZulUser::FindUser("Ingrid", Server(lid)));
        deck.AddUser(CZulUser::MakeUser(Server(lid), "Sven", /*orExisting=*/false));
      },
      m_B.Lid());
  const std::string expected = "Administrator Ingrid Ole Sven | Deck: Ole Sven";
  EXPECT_EQ(m_B.InClient(Directory, m_B.Lid()), expected);
  EXPECT_EQ(m_A.InClient(Directory, m_B.Lid()), expected);
  m_A.InClient(
      [](LID lid) {
        ASSERT_FALSE(CZulSession::AddServer(Server(lid), "Ingrid", kPassword).IsNull());
        CZulUser::FindUser("Ole", Server(lid)).Delete();
      },
      m_B.Lid());
  EXPECT_EQ(m_B.InClient(Directory, m_B.Lid()), "Administrator Ingrid Sven | Deck: Sven");
  m_B.Stop();
  m_A.Stop();
  EXPECT_EQ(m_A.InClient(Directory, m_B.Lid()), "Administrator Ingrid Sven | Deck: Sven") << "our own copy, kept";
}

}  // namespace
}  // namespace zul::test
