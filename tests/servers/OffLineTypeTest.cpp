// Types that a server makes for another while that one is away, and the values of them that follow.

#include <string>

#include <zul/directory/CZulACL.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulContact.h>
#include <zul/objects/CZulObject.h>
#include <zul/servers/CZulServer.h>
#include <zul/servers/CZulSession.h>
#include <zul/types/CZulType.h>
#include <zul/types/Keywords.h>

#include "support/PeerServers.h"
#include "support/Wait.h"
#include "types/Types.h"

namespace zul::test {
namespace {

using OffLineType = PeerServerTest;

constexpr const char* kPassword = "Nine Lighthouses";

/// The server's string type of that name, made there when it has none.
CZulType StringType(LID lid, const char* name) {
  return CZulType(name, Scope::StringType, Server(lid), CZulType::NoType, CZulACL::NoACL);
}

/// On B: Ingrid, who may do anything and log in from elsewhere, and her contact of the harbour.
DID MakeBergen() {
  LogIn(MakeTrustedUser("Ingrid", kPassword));
  const CZulContact harbour(CZulServer::LocalServer, CZulACL::NoACL);
  harbour.ReplaceKeyword(Company(CZulServer::GetLocalLID(), "Harbour"));
  return harbour.GetDataID();
}

/// As Ingrid, logged in on B from A, once B is away: a hobby for B's contact, and a new contact of B's with a pet,
/// each of a type of B's that A makes meanwhile. Returns the new contact.
DID AddHobbyAndPet(LID b, DID contact) {
  EXPECT_FALSE(CZulSession::AddServer(Server(b), "Ingrid", kPassword).IsNull());
  Reach("logged in");
  Await("B is away");
  CZulObject::FindObject(b, contact, /*mustExist=*/true)
      .AddKeyword(CZulStringKeyword(StringType(b, "Hobby"), CZulString("Sailing")));
  const CZulContact pet(Server(b), CZulACL::NoACL);
  pet.AddKeyword(CZulStringKeyword(StringType(b, "Pet"), CZulString("Cat")));
  EXPECT_TRUE(Server(b).OffLine());
  return pet.GetDataID();
}

/// Each text of the contact, as "_Company=Harbour Hobby@12=Sailing ", with the DID of each type that is not
/// predefined; "missing" when the server has no such contact.
std::string ValuesOf(LID b, DID contact) {
  const CZulSystemUserScope systemUser;
  const CZulObject object = CZulObject::FindObject(b, contact, /*mustExist=*/false);
  if (object.IsNull()) return "missing";
  std::string values;
  for (const CZulStringKeyword value : object.GetKeywords(Scope::StringType)) {
    const CZulType type = value.GetType();
    values += type.GetName().ToUtf8();
    if (!type.IsPredefined()) values += "@" + std::to_string(type.GetDataID());
    values += "=" + value.GetValue().ToUtf8() + " ";
  }
  return values;
}

/// The DIDs of the server's types of these names, as "Hobby@12 Pet@13 ".
std::string TypesOf(LID b) {
  std::string types;
  for (const char* name : {"Hobby", "Pet"}) {
    const CZulType type = CZulType::FindType(CZulType::MakeInternalName(name), Server(b));
    types += std::string(name) + "@" + (type.IsNull() ? std::string("none") : std::to_string(type.GetDataID())) + " ";
  }
  return types;
}

TEST_F(OffLineType, ValuesOfTypesMadeWhileTheirServerIsAwayReachItUnderTheTypesThatItThenHas) {
  const DID harbour = m_B.InClient(MakeBergen);
  const LID b = m_A.InClient(Introduce, m_B.Port());
  m_A.InClient(CopyEverything, b);
  auto ingrid = m_A.SpawnClient(AddHobbyAndPet, b, harbour);
  Await("logged in");
  m_B.Stop();
  Reach("B is away");
  const DID pet = ingrid.Wait();
  const std::string types = m_A.InClient(TypesOf, b);
  const std::string hobby = m_A.InClient(ValuesOf, b, harbour);
  const std::string cat = m_A.InClient(ValuesOf, b, pet);
  ASSERT_THAT(types, testing::MatchesRegex("Hobby@[0-9]+ Pet@[0-9]+ "));
  ASSERT_THAT(hobby, testing::MatchesRegex("_Company=Harbour Hobby@[0-9]+=Sailing "));
  ASSERT_THAT(cat, testing::MatchesRegex("Pet@[0-9]+=Cat "));

  m_B.Start();
  ASSERT_TRUE(m_A.InClient(GoOnLine, b));
  EXPECT_THAT(m_A.Log(), testing::Not(testing::HasSubstr("ReplayLog failure")));
  for (PeerServer* server : {&m_A, &m_B}) {
    server->Stop();
    server->Start();
  }
  EXPECT_EQ(m_B.InClient(TypesOf, b), types);
  for (PeerServer* server : {&m_B, &m_A}) {
    EXPECT_EQ(server->InClient(ValuesOf, b, harbour), hobby) << "on " << server->Lid();
    EXPECT_EQ(server->InClient(ValuesOf, b, pet), cat) << "on " << server->Lid();
  }
}

}  // namespace
}  // namespace zul::test
