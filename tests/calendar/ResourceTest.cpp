/*
 * Stores a resource and a conference room in one client, restarts the server and reads them back
 * in a second client, so the checks see what was stored. Only the two data identifiers pass
 * between the clients, and FindObject turns them back into objects. A second test reads fields
 * that were removed or never set.
 */
#include <zul/calendar/CZulConferenceRoom.h>
#include <zul/calendar/CZulResource.h>
#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulContact.h>
#include <zul/servers/CZulServer.h>
#include <zul/types/Keywords.h>

#include "servers/SessionStore.h"
#include "support/ServerTest.h"

namespace zul::test {
namespace {

using Resources = ServerTest;

const CZulServer& local = CZulServer::LocalServer;

// The system user scope ends with this function, so it covers the lookup and the opening of the
// session but not the test body after the call.
void LogInAsAdministrator() {
  const CZulSystemUserScope systemUser;
  const CZulUser administrator = CZulUser::Administrator(local);
  SessionStore::Open({{administrator, administrator}});
}

// The count tells a replaced value (1) from one that was added beside the old one (2).
int ValuesOf(const CZulObject& object, Predefined id) {
  return object.GetKeywords(CZulStringKeyword(id, CZulString(), local)).size();
}

TEST_F(Resources, KeepTheirFieldsAcrossARestart) {
  const std::pair<DID, DID> made = InClient([] {
    LogInAsAdministrator();
    const CZulContact keeper(local, CZulACL::NoACL);
    const CZulResource beamer(local, CZulACL::NoACL);
    beamer.SetName("Beamer");
    beamer.SetName("Beamer 2");
    EXPECT_EQ(ValuesOf(beamer, Predefined::Resource_Name), 1);
    beamer.SetLocation("Hall, second floor");
    beamer.SetContact(keeper);
    const CZulConferenceRoom room(local, CZulACL::NoACL);
    room.SetPhone("+41 44 100");
    room.SetCapacity(12);
    return std::pair(beamer.GetDataID(), room.GetDataID());
  });
  RestartServer();
  InClient(
      [](DID beamerDID, DID roomDID) {
        LogInAsAdministrator();
        const CZulResource beamer(CZulObject::FindObject(local.GetServerLID(), beamerDID, /*mustExist=*/true));
        EXPECT_EQ(beamer.GetName(), "Beamer 2");
        EXPECT_EQ(beamer.GetLocation(), "Hall, second floor");
        EXPECT_EQ(beamer.GetContact().GetScope(), Scope::Contact);
        // A missing type also reads as GeneralResource, as the next test shows, so this check
        // alone does not prove that a type was stored.
        EXPECT_EQ(beamer.GetResourceType(), CZulResource::GeneralResource);
        const CZulConferenceRoom room(CZulObject::FindObject(local.GetServerLID(), roomDID, /*mustExist=*/true));
        EXPECT_EQ(room.GetScope(), Scope::Resource);
        EXPECT_EQ(room.GetResourceType(), CZulResource::ConferenceRoom);
        EXPECT_EQ(room.GetPhone(), "+41 44 100");
        EXPECT_EQ(room.GetCapacity(), 12);
        beamer.SetContact(CZulOID::NoOID);
        EXPECT_TRUE(beamer.GetContact().IsNull());
      },
      made.first, made.second);
}

TEST_F(Resources, MissingValuesReadAsNone) {
  InClient([] {
    LogInAsAdministrator();
    const CZulResource bare(local, CZulACL::NoACL);
    // Takes the type away, so that the next line reads a resource without one.
    bare.RemoveKeywords(CZulIntKeyword(Predefined::Resource_Type, 0, local));
    EXPECT_EQ(bare.GetResourceType(), CZulResource::GeneralResource);
    EXPECT_TRUE(bare.GetContact().IsNull());
    // The contact is already null here; clearing it once more must not throw.
    EXPECT_NO_THROW(bare.SetContact(CZulOID::NoOID));
    EXPECT_EQ(bare.GetName(), "");
    const CZulConferenceRoom room(local, CZulACL::NoACL);
    EXPECT_EQ(room.GetCapacity(), 0);
  });
}

}  // namespace
}  // namespace zul::test
