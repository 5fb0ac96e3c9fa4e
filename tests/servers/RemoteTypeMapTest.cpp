#include <string>

#include <zul/directory/CZulACL.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/servers/CZulSession.h>
#include <zul/servers/CZulTCPIPServer.h>
#include <zul/types/CZulType.h>

#include "support/PeerServers.h"
#include "types/Types.h"

namespace zul::test {
namespace {

using RemoteTypeMap = PeerServerTest;

constexpr const char* kPassword = "Nine Lighthouses";

/// On B, Ingrid, who may make types and log in from elsewhere, and a shade that is a number.
void MakeBergen() {
  MakeTrustedUser("Ingrid", kPassword);
  LocalType("Shade", Scope::IntegerType);
}

/// On A, a shade that is a text, below a colour.
CZulType OurShade() {
  const AsAdministrator administrator;
  const CZulType colour = LocalType("Colour", Scope::StringType);
  return CZulType("Shade", Scope::StringType, CZulServer::LocalServer, colour, CZulACL::NoACL);
}

/// Each of the server's types that are not predefined, as "name:parent ".
std::string Types(LID lid) {
  std::string types;
  for (const CZulType& type : CZulType::GetTypes(Server(lid))) {
    if (type.IsPredefined()) continue;
    const CZulType parent = type.GetParent();
    types += type.GetName().ToUtf8() + ":" + (parent.IsNull() ? "" : parent.GetName().ToUtf8()) + " ";
  }
  return types;
}

TEST_F(RemoteTypeMap, ATypeIsMappedToAnotherServerWithItsParentUnderAFreeName) {
  m_B.InClient(MakeBergen);
  ASSERT_EQ(m_A.InClient(Introduce, m_B.Port()), m_B.Lid());
  m_A.InClient(
      [](LID lid) {
        const CZulType shade = OurShade();
        EXPECT_EQ(ErrorOf([&] { shade.MapTypeToServer(Server(lid)); }), Error::InvalidUser) << "nobody there";
        ASSERT_FALSE(CZulSession::AddServer(Server(lid), "Ingrid", kPassword).IsNull());
        const CZulType mapped = shade.MapTypeToServer(Server(lid));
        EXPECT_EQ(mapped.GetLocationID(), lid);
        EXPECT_EQ(mapped.GetName().ToUtf8(), "Shade.copy");
        EXPECT_EQ(mapped.GetScope(), Scope::StringType);
        EXPECT_EQ(shade.MapTypeToServer(Server(lid)), mapped) << "found the second time";
        EXPECT_EQ(shade.MapTypeToServer(CZulServer::LocalServer), shade);
      },
      m_B.Lid());
  const std::string expected = "Colour: Shade: Shade.copy:Colour ";
  EXPECT_EQ(m_B.InClient(Types, m_B.Lid()), expected);
  EXPECT_EQ(m_A.InClient(Types, m_B.Lid()), expected);
}

}  // namespace
}  // namespace zul::test
