/*
 * Deletes objects on a running server and checks who may do so, what listeners and lookups then
 * see, and which rows remain. The tests that use InClient work through a client and look at the
 * tables afterwards with Query. ObjectDeleteRows instead runs a command straight on a database
 * filled by hand. The helpers for users and objects change who is logged in, so a test logs in its
 * own user after calling them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulContact.h>
#include <zul/objects/CZulObject.h>
#include <zul/servers/CZulServer.h>
#include <zul/types/CZulAttribute.h>
#include <zul/types/CZulType.h>
#include <zul/types/Keywords.h>
#include <zul/values/CZulDIDMap.h>

#include "commands/object/DeleteCommands.h"
#include "database/DatabaseTest.h"
#include "database/FirstRows.h"
#include "servers/SessionStore.h"
#include "support/Listener.h"
#include "support/ServerTest.h"
#include "types/Types.h"

namespace zul::test {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;

const CZulServer& local = CZulServer::LocalServer;

CZulUser Administrator() { return CZulUser(local.GetServerLID(), kAdministratorDID); }

/// Made by the administrator, who is then logged in.
CZulUser Ben(int32_t rights) {
  LogIn(Administrator());
  const CZulUser ben(local, "Ben", rights, CZulContact(), CZulServer::NoServer, CZulACL::NoACL);
  ben.SetRights(rights);
  return ben;
}

/// An object of the administrator's with a category and a company, which `acl` protects.
CZulObject StoreCard(const CZulACL& acl) {
  // Leaves the administrator logged in, whoever was before. A test of another user's rights has to
  // log that user in after this call.
  LogIn(Administrator());
  const CZulObject card(local, acl);
  card.AddAttribute(CZulAttribute(LocalType("Clients", Scope::AttributeType)));
  card.AddKeyword(CZulStringKeyword(CZulKeyword::Company, "Acme", local));
  return card;
}

std::string Count(const std::string& table, const std::string& column, DID did) {
  return "select count(*) from " + table + " where " + column + " = " + std::to_string(did);
}

using ObjectDelete = ServerTest;

TEST_F(ObjectDelete, TakesTheObjectWithItsRowsAndIsHeard) {
  const DID did = InClient(+[] {
    Listener listener(Notification::ObjectDeleted, /*polled=*/true);
    const CZulObject card = StoreCard(CZulACL::NoACL);
    // Kept from before the deletion, because the lookups and queries that follow need the number.
    const DID stored = card.GetDataID();
    const CZulType clients = LocalType("Clients", Scope::AttributeType);
    // Shows that the category did find the object, without which the same check after the deletion
    // would prove nothing.
    EXPECT_TRUE(clients.GetDIDs(local).FindDID(stored));
    card.Delete();
    EXPECT_TRUE(card.IsDeleted());
    EXPECT_FALSE(clients.GetDIDs(local).FindDID(stored)) << "the category no longer finds it";
    EXPECT_TRUE(CZulObject::FindObject(local.GetServerLID(), stored, /*mustExist=*/false).IsNull());
    EXPECT_THAT(listener.Poll(), ElementsAre("ObjectDeleted " + std::to_string(stored)));
    // The handle outlives the object, and a second deletion through it is an error, not a silent
    // success.
    EXPECT_EQ(ErrorOf([&] { card.Delete(); }), Error::InvalidObject);
    return stored;
  });
  // The server gets no orderly end, so the deletion must hold by what was already kept. The next
  // client looks the object up again before the rows are counted.
  KillServer();
  InClient(
      +[](DID stored) {
        LogIn(Administrator());
        EXPECT_TRUE(CZulObject::FindObject(local.GetServerLID(), stored, /*mustExist=*/false).IsNull());
      },
      did);
  EXPECT_EQ(Query(Count("ZULObjects", "OID_DID", did)), Rows{"0"});
  EXPECT_EQ(Query(Count("ZULValues", "Record_DID", did)), Rows{"0"});
}

