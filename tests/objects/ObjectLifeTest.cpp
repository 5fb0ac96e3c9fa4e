/*
 * Follows objects through their life on a running server: stored on construction, edited through
 * temporary copies, copied as new, deleted and brought back, related to each other and changed in
 * bulk. The test bodies run inside InClient; where a test uses several clients, a DID passes from
 * one to the next as return value and argument, and the next finds the object again by that
 * number. Stopping the server between two clients shows what was really stored. The helpers below
 * log in users and make the objects, so who is logged in after a helper returns matters to the
 * lines that follow it.
 */
#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulContact.h>
#include <zul/objects/CZulObjectListT.h>
#include <zul/objects/CZulProject.h>
#include <zul/objects/CZulTempObjectTemplate.h>
#include <zul/servers/CZulConflictTable.h>
#include <zul/servers/CZulServer.h>
#include <zul/types/CZulAttribute.h>
#include <zul/types/CZulAttributeList.h>
#include <zul/types/CZulKeywordList.h>
#include <zul/types/Keywords.h>

#include "database/FirstRows.h"
#include "servers/SessionStore.h"
#include "support/ServerTest.h"
#include "types/Types.h"

namespace zul::test {
namespace {

using Objects = ServerTest;
using Temporary = CZulTempObjectTemplate<CZulObject>;

const CZulServer& local = CZulServer::LocalServer;

CZulUser Administrator() { return CZulUser(local.GetServerLID(), kAdministratorDID); }

/// A user with these rights of its own, made or found, whose new objects Everyone may read.
CZulUser Ben(int32_t rights) {
  // Lasts until the function returns, so the caller still has to log Ben in to act as him.
  const AsAdministrator administrator;
  const CZulUser ben(local, "Ben", rights, CZulContact(), CZulServer::NoServer, CZulACL::NoACL);
  // Set again after construction because Ben may be one found from an earlier call. The copy test
  // relies on this: its second call takes him from read and create down to read alone.
  ben.SetRights(rights);
  return ben;
}

CZulStringKeyword Company(const char* name) { return CZulStringKeyword(CZulKeyword::Company, name, local); }

// With mustExist set, an unknown number raises Error::InvalidObject rather than giving a null
// object, so callers use the result unchecked.
CZulObject Find(DID did) { return CZulObject::FindObject(local.GetServerLID(), did, /*mustExist=*/true); }

/// A stored object of the administrator's, with a company; its DID.
DID StoreAcme() {
  // This login outlasts the function. Tests that call StoreAcme first go on as the administrator
  // without logging in themselves.
  LogIn(Administrator());
  const CZulObject object(local, CZulACL::NoACL);
  object.AddKeyword(Company("Acme"));
  return object.GetDataID();
}

TEST_F(Objects, AreStoredBeforeTheirConstructorReturns) {
  const DID did = InClient(+[] {
    const DID stored = StoreAcme();
    EXPECT_NE(stored, 0U);
    EXPECT_FALSE(Find(stored).IsTemporary());
    return stored;
  });
  // The server gets no orderly end, so the company can be read below only if it was stored by the
  // time the first client was done.
  KillServer();
  InClient(
      +[](DID stored) {
        LogIn(Administrator());
        EXPECT_EQ(Find(stored).GetStringKeywordValue(CZulKeyword::Company), "Acme");
      },
      did);
}

/// Edits to a temporary copy reach nobody, in this process or another, until the copy is assigned to its object.
TEST_F(Objects, SeeNoEditOfATemporaryCopyUntilItIsAssigned) {
  const DID did = InClient(+[] { return StoreAcme(); });
  // Asks from a client of its own whether the company reads Zenith: false while the copy is
  // unassigned, true once it is assigned, and still true after the server is killed.
  const auto companyElsewhere = [&] {
    return InClient(
        +[](DID stored) {
          LogIn(Administrator());
          return Find(stored).GetStringKeywordValue(CZulKeyword::Company) == "Zenith";
        },
        did);
  };
  InClient(
      +[](DID stored) {
        LogIn(Administrator());
        CZulObject object = Find(stored);
        const Temporary copy(object, /*force=*/false);
        EXPECT_TRUE(copy.IsTemporary());
        // The copy carries the DID of its object although it is temporary, so equal numbers do not
        // mean that edits are shared.
        EXPECT_EQ(copy.GetDataID(), stored);
        copy.ReplaceKeyword(Company("Zenith"));
        copy.AddAttribute(CZulAttribute(LocalType("Clients", Scope::AttributeType)));
        EXPECT_EQ(object.GetStringKeywordValue(CZulKeyword::Company), "Acme");
        EXPECT_FALSE(object.GetAttributes(false).contains(CZulAttribute(LocalType("Clients", Scope::AttributeType))));
      },
      did);
  EXPECT_FALSE(companyElsewhere());
  InClient(
      +[](DID stored) {
        LogIn(Administrator());
        CZulObject object = Find(stored);
        const Temporary copy(object, /*force=*/false);
        copy.ReplaceKeyword(Company("Zenith"));
        copy.AddAttribute(CZulAttribute(LocalType("Clients", Scope::AttributeType)));
        // The assignment is what writes: it carries over the replaced company and the added
        // attribute together, and the target stays a stored object.
        object = copy;
        EXPECT_FALSE(object.IsTemporary());
        EXPECT_EQ(object.GetStringKeywordValue(CZulKeyword::Company), "Zenith");
      },
      did);
  EXPECT_TRUE(companyElsewhere());
  KillServer();
  EXPECT_TRUE(companyElsewhere());
  InClient(
      +[](DID stored) {
        LogIn(Administrator());
        // The attribute is looked up separately, since companyElsewhere looks at the company
        // alone.
        EXPECT_TRUE(
            Find(stored).GetAttributes(false).contains(CZulAttribute(LocalType("Clients", Scope::AttributeType))));
      },
      did);
}

/// Dropping the cache loads a stored object again; a temporary one has nothing to load from and keeps its own.
TEST_F(Objects, ATemporaryCopyKeepsItsEditsWhenItsCacheIsDropped) {
  InClient([] {
    const CZulObject stored = Find(StoreAcme());
    const Temporary copy(stored, /*force=*/false);
    copy.ReplaceKeyword(Company("Zenith"));
    copy.Collapse();
    copy.Fetch();
    // Drops the cache through a list as well, because the bulk call has to spare temporary members
    // just as the call on the single object does.
    CZulObjectListT<CZulObject>{copy}.Collapse();
    EXPECT_EQ(copy.GetStringKeywordValue(CZulKeyword::Company), "Zenith");
    stored.Fetch();
    EXPECT_EQ(stored.GetStringKeywordValue(CZulKeyword::Company), "Acme");
  });
}

TEST_F(Objects, AssignedToATemporaryGiveItTheirContentsAndStayAsTheyAre) {
  InClient([] {
    const CZulObject stored = Find(StoreAcme());
    Temporary draft(Scope::Object, local, CZulACL::NoACL);
    draft.AddKeyword(CZulStringKeyword(CZulKeyword::Title, "Draft", local));
    // Replaces rather than merges: the company arrives and the draft's own title goes. Draft
    // remains temporary and detached, so the Zenith set on it below does not reach the stored
    // object.
    draft = stored;
    EXPECT_TRUE(draft.IsTemporary());
    EXPECT_EQ(draft.GetStringKeywordValue(CZulKeyword::Company), "Acme");
    EXPECT_EQ(draft.GetStringKeywordValue(CZulKeyword::Title), "");
    draft.ReplaceKeyword(Company("Zenith"));
    EXPECT_EQ(stored.GetStringKeywordValue(CZulKeyword::Company), "Acme");
  });
}

/// A copy saved as new is another object, of which the copier owns the list, and which takes the right to create.
TEST_F(Objects, CopiedAsNewAreNewObjectsOfTheCopier) {
  InClient([] {
    const CZulObject original = Find(StoreAcme());
    const CZulUser ben = Ben(CZulEntity::ReadObject | CZulEntity::CreateObject);
    {
      const AsAdministrator administrator;
      // The permission is added to the list taken from the object and takes effect through SetACL.
      // This is done as the administrator, in a block that ends before Ben logs in.
      CZulACL acl = original.GetACL();
      acl.PermitRead(ben);
      original.SetACL(acl);
    }
    LogIn(ben);
    const CZulObject copy(original, /*saveAsNew=*/true, /*onLocalServer=*/false, /*copyTimeBlocking=*/false);
    EXPECT_NE(copy.GetDataID(), 0U);
    EXPECT_NE(copy.GetDataID(), original.GetDataID());
    EXPECT_FALSE(copy.IsTemporary());
    EXPECT_EQ(copy.GetStringKeywordValue(CZulKeyword::Company), "Acme");
    // The contents are copied but the ownership is not: Ben owns the new list, while the original
    // keeps the administrator as its owner.
    EXPECT_TRUE(copy.GetACL().GetOwner() == ben);
    EXPECT_TRUE(original.GetACL().GetOwner() == Administrator());
    // Without the flag it is the same object.
    EXPECT_EQ(CZulObject(original, false, true, true).GetDataID(), original.GetDataID());

    const CZulUser reader = Ben(CZulEntity::ReadObject);
    LogIn(reader);
    // Ben can still read the original, so what fails is the creation. The same call succeeded
    // above while he had CreateObject.
    EXPECT_EQ(ErrorOf([&] { CZulObject(original, true, false, false); }), Error::NoCreateAccess);
  });
}

TEST_F(Objects, ThatAreNotStoredCannotBeFoundOrDeleted) {
  InClient([] {
    LogIn(Administrator());
    const LID lid = local.GetServerLID();
    EXPECT_EQ(ErrorOf([&] { CZulObject::FindObject(lid, 0x7FFFFFF0, /*mustExist=*/true); }), Error::InvalidObject);
    EXPECT_TRUE(CZulObject::FindObject(lid, 0x7FFFFFF0, /*mustExist=*/false).IsNull());
    // Made from no stored object, so there is nothing on the server for Delete to act on.
    const Temporary temporary(Scope::Object, local, CZulACL::NoACL);
    EXPECT_EQ(ErrorOf([&] { temporary.Delete(); }), Error::InvalidObject);
    const CZulObject stored = Find(StoreAcme());
    // Undelete is for deleted objects; on one that is still there it raises an error and does not
    // pass silently.
    EXPECT_EQ(ErrorOf([&] { stored.Undelete(); }), Error::InvalidObject);
  });
}

/// The server remembers an object that it does not have, and is not asked again.
TEST_F(Objects, ThatTheirServerDoesNotHaveAreRememberedAsMissing) {
  InClient([] {
    LogIn(Administrator());
    // Has to be a number that nobody has asked for yet, or the first check of IsVerifiedOID fails.
    // The test above uses another one, 0x7FFFFFF0.
    constexpr DID kMissing = 0x7FFFFF00;
    const CZulObject ghost(local.GetServerLID(), kMissing, Scope::Object);
    // Building an object from its numbers does not ask the server, so nothing is known of it yet.
    EXPECT_FALSE(local.IsVerifiedOID(kMissing));
    EXPECT_EQ(ErrorOf([&] { ghost.GetKeywords(/*excludePrivate=*/false); }), Error::InvalidObject);
    // True here means that the question has been settled, not that the object exists: the failed
    // read has recorded it as missing, and GetACL then fails with the same error.
    EXPECT_TRUE(local.IsVerifiedOID(kMissing));
    EXPECT_EQ(ErrorOf([&] { ghost.GetACL(); }), Error::InvalidObject);
  });
}

TEST_F(Objects, DeletedHaveNoTimeAndComeBackWhenUndeleted) {
  InClient([] {
    const CZulObject stored = Find(StoreAcme());
    const DID did = stored.GetDataID();
    stored.Delete();
    EXPECT_TRUE(stored.IsDeleted());
    EXPECT_TRUE(stored.GetLastModified(/*fetch=*/true).IsNull());
    EXPECT_EQ(ErrorOf([&] { stored.Delete(); }), Error::InvalidObject);
    // One that is in conflict here is not brought back over its conflict copy.
    CZulConflictTable::AddTableEntry(stored);
    EXPECT_EQ(ErrorOf([&] { stored.Undelete(); }), Error::ConflictNotRecorded);
    // The entry has to go first: with it in the table, Undelete raises ConflictNotRecorded, as
    // just shown.
    CZulConflictTable::RemoveTableEntry(stored);
    stored.Undelete();
    EXPECT_EQ(stored.GetDataID(), did);
    EXPECT_EQ(Find(did).GetStringKeywordValue(CZulKeyword::Company), "Acme");
  });
}

TEST_F(Objects, ListTheirRelatedObjectsAndLeaveOutDeletedOnes) {
  InClient([] {
    const CZulObject offer = Find(StoreAcme());
    const CZulObject client = Find(StoreAcme());
    const CZulObject supplier = Find(StoreAcme());
    offer.AddRelatedObject(client);
    offer.AddRelatedObject(supplier);
    // The relation runs one way: the offer names the client, but the client does not name the
    // offer.
    EXPECT_TRUE(offer.IsRelated(client));
    EXPECT_FALSE(client.IsRelated(offer));
    EXPECT_EQ(offer.GetRelatedObjects().size(), 2);
    supplier.Delete();
    // Read again after the deletion; the offer itself was not edited, so the drop from two to one
    // comes from leaving out the deleted supplier.
    const CZulObjectListT<CZulObject> related = offer.GetRelatedObjects();
    ASSERT_EQ(related.size(), 1);
    EXPECT_EQ(related[0].GetDataID(), client.GetDataID());
  });
}

/// A temporary given as a value is named by its numbers: its edits stay its own, in this process and every other.
TEST_F(Objects, RelatedToATemporaryCopyAreRelatedToItsStoredObject) {
  const DID did = InClient(+[] {
    const CZulObject offer = Find(StoreAcme());
    const CZulObject client = Find(StoreAcme());
    const Temporary copy(client, /*force=*/false);
    copy.ReplaceKeyword(Company("Zenith"));
    offer.AddRelatedObject(copy);
    // This temporary has no stored object behind it, so it adds no relation and the list below
    // stays at one.
    offer.AddRelatedObject(Temporary(Scope::Object, local, CZulACL::NoACL));
    const CZulObjectListT<CZulObject> related = offer.GetRelatedObjects();
    EXPECT_TRUE(offer.IsRelated(client));
    // EXPECT rather than ASSERT, because this lambda returns a DID and the ASSERT macros need a
    // function that returns void.
    EXPECT_EQ(related.size(), 1);
    for (const CZulObject& object : related) EXPECT_FALSE(object.IsTemporary());
    return offer.GetDataID();
  });
  InClient(
      +[](DID offer) {
        LogIn(Administrator());
        const CZulObjectListT<CZulObject> related = Find(offer).GetRelatedObjects();
        ASSERT_EQ(related.size(), 1);
        EXPECT_FALSE(related[0].IsTemporary());
        EXPECT_EQ(related[0].GetStringKeywordValue(CZulKeyword::Company), "Acme");
      },
      did);
}

TEST_F(Objects, ProjectsAreObjectsOfTheirOwnScope) {
  InClient([] {
    LogIn(Administrator());
    const CZulProject project(local);
    EXPECT_EQ(project.GetScope(), Scope::Project);
    // Found through the general CZulObject by number alone, so the scope must come from what is
    // stored and not from the C++ type used to ask.
    EXPECT_EQ(Find(project.GetDataID()).GetScope(), Scope::Project);
    const CZulProject copy(project, /*saveAsNew=*/true);
    EXPECT_NE(copy.GetDataID(), project.GetDataID());
    EXPECT_EQ(copy.GetScope(), Scope::Project);
  });
}

/// What a bulk change raised, as it arrived.
std::pair<std::optional<Error>, bool> BulkFailure(const auto& change) {
  try {
    change();
  } catch (const CZulException& failure) {
    // The second member tells whether the exception is exactly a CZulException. Since it is caught
    // by reference, typeid sees its real class, and a derived one gives false.
    return {failure.GetType(), typeid(failure) == typeid(CZulException)};
  }
  // No error and false mean that the change went through without raising anything.
  return {std::nullopt, false};
}

/// A bulk change goes on past a member that refuses it, and then raises the last refusal as a plain exception.
TEST_F(Objects, InAListAllTakeAChangeThatSomeRefuse) {
  InClient([] {
    const CZulObject others = Find(StoreAcme());
    const CZulUser ben = Ben(CZulEntity::ReadObject | CZulEntity::CreateObject | CZulEntity::ModifyObject);
    LogIn(ben);
    const CZulObject first(local, CZulACL::NoACL);
    const CZulObject last(local, CZulACL::NoACL);
    const CZulStringKeyword title(CZulKeyword::Title, "Offer", local);
    // The administrator's object stands between Ben's two, so a title on the last one proves that
    // the loop went on after the refusal.
    const CZulObjectListT<CZulObject> list{first, others, last};
    EXPECT_EQ(BulkFailure([&] { list.AddKeyword(title); }), std::pair(std::optional(Error::NoModifyAccess), true));
    EXPECT_TRUE(first.FindKeyword(title));
    EXPECT_TRUE(last.FindKeyword(title));
    EXPECT_FALSE(others.FindKeyword(title));
    // Both members refuse, for different reasons: the first lacks modify access, the second is no
    // object. InvalidObject coming out shows that the later refusal wins.
    const CZulObjectListT<CZulObject> twice{others, CZulObject::NoObject};
    EXPECT_EQ(BulkFailure([&] { twice.AddKeyword(title); }).first, Error::InvalidObject);
    // An empty list has no member that could refuse, so nothing is raised.
    EXPECT_EQ(BulkFailure([&] { CZulObjectListT<CZulObject>{}.AddKeyword(title); }).first, std::nullopt);
  });
}

/// The links that the object has, as read back.
size_t LinksOf(DID holder) {
  const AsAdministrator administrator;
  const CZulObject object = CZulObject::FindObject(CZulServer::GetLocalLID(), holder, /*mustExist=*/true);
  // The keyword given names the type whose values are wanted; its NoOID value does not narrow the
  // search, as the link to a real object is counted too.
  return object.GetKeywords(CZulOIDKeyword(LocalType("Link", Scope::OIDType), CZulOID::NoOID)).size();
}

// A value that names a deleted object is not read back, but its row stays with its sequence.
TEST_F(Objects, AValueAddedBesideOneThatNamesADeletedObjectIsStored) {
  const DID holder = InClient([] {
    const AsAdministrator administrator;
    const CZulType link = LocalType("Link", Scope::OIDType);
    const CZulObject object(CZulServer::LocalServer, CZulACL::NoACL);
    const CZulObject gone(CZulServer::LocalServer, CZulACL::NoACL);
    object.AddKeyword(CZulOIDKeyword(link, gone));
    gone.Delete();
    return object.GetDataID();
  });
  // After the restart the object is read from its rows, without the link to the deleted object. A
  // sequence number chosen from the values read back alone could then collide with the row that is
  // still there.
  RestartServer();
  InClient(
      [](DID object) {
        const AsAdministrator administrator;
        const CZulObject kept(CZulServer::LocalServer, CZulACL::NoACL);
        CZulObject::FindObject(CZulServer::GetLocalLID(), object, /*mustExist=*/true)
            .AddKeyword(CZulOIDKeyword(LocalType("Link", Scope::OIDType), kept));
      },
      holder);
  // Restarted once more so that the count comes from stored rows and not from what the server
  // still held in memory.
  RestartServer();
  // One, not two: the link to the kept object is read back, the one to the deleted object is not.
  EXPECT_EQ(InClient(LinksOf, holder), 1U);
}

}  // namespace
}  // namespace zul::test
