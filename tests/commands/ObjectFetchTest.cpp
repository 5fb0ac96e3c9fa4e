#include <string>
#include <utility>

#include <zul/objects/CZulObject.h>
#include <zul/objects/CZulTempObjectTemplate.h>
#include <zul/types/Keywords.h>

#include "commands/object/FetchCommands.h"
#include "support/ServerTest.h"
#include "types/Types.h"

namespace zul::test {
namespace {

using ObjectFetch = ServerTest;
using Predefined = CZulKeyword::Predefined;

std::pair<LID, DID> StoreCompany(std::string company) {
  const AsAdministrator administrator;
  CZulTempObjectTemplate<CZulObject> draft(Scope::Object, CZulServer::LocalServer, CZulACL::NoACL);
  draft.AddKeywordP(CZulStringKeyword(Predefined::Company, company, CZulServer::LocalServer));
  const CZulObject stored(draft, /*saveAsNew=*/true, /*onLocalServer=*/false, /*copyTimeBlocking=*/false);
  return {stored.GetLocationID(), stored.GetDataID()};
}

std::string CompanyOf(const CZulObject& object) {
  const CZulKeyword company = CZulStringKeyword(Predefined::Company, "", CZulServer::LocalServer);
  return CZulStringKeyword(object.GetFirstKeyword(company)).GetValue().ToUtf8();
}

std::string CachedCompany(LID lid, DID did) {
  const AsAdministrator administrator;
  return CompanyOf(CZulObject::FindObject(lid, did, /*mustExist=*/true));
}

TEST_F(ObjectFetch, ReadsTheDatabaseUnlessTheCachedDataWillDo) {
  const auto [lid, did] = InClient(StoreCompany, std::string("Acme"));
  RestartServer();
  EXPECT_EQ(InClient(CachedCompany, lid, did), "Acme");
  Query("update ZULObjects set _Company = 'Changed elsewhere' where OID_DID = " + std::to_string(did));

  InClient(
      [](LID objectLID, DID objectDID) {
        const AsAdministrator administrator;
        const CZulObject object = CZulObject::FindObject(objectLID, objectDID, /*mustExist=*/true);
        CZulObjectFetchCmd(object, /*returnData=*/true, /*noLocalRead=*/false).SendLocal();
        EXPECT_EQ(CompanyOf(object), "Acme");
        CZulObjectFetchCmd(object, /*returnData=*/false, /*noLocalRead=*/false).SendLocal();
        EXPECT_EQ(CompanyOf(object), "Changed elsewhere");
      },
      lid, did);
}

TEST_F(ObjectFetch, AMissingRowIsNoObjectAndVerifyingItMakesTheServerForgetIt) {
  const auto [lid, did] = InClient(StoreCompany, std::string("Acme"));
  RestartServer();
  InClient(
      [](LID objectLID, DID objectDID) {
        const AsAdministrator administrator;
        const CZulObject missing(objectLID, objectDID + 1000, Scope::Object);
        EXPECT_EQ(ErrorOf([&] { CZulObjectFetchCmd(missing, true, false).SendLocal(); }), Error::InvalidObject);
        EXPECT_EQ(ErrorOf([&] { CZulObjectFetchCmd(missing, true, /*noLocalRead=*/true).SendLocal(); }),
                  Error::InvalidObject);

        const auto gone = CZulObjectVerifyCmd(objectLID, objectDID + 1000).SendLocal();
        EXPECT_FALSE(gone->Exists());
        EXPECT_EQ(gone->GetScope(), Scope::NoScope);
        EXPECT_EQ(gone->LastModified(), CZulDateTime::NoDate);

        const auto there = CZulObjectVerifyCmd(objectLID, objectDID).SendLocal();
        EXPECT_TRUE(there->Exists());
        EXPECT_EQ(there->GetScope(), Scope::Object);
        EXPECT_NE(there->LastModified(), CZulDateTime::NoDate);
      },
      lid, did);
}

}  // namespace
}  // namespace zul::test
