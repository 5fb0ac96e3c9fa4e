#include <thread>

#include <zul/directory/CZulGroup.h>
#include <zul/directory/CZulUser.h>
#include <zul/objects/CZulObject.h>
#include <zul/servers/CZulServer.h>
#include <zul/types/CZulType.h>
#include <zul/values/CZulOIDException.h>

#include "support/Note.h"
#include "support/ServerTest.h"
#include "support/StringDump.h"

namespace zul::test {
namespace {

using Identifiers = ServerTest;

constexpr LID kUnknownLID = 77;

TEST_F(Identifiers, AnEmptyOneNamesNothing) {
  InClient([] {
    const CZulOID none;
    EXPECT_EQ(none.GetKey(), (OIDKey{1, 0}));
    EXPECT_EQ(none.GetScope(), Scope::NoScope);
    EXPECT_TRUE(none.GetServer() == CZulServer::LocalServer);
    EXPECT_FALSE(none.IsValid() || none.IsDeleted() || none.IsObject());
    EXPECT_TRUE(none == CZulOID::NoOID && none != Note(0) && none < Note(0, 0) && !(none < CZulOID::NoOID));
    EXPECT_EQ(ErrorOf([&] { none.Fetch(); }), Error::InvalidObject);
    EXPECT_EQ(ErrorOf([&] { none.SetDataID(1); }), Error::InvalidObject);
    for (const int scope : {0, 12, 20, 39, 40, -1})
      EXPECT_TRUE(CZulOID::MakeOID(1, NoteDID(5), Scope{scope}).IsNull()) << scope;
  });
}

TEST_F(Identifiers, AreSharedOnceStoredOnAKnownServer) {
  InClient([] {
    EXPECT_TRUE(IsShared(Note(5), Note(5)));
    EXPECT_FALSE(IsShared(Note(5, kUnknownLID), Note(5, kUnknownLID)));
    EXPECT_TRUE(Note(5, kUnknownLID) == CZulOID::MakeOID(kUnknownLID, NoteDID(5), Scope::TCPIPServer));
    EXPECT_TRUE(Note(5) < Note(6) && Note(6) < Note(5, kUnknownLID) && Note(6) > Note(5));

    const CZulOID fresh = Note(0);
    EXPECT_TRUE(fresh == CZulOID(fresh) && fresh != Note(0) && !fresh.IsDeleted() && !fresh.IsValid());
    const DID did = fresh.AssignNextDID();
    EXPECT_TRUE(IsShared(fresh, CZulOID::MakeOID(1, did, kNoteScope)));
    EXPECT_EQ(ErrorOf([] { Note(0, kUnknownLID).AssignNextDID(); }), Error::InvalidServer);
  });
}

TEST_F(Identifiers, ADeletedOneIsKeptOnlyWhileSomebodyHoldsIt) {
  InClient([] {
    const CZulServer& server = CZulServer::LocalServer;
    CZulOID note = Note(7);
    note.Fetch();
    note.Delete();
    EXPECT_TRUE(note.IsDeleted() && !note.IsValid());
    EXPECT_EQ(note.GetKey(), (OIDKey{1, NoteDID(7)}));
    EXPECT_TRUE(server.FindOID(NoteDID(7), kNoteScope, false).IsNull());
    EXPECT_TRUE(server.FindAnyOID(NoteDID(7), kNoteScope, false) == note);
    note.Undelete();
    EXPECT_TRUE(server.FindOID(NoteDID(7), false) == note);

    note = CZulOID::NoOID;
    EXPECT_FALSE(server.FindOID(NoteDID(7), false).IsNull()) << "a stored one stays";
    Note(7).Delete();
    EXPECT_TRUE(server.FindAnyOID(NoteDID(7), false).IsNull());
  });
}

TEST_F(Identifiers, AThingThatIsRestoredFromACopyIsFoundAgain) {
  InClient([] {
    const CZulOID held = Note(7);
    held.Delete();
    const CZulOID copy = CZulOID::MakeOID(1, 0, kNoteScope, /*originalDID=*/NoteDID(7));
    copy.Undelete();
    EXPECT_TRUE(IsShared(CZulOID::FindOID(1, NoteDID(7), kNoteScope, /*mustExist=*/true), copy));
  });
}

TEST_F(Identifiers, FindingAsksTheServerOnlyAboutWhatIsNotLoaded) {
  InClient([] {
    const CZulOID named = Note(3);
    const CZulOID missing = Note(50);
    EXPECT_TRUE(CZulOID::FindOID(1, NoteDID(3)).IsNull());
    EXPECT_EQ(ErrorOf([] { CZulOID::FindOID(1, NoteDID(3), /*mustExist=*/true); }), Error::InvalidObject);
    EXPECT_EQ(NoteRep::questions, 0);

    EXPECT_TRUE(CZulOID::FindOID(1, NoteDID(3), kNoteScope) == named);
    EXPECT_FALSE(missing.IsValid());
    EXPECT_EQ(NoteRep::questions, 2);

    named.Fetch();
    EXPECT_TRUE(named.IsValid() && CZulOID::FindOID(1, NoteDID(3)) == named);
    EXPECT_TRUE(CZulOID::FindOID(1, NoteDID(3), Scope::User).IsNull());
    EXPECT_EQ(ErrorOf([] { CZulOID::FindOID(1, NoteDID(3), Scope::Object, /*mustExist=*/true); }),
              Error::InvalidObject);
    EXPECT_EQ(NoteRep::questions, 2);

    CZulServer::LocalServer.SetVerifiedOID(NoteDID(3), true);
    named.Collapse();
    EXPECT_FALSE(CZulServer::LocalServer.IsVerifiedOID(NoteDID(3)));
  });
}

TEST_F(Identifiers, NamingAThingWithTheWrongScopeDoesNotHideIt) {
  InClient([] {
    CZulOID::MakeOID(1, NoteDID(33), Scope::TCPIPServer);
    EXPECT_EQ(NumberOf(CZulOID::FindOID(1, NoteDID(33), kNoteScope, /*mustExist=*/true)), 330);
    EXPECT_EQ(CZulOID::MakeOID(1, NoteDID(33), Scope::TCPIPServer).GetScope(), kNoteScope);
  });
}

TEST_F(Identifiers, LoadTheirDataOnceAndNeverKeepThatOfAFailedFetch) {
  InClient([] {
    const CZulOID note = Note(4);
    EXPECT_EQ(PlainAccessor<NoteData>(note, /*fetch=*/false).GetDataRep(), nullptr);
    EXPECT_EQ(NumberOf(note) + NumberOf(note), 80);
    EXPECT_EQ(NoteRep::fetches, 1);

    WriteAccessor<NoteData>(note)->number = 1;
    const CZulOID clone(static_cast<CZulOIDRep*>(note.GetOIDRep().Clone()));
    ++WriteAccessor<NoteData>(note)->number;
    clone.Collapse();
    EXPECT_EQ(NumberOf(clone), 1);
    EXPECT_EQ(clone.GetKey(), (OIDKey{1, 0}));
    note.Fetch();
    EXPECT_EQ(NumberOf(note), 40);

    EXPECT_EQ(ErrorOf([] { NumberOf(Note(49)); }), Error::InvalidType);
    EXPECT_FALSE(Note(49).GetOIDRep().HasData());
    EXPECT_EQ(Note(49).GetMutex()->LockCount(), 0);
    EXPECT_EQ(ErrorOf([] { NumberOf(CZulServer::LocalServer); }), Error::InvalidObject);
  });
}

TEST_F(Identifiers, ReadersAlwaysGetDataWhileOthersDropIt) {
  InClient([] {
    const auto work = [] {
      const CZulOID note = Note(2);
      for (int round = 0; round < 2000; ++round) {
        ASSERT_EQ(NumberOf(note), 20);
        ASSERT_EQ(PlainAccessor<NoteData>(note)->number, 20);
        note.Collapse();
      }
    };
    const std::jthread threads[] = {std::jthread(work), std::jthread(work), std::jthread(work)};
  });
}

TEST_F(Identifiers, AListTriesEveryMemberAndRaisesTheLastFailure) {
  InClient([] {
    const CZulOIDListT<CZulOID> list{Note(47), Note(2), Note(49), Note(3)};
    EXPECT_EQ(ErrorOf([&] { list.Fetch(); }), Error::InvalidType);
    EXPECT_EQ(NoteRep::fetches, 4);
    list.Collapse();
    EXPECT_FALSE(list[1].GetOIDRep().HasData());
    EXPECT_EQ(ErrorOf([&] { list.Delete(); }), Error::InvalidType);
    EXPECT_TRUE(list[1].IsDeleted() && list[3].IsDeleted());
  });
}

TEST_F(Identifiers, HaveTextForms) {
  InClient([] {
    const auto nameOf = [](const CZulOID& oid) { return oid.GetDecoratedName().ToUtf8(); };
    EXPECT_EQ(nameOf(Note(0x1A)), "<101A@1>");
    EXPECT_EQ(nameOf(CZulOID::MakeOID(0xBEEF, 0, Scope::TCPIPServer)), "S<0@BEEF>");
    EXPECT_EQ(nameOf(CZulObject::NoObject), "O<NoObject>");
    EXPECT_EQ(nameOf(CZulUser::Nobody), "U<Nobody>");
    EXPECT_EQ(nameOf(CZulGroup::NoGroup), "G<NoGroup>");
    EXPECT_EQ(nameOf(CZulType::NoType), "T<0@0>");
    EXPECT_EQ(nameOf(CZulServer::NoServer), "S<0@0>");
    EXPECT_EQ(Dumped(Note(26)), "CZulOID:  LID: 1  DID: 4122");

    const CZulOIDException exception(Error::InvalidType, Note(26));
    const std::unique_ptr<CZulException> copy(CZulException::Create(exception));
    EXPECT_TRUE(dynamic_cast<CZulOIDException&>(*copy).GetOID() == Note(26));
    EXPECT_THAT(Dumped(brief, exception), testing::EndsWith("    OID Data: LID: 1  DID: 4122\n"));
  });
}

TEST_F(Identifiers, TakeLittleOfTheHeap) {
  InClient([] {
    constexpr int kCount = 100'000;
    const CZulDateTime now;
    const int before = CZulSharedHeap::get_size();
    for (DID did = 1000; did < 1000 + kCount; ++did) Note(did).SetLastModified(now);
    EXPECT_LT((CZulSharedHeap::get_size() - before) / kCount, 128);
  });
}

}  // namespace
}  // namespace zul::test
