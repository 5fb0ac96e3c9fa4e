/*
 * Checks what fetching one object reads, the data the server has loaded or the rows of the
 * database, and what follows for its values, types and date indexes. The helpers run through
 * InClient and hand back plain location and data ids, with which a later client finds the object
 * again. Tests restart the server so that an object has to be loaded anew, and use Query to change
 * rows behind the server's back. The value a fetch brings then tells its source: the old text
 * comes from the loaded data, the new one from the row.
 */
#include <string>
#include <utility>

#include <zul/objects/CZulObject.h>
#include <zul/objects/CZulTempObjectTemplate.h>
#include <zul/types/Keywords.h>
#include <zul/values/CZulDIDMap.h>

#include "commands/object/FetchCommands.h"
#include "support/ServerTest.h"
#include "types/Types.h"

namespace zul::test {
namespace {

using ObjectFetch = ServerTest;
using Predefined = CZulKeyword::Predefined;

// The constructor that takes the draft does the storing. The handle ends with the function, so the
// ids are returned in its place.
std::pair<LID, DID> StoreCompany(std::string company) {
  const AsAdministrator administrator;
  CZulTempObjectTemplate<CZulObject> draft(Scope::Object, CZulServer::LocalServer, CZulACL::NoACL);
  draft.AddKeywordP(CZulStringKeyword(Predefined::Company, company, CZulServer::LocalServer));
  const CZulObject stored(draft, /*saveAsNew=*/true, /*onLocalServer=*/false, /*copyTimeBlocking=*/false);
  return {stored.GetLocationID(), stored.GetDataID()};
}

std::string CompanyOf(const CZulObject& object) {
  // The probe serves for its type; the text returned is that of the object's own value.
  const CZulKeyword company = CZulStringKeyword(Predefined::Company, "", CZulServer::LocalServer);
  return CZulStringKeyword(object.GetFirstKeyword(company)).GetValue().ToUtf8();
}

std::string CachedCompany(LID lid, DID did) {
  const AsAdministrator administrator;
  return CompanyOf(CZulObject::FindObject(lid, did, /*mustExist=*/true));
}

// With returnData=true the fetch is content with what the server has loaded; with returnData=false
// it goes to the row. So the two fetches below give Acme first and Changed elsewhere second.
TEST_F(ObjectFetch, ReadsTheDatabaseUnlessTheCachedDataWillDo) {
  const auto [lid, did] = InClient(StoreCompany, std::string("Acme"));
  RestartServer();
  // Loads the object into the restarted server. Without this read the update below would come
  // before the first load, and there would be no older text to tell the loaded data from the row.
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
        // Built from ids alone, with a data id 1000 past the stored one, so it is left to the
        // fetch to find out that there is no such row.
        const CZulObject missing(objectLID, objectDID + 1000, Scope::Object);
        EXPECT_EQ(ErrorOf([&] { CZulObjectFetchCmd(missing, true, false).SendLocal(); }), Error::InvalidObject);
        EXPECT_EQ(ErrorOf([&] { CZulObjectFetchCmd(missing, true, /*noLocalRead=*/true).SendLocal(); }),
                  Error::InvalidObject);

        // Verifying reports a missing object in its result and raises no error. The stored object,
        // asked in the same way, shows that these three answers are not given for everything.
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

// Both are GMT. StoreDated also uses the end as the due date, so one window of a day finds the
// object in both date indexes.
const CZulDateTime kStart(2026, 12, 28, 9, 30, 0, /*local=*/false);
const CZulDateTime kEnd(2026, 12, 28, 11, 0, 0, /*local=*/false);

CZulType Native(const char* name) { return CZulType::FindType(name, CZulServer::LocalServer); }

// The note goes to a row of ZULValues, while the company, the range and the due date are columns
// of the object's row in ZULObjects. That is why the test below needs two statements to take them
// away.
std::pair<LID, DID> StoreDated() {
  const AsAdministrator administrator;
  const CZulServer& here = CZulServer::LocalServer;
  CZulTempObjectTemplate<CZulObject> draft(Scope::Object, here, CZulACL::NoACL);
  draft.AddKeywordP(CZulStringKeyword(Predefined::Company, "Acme", here));
  draft.AddKeywordP(CZulStringKeyword(LocalType("Note", Scope::StringType), "Call back"));
  draft.AddKeywordP(CZulDateTimeRangeKeyword(Predefined::Time_Range, CZulDateTimeRange(kStart, kEnd), here));
  draft.AddKeywordP(CZulDateTimeKeyword(Predefined::Due_Date, kEnd, here));
  const CZulObject stored(draft, /*saveAsNew=*/true, /*onLocalServer=*/false, /*copyTimeBlocking=*/false);
  return {stored.GetLocationID(), stored.GetDataID()};
}

/// What finds the object, once it is loaded: its types, and the indexes of ranges and due dates.
std::string FiledUnder(LID lid, DID did, bool fetchAgain) {
  const AsAdministrator administrator;
  const CZulObject object = CZulObject::FindObject(lid, did, /*mustExist=*/true);
  // Has the values loaded before the indexes are asked; after a restart there is nothing to find
  // until then.
  object.GetKeywords(/*excludePrivate=*/false);
  if (fetchAgain) CZulObjectFetchCmd(object, /*returnData=*/false, /*noLocalRead=*/false).SendLocal();
  const CZulServer& here = CZulServer::LocalServer;
  // Midnight to midnight GMT, which takes in the range from 9:30 to 11:00 and the due date at
  // 11:00.
  const CZulDateTimeRange day(CZulDateTime(2026, 12, 28, 0, 0, 0, false), CZulDateTime(2026, 12, 29, 0, 0, 0, false));
  std::string filed;
  // Names are added in the order of the calls below, so the whole result compares as one text. An
  // index without the object leaves its name out.
  const auto add = [&](const char* name, const CZulDIDMap& dids) {
    if (dids.FindDID(did)) filed += std::string(name) + " ";
  };
  add("note", LocalType("Note", Scope::StringType).GetDIDs(here));
  add("company", Native("_Company").GetDIDs(here));
  add("range", Native("_Time_Range").GetEventDIDsInDateRange(day));
  add("due", Native("_Due_Date").GetTodoDIDsInDateRange(day));
  return filed;
}

// The filing is checked in the server that stored the object, then after a restart, when it has to
// come from the rows, and last after values have gone from the database.
TEST_F(ObjectFetch, TheTypesAndDateIndexesFollowTheValuesThatAreRead) {
  const auto [lid, did] = InClient(StoreDated);
  EXPECT_EQ(InClient(FiledUnder, lid, did, /*fetchAgain=*/false), "note company range due ");
  RestartServer();
  EXPECT_EQ(InClient(FiledUnder, lid, did, /*fetchAgain=*/false), "note company range due ");

  const std::string row = " where Record_DID = " + std::to_string(did);
  // The company is the one value left in place, so the fetch must take the object out of three
  // lists and keep it in the fourth.
  Query("delete from ZULValues" + row);
  Query("update ZULObjects set _Time_Range_Start = null, _Time_Range_Finish = null, _Due_Date = null where OID_DID = " +
        std::to_string(did));
  EXPECT_EQ(InClient(FiledUnder, lid, did, /*fetchAgain=*/true), "company ");
}

// Each round changes the company and at once asks for the row. If the row were read before the
// queued change reached it, round 5 would bring back "Acme 4" in place of "Acme 5". Twenty rounds
// give that order of events more than one chance to show.
TEST_F(ObjectFetch, NeverUndoesAChangeThatIsStillQueued) {
  const auto [lid, did] = InClient(StoreCompany, std::string("Acme"));
  InClient(
      [](LID objectLID, DID objectDID) {
        const AsAdministrator administrator;
        const CZulObject object = CZulObject::FindObject(objectLID, objectDID, /*mustExist=*/true);
        for (int round = 0; round < 20; ++round) {
          const std::string company = "Acme " + std::to_string(round);
          object.ReplaceKeyword(CZulStringKeyword(Predefined::Company, company, CZulServer::LocalServer));
          CZulObjectFetchCmd(object, /*returnData=*/false, /*noLocalRead=*/false).SendLocal();
          ASSERT_EQ(CompanyOf(object), company);
        }
      },
      lid, did);
}

TEST_F(ObjectFetch, LeavesOutAnIdentifierThatNamesNothing) {
  const auto [lid, did] = InClient(StoreCompany, std::string("Acme"));
  const DID colleague = InClient([] { return LocalType("Colleague", Scope::OIDType).GetDataID(); });
  RestartServer();
  // Gives the object a Colleague value that points at data id 99999. The row is written after the
  // restart and before the first lookup, so the load itself meets it.
  Query(
      "insert into ZULValues (Record_LID, Record_DID, Column_LID, Column_DID, SequenceNumber, Column_Type, "
      "IDValue_Type, IDValue_LID, IDValue_DID, Local) values (" +
      std::to_string(lid) + ", " + std::to_string(did) + ", " + std::to_string(lid) + ", " + std::to_string(colleague) +
      ", 0, 4, 1, " + std::to_string(lid) + ", 99999, 1)");
  InClient(
      [](LID objectLID, DID objectDID) {
        const AsAdministrator administrator;
        const CZulObject object = CZulObject::FindObject(objectLID, objectDID, /*mustExist=*/true);
        // The company alone is left: the identifier is dropped and does not make the load fail.
        EXPECT_EQ(object.GetKeywords(/*excludePrivate=*/false).size(), 1);
        EXPECT_EQ(CompanyOf(object), "Acme");
      },
      lid, did);
}

}  // namespace
}  // namespace zul::test
