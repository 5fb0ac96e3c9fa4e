#include <string>

#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulObject.h>
#include <zul/servers/CZulSession.h>
#include <zul/types/CZulKeywordList.h>
#include <zul/types/CZulType.h>
#include <zul/types/Keywords.h>

#include "support/PeerServers.h"
#include "types/Types.h"

namespace zul::test {
namespace {

using RemoteValueRights = PeerServerTest;

constexpr const char* kPassword = "Fjord";

CZulType GradeOf(LID lid) {
  for (const CZulType& type : CZulType::GetTypes(Server(lid))) {
    if (type.GetName() == CZulString("Grade")) return type;
  }
  return CZulType::NoType;
}

/// The grades of the object on server `lid`, as the system sees them here.
std::string Grades(LID lid, DID did) {
  const CZulSystemUserScope systemUser;
  std::string texts;
  const CZulObject object = CZulObject::FindObject(lid, did, /*mustExist=*/true);
  for (const CZulKeyword& grade : object.GetKeywords(CZulStringKeyword(GradeOf(lid), ""))) {
    texts += CZulStringKeyword(grade).GetValue().ToUtf8() + " ";
  }
  return texts;
}

/// On B: Olaf, who may log in from elsewhere, and an object that he may read and modify, graded A by the
/// administrator with a type that lets Olaf read its values only.
DID MakeOnB() {
  const CZulUser olaf = MakeTrustedUser("Olaf", kPassword);
  const AsAdministrator administrator;
  const CZulType grade = LocalType("Grade", Scope::StringType);
  CZulACL readOnly = grade.GetACL();
  readOnly.PermitRead(olaf);
  grade.SetACL(readOnly);
  CZulACL acl;
  acl.PermitRead(olaf);
  acl.PermitModify(olaf);
  const CZulObject object(CZulServer::LocalServer, acl);
  object.AddKeyword(CZulStringKeyword(grade, "A"));
  return object.GetDataID();
}

TEST_F(RemoteValueRights, TheObjectsServerRefusesWhatTheTypeDoesNotLetAnotherServersUserDo) {
  const DID did = m_B.InClient(MakeOnB);
  ASSERT_EQ(m_A.InClient(Introduce, m_B.Port()), m_B.Lid());
  m_A.InClient(
      [](LID lid, DID object) {
        ASSERT_FALSE(CZulSession::AddServer(Server(lid), "Olaf", kPassword).IsNull());
        const CZulObject copy = CZulObject::FindObject(lid, object, /*mustExist=*/true);
        const CZulType grade = GradeOf(lid);
        EXPECT_EQ(ErrorOf([&] { copy.AddKeyword(CZulStringKeyword(grade, "B")); }), Error::NoCreateAccess);
        EXPECT_EQ(ErrorOf([&] { copy.RemoveKeyword(CZulStringKeyword(grade, "A")); }), Error::NoDeleteAccess);
        EXPECT_EQ(ErrorOf([&] { copy.SetKeywords({CZulStringKeyword(grade, "C")}); }), Error::NoCreateAccess);
        EXPECT_EQ(Grades(lid, object), "A ");
      },
      m_B.Lid(), did);
  EXPECT_EQ(m_B.InClient(Grades, m_B.Lid(), did), "A ");
}

}  // namespace
}  // namespace zul::test