TEST_F(ObjectDelete, NeedsTheRightToDeleteObjectsAndTheObjectsLeave) {
  InClient([] {
    struct Row {
      int32_t rights;
      bool listPermits;
      std::optional<Error> error;
    };
    // The user's right and the object's list must both permit it: each of the first two rows lacks
    // one of them, and either lack gives the same error.
    const Row rows[] = {
        {CZulEntity::kAllRights & ~CZulEntity::DeleteObject, true, Error::NoDeleteAccess},
        {CZulEntity::kAllRights, false, Error::NoDeleteAccess},
        {CZulEntity::kAllRights, true, std::nullopt},
    };
    for (const Row& row : rows) {
      const CZulUser ben = Ben(row.rights);
      CZulACL acl;
      acl.PermitModify(Administrator());
      acl.PermitRead(ben);
      acl.PermitDelete(ben, row.listPermits);
      const CZulObject card = StoreCard(acl);
      // Has to follow StoreCard, which logged in the administrator; otherwise the deletion would
      // be tried with the wrong user's rights.
      LogIn(ben);
      EXPECT_EQ(ErrorOf([&] { card.Delete(); }), row.error);
      EXPECT_EQ(card.IsDeleted(), !row.error);
      if (row.error) {
        // A refused deletion leaves the object's values in place as well.
        EXPECT_EQ(card.GetStringKeywordValue(CZulKeyword::Company), "Acme");
      }
    }
  });
}

/// Our database with rows of two servers' objects: of the server 7 a copy, one of our own objects that has a value of
/// a type of 7, and a conflict copy; of the server 8 a copy. Each object has one value, of its own locality.
class ObjectDeleteRows : public DatabaseTest {
 protected:
  ObjectDeleteRows() {
    // Local is 0 for a copy, 1 for a server's own object and 2 for a conflict copy. The DID 1000
    // occurs under both servers, so a deletion that looked at the DID alone would take a row of 8
    // too.
    m_Database.Run(
        "insert into ZULObjects (OID_Type, OID_LID, OID_DID, Local) values "
        "(1, 7, 1000, 0), (1, 7, 1001, 1), (1, 7, 1002, 2), (1, 8, 1000, 0)");
    m_Database.Run(
        "insert into ZULValues (Record_LID, Record_DID, Column_LID, Column_DID, SequenceNumber, Column_Type, Local) "
        "values (7, 1000, 7, 2000, 0, 2, 0), (7, 1001, 1, 2001, 0, 2, 1), (7, 1002, 7, 2000, 0, 2, 2), "
        "(8, 1000, 8, 2000, 0, 2, 0)");
  }

  /// "LID/DID" for each object, and "LID/DID:column" for each value.
  std::vector<std::string> Rows() {
    // Both queries are ordered, and the objects come before the values, so the result can be
    // compared as a list.
    std::vector<std::string> rows =
        Column("select OID_LID || '/' || OID_DID from ZULObjects order by OID_LID, OID_DID");
    for (const std::string& value : Column("select Record_LID || '/' || Record_DID || ':' || Column_DID from ZULValues "
                                           "order by Record_LID, Record_DID")) {
      rows.push_back(value);
    }
    return rows;
  }
};

TEST_F(ObjectDeleteRows, DeletingAllOfAServerKeepsItsConflictCopiesUnlessAsked) {
  struct Row {
    bool conflicts;
    std::vector<std::string> left;
  };
  // The second row starts from what the first one left, as the database is not filled again. First
  // the copy 7/1000 goes with its value, then the conflict copy 7/1002 with its own; 7/1001 and
  // the object of 8 stay both times.
  const Row rows[] = {
      {false, {"7/1001", "7/1002", "8/1000", "7/1001:2001", "7/1002:2000", "8/1000:2000"}},
      {true, {"7/1001", "8/1000", "7/1001:2001", "8/1000:2000"}},
  };
  for (const Row& row : rows) {
    CZulObjectDeleteAllCmd(7, row.conflicts).RunOn(m_Database);
    EXPECT_THAT(Rows(), ElementsAreArray(row.left)) << row.conflicts;
  }
}

TEST_F(ObjectDelete, SparesTheContactOfAUser) {
  InClient([] {
    const CZulSystemUserScope systemUser;
    LogIn(Administrator());
    // Making a user also makes a contact. It can't be deleted by itself, not even by the
    // administrator within the system user's scope.
    const CZulContact contact = CZulUser::MakeUser(local, "Olaf", /*orExisting=*/false).GetContact();
    ASSERT_FALSE(contact.IsNull());
    EXPECT_EQ(ErrorOf([&] { contact.Delete(); }), Error::ContactBelongsToUser);
    EXPECT_FALSE(contact.IsDeleted());
  });
}

}  // namespace
}  // namespace zul::test
