#include <filesystem>
#include <string>

#include <zul/foundation/CZulSecurityException.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/servers/CZulSession.h>
#include <zul/servers/CZulTCPIPServer.h>
#include <zul/types/CZulType.h>
#include <zul/types/CZulValue.h>
#include <zul/types/Keywords.h>

#include "servers/Journal.h"
#include "support/PeerServers.h"
#include "support/Wait.h"
#include "types/Types.h"

namespace zul::test {
namespace {

using RemoteChoices = PeerServerTest;

CZulValue Choice(const CZulType& type, const std::string& text) { return CZulValue(CZulStringKeyword(type, text)); }

/// On B, a shade with the choices red and blue.
void MakeBergen() {
  const CZulType shade = LocalType("Shade", Scope::StringType);
  const AsAdministrator administrator;
  shade.SetValueList({Choice(shade, "red"), Choice(shade, "blue")});
}

CZulType ShadeOf(LID lid) {
  for (const CZulType& type : CZulType::GetTypes(Server(lid))) {
    if (type.GetName() == CZulString("Shade")) return type;
  }
  return CZulType::NoType;
}

/// The choices of B's shade as the server sees them, in order.
std::string Choices(LID lid) {
  std::string texts;
  for (const CZulValue& choice : ShadeOf(lid).GetValueList()) {
    texts += CZulStringKeyword(choice.GetKeyword()).GetValue().ToUtf8() + " ";
  }
  return texts;
}

/// Green comes, red goes, and blue, which is there already, is not added again.
void ChangeTheShade(LID lid) {
  const CZulSystemUserScope systemUser;
  const CZulType shade = ShadeOf(lid);
  shade.AddValue(Choice(shade, "green"));
  shade.AddValue(Choice(shade, "blue"));
  for (const CZulValue& choice : shade.GetValueList()) {
    if (CZulStringKeyword(choice.GetKeyword()).GetValue() == CZulString("red")) shade.RemoveValue(choice);
  }
}

TEST_F(RemoteChoices, ChoicesChangedOnAnotherServersTypeReachItAndOurCopy) {
  m_B.InClient(MakeBergen);
  ASSERT_EQ(m_A.InClient(Introduce, m_B.Port()), m_B.Lid());
  m_A.InClient(ChangeTheShade, m_B.Lid());
  EXPECT_EQ(m_A.InClient(Choices, m_B.Lid()), "blue green ");
  EXPECT_EQ(m_B.InClient(Choices, m_B.Lid()), "blue green ");
  m_A.InClient(
      [](LID lid) {
        const CZulSystemUserScope systemUser;
        const CZulType shade = ShadeOf(lid);
        shade.SetValueList({Choice(shade, "black"), Choice(shade, "white")});
      },
      m_B.Lid());
  EXPECT_EQ(m_A.InClient(Choices, m_B.Lid()), "black white ");
  EXPECT_EQ(m_B.InClient(Choices, m_B.Lid()), "black white ");
  const std::string rowsOfB =
      "select count(*) from ZULValues where Column_LID = 0 and Record_LID = " + std::to_string(m_B.Lid());
  EXPECT_EQ(m_B.Query(rowsOfB), Rows{"2"});
  // B's choices outlive a restart of both.
  m_A.Stop();
  m_B.Stop();
  EXPECT_EQ(m_B.InClient(Choices, m_B.Lid()), "black white ");
  EXPECT_EQ(m_A.InClient(Choices, m_B.Lid()), "black white ");
}

TEST_F(RemoteChoices, ChoicesChangedWhileTheOtherServerIsDownArriveOnceWhenItIsBack) {
  m_B.InClient(MakeBergen);
  ASSERT_EQ(m_A.InClient(Introduce, m_B.Port()), m_B.Lid());
  const std::string log = m_A.InClient(
      [](LID lid) {
        const CZulSystemUserScope systemUser;
        Server(lid).SetSyncInterval(1);
        EXPECT_EQ(Choices(lid), "red blue ");
        return Journal::PathFor(JournalKind::Log, lid);
      },
      m_B.Lid());
  m_B.Stop();
  m_A.InClient(ChangeTheShade, m_B.Lid());
  EXPECT_EQ(m_A.InClient(Choices, m_B.Lid()), "blue green ");
  m_A.InClient(
      [](LID lid) {
        const CZulSystemUserScope systemUser;
        const CZulType shade = ShadeOf(lid);
        CZulList<CZulValue> choices = shade.GetValueList();
        choices.push_back(Choice(shade, "white"));
        shade.SetValueList(choices);
      },
      m_B.Lid());
  EXPECT_GT(std::filesystem::file_size(log), kEmptyLogBytes);
  m_A.Kill();
  m_A.Start();
  m_B.Start();

  WaitUntil([&] { return std::filesystem::file_size(log) == kEmptyLogBytes; });
  EXPECT_EQ(m_B.InClient(Choices, m_B.Lid()), "blue green white ");
  EXPECT_EQ(m_B.Query("select StringValue from ZULValues where Column_LID = 0 and Record_LID = " +
                      std::to_string(m_B.Lid()) + " order by StringValue"),
            (Rows{"blue", "green", "white"}));
  EXPECT_EQ(m_A.InClient(Choices, m_B.Lid()), "blue green white ");
}

TEST_F(RemoteChoices, AUserWhoMayNotModifyTheTypeThereChangesNeitherItNorOurCopy) {
  m_B.InClient(MakeBergen);
  m_B.InClient([] {
    const AsAdministrator administrator;
    const CZulUser olaf = CZulUser::MakeUser(CZulServer::LocalServer, "Olaf", /*orExisting=*/false);
    olaf.SetPassword("Olaf's");
    olaf.SetRemoteLoginAllowed(true);
    olaf.DenyModifyType();
  });
  ASSERT_EQ(m_A.InClient(Introduce, m_B.Port()), m_B.Lid());
  m_A.InClient(
      [](LID lid) {
        ASSERT_FALSE(CZulSession::AddServer(Server(lid), "Olaf", "Olaf's").IsNull());
        const CZulType shade = ShadeOf(lid);
        EXPECT_EQ(ErrorOf([&] { shade.AddValue(Choice(shade, "green")); }), Error::CannotModifyTypes);
        EXPECT_THROW(shade.AddValue(Choice(shade, "green")), CZulSecurityException) << "as B raised it";
        EXPECT_EQ(ErrorOf([&] { shade.RemoveValue(shade.GetValueList()[0]); }), Error::CannotModifyTypes);
        EXPECT_EQ(ErrorOf([&] { shade.SetValueList({}); }), Error::CannotModifyTypes);
        EXPECT_EQ(Choices(lid), "red blue ");
      },
      m_B.Lid());
  EXPECT_EQ(m_B.InClient(Choices, m_B.Lid()), "red blue ");
}

}  // namespace
}  // namespace zul::test
