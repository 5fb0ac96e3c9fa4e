#include <filesystem>
#include <set>
#include <string>

#include <zul/directory/CZulGroup.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulContact.h>
#include <zul/objects/CZulObject.h>
#include <zul/objects/CZulTempObjectTemplate.h>
#include <zul/servers/CZulConflictTable.h>
#include <zul/servers/CZulSession.h>
#include <zul/servers/CZulTCPIPServer.h>
#include <zul/types/CZulAttribute.h>
#include <zul/types/CZulAttributeList.h>
#include <zul/types/CZulKeywordList.h>
#include <zul/types/CZulType.h>
#include <zul/types/Keywords.h>

#include "foundation/Wire.h"
#include "servers/Journal.h"
#include "support/Bytes.h"
#include "support/Listener.h"
#include "support/PeerServers.h"
#include "support/RawPeer.h"
#include "support/Streams.h"
#include "support/Wait.h"
#include "types/Types.h"

namespace zul::test {
namespace {

using RemoteObjects = PeerServerTest;

CZulObject Find(LID lid, DID did) { return CZulObject::FindObject(lid, did, /*mustExist=*/true); }

/// A keyword of B's type of that name, as this process knows the type.
CZulStringKeyword Text(LID lid, const char* type, const char* text) {
  for (const CZulType& known : CZulType::GetTypes(Server(lid))) {
    if (known.GetName() == CZulString(type)) return CZulStringKeyword(known, text);
  }
  ADD_FAILURE() << type << " is not known here";
  return {};
}

CZulStringKeyword Tag(LID lid, const char* text) { return Text(lid, "Tag", text); }

/// On B, a contact tagged "red", and B's types "Tag" and "Note".
DID MakeOnB() {
  const AsAdministrator administrator;
  LocalType("Note", Scope::StringType);
  const CZulContact object(CZulServer::LocalServer, CZulACL::NoACL);
  object.ReplaceKeyword(CZulStringKeyword(LocalType("Tag", Scope::StringType), "red"));
  return object.GetDataID();
}

/// The texts of the object's values of B's type of that name, in their order.
std::string TextsOf(LID lid, DID did, const char* type) {
  const CZulSystemUserScope systemUser;
  std::string texts;
  for (const CZulKeyword& value : Find(lid, did).GetKeywords(Text(lid, type, ""))) {
    texts += CZulStringKeyword(value).GetValue().ToUtf8() + " ";
  }
  return texts;
}

std::string TagsOf(LID lid, DID did) { return TextsOf(lid, did, "Tag"); }
std::string NotesOf(LID lid, DID did) { return TextsOf(lid, did, "Note"); }

/// Reads the object on A, which copies it here, and then lets the clock pass the second in which it was stamped, so
/// that a change on B gets a conflict time of its own.
void CopyHere(LID lid, DID did) {
  const CZulSystemUserScope systemUser;
  const CZulObject object = Find(lid, did);
  ASSERT_EQ(TagsOf(lid, did), "red ");
  const CZulDateTime stamped = object.GetConflictTime();
  WaitUntil([&] { return !(CZulDateTime() == stamped); });
}

void ChangeOnB(DID did) {
  const AsAdministrator administrator;
  Find(CZulServer::GetLocalLID(), did).ReplaceKeyword(Tag(CZulServer::GetLocalLID(), "blue"));
}

class LateChanges : public RemoteObjects {
 protected:
  void SetUp() override {
    m_First = m_B.InClient(MakeOnB);
    m_Second = m_B.InClient(MakeOnB);
    ASSERT_EQ(m_A.InClient(Introduce, m_B.Port()), m_B.Lid());
    m_A.InClient(CopyHere, m_B.Lid(), m_First);
    m_A.InClient(CopyHere, m_B.Lid(), m_Second);
    m_B.InClient(ChangeOnB, m_First);
    m_B.InClient(ChangeOnB, m_Second);
  }

  DID m_First = 0;
  DID m_Second = 0;
};

TEST_F(LateChanges, AReplacedValueBecomesAConflictThatEitherVersionResolves) {
  m_A.InClient(
      [](LID lid, DID first, DID second) {
        const CZulSystemUserScope systemUser;
        Listener listener(Notification::ConflictOccurred, /*polled=*/true);
        for (const DID did : {first, second}) {
          const CZulObject object = Find(lid, did);
          object.ReplaceKeyword(Tag(lid, "green"));
          EXPECT_EQ(listener.Poll(), Heard{"ConflictOccurred"});
          EXPECT_EQ(TagsOf(lid, did), "green ") << "our copy keeps our change";
          EXPECT_TRUE(CZulConflictTable::HasConflict(lid, did));
          // B would refuse it as late, so it goes to our conflict copy.
          object.AddKeyword(Text(lid, "Note", "ours"));
          EXPECT_FALSE(object.GetFirstKeyword(Text(lid, "Note", "")).IsNull());
          EXPECT_EQ(listener.Poll(), Heard{});
        }

        bool removed = false;
        CZulConflictTable::RemoveConflict(CZulConflictTable::FindRemoteEquivalant(Find(lid, first), removed));
        ASSERT_FALSE(removed);
        CZulConflictTable::RemoveConflict(CZulTempObjectTemplate<CZulObject>(Find(lid, second), /*force=*/true));
        EXPECT_FALSE(CZulConflictTable::HasConflict(lid, first));
        EXPECT_FALSE(CZulConflictTable::HasConflict(lid, second));
        EXPECT_EQ(TagsOf(lid, first), "blue ");
        EXPECT_EQ(TagsOf(lid, second), "green ");
      },
      m_B.Lid(), m_First, m_Second);
  EXPECT_EQ(m_B.InClient(TagsOf, m_B.Lid(), m_First), "blue ");
  EXPECT_EQ(m_B.InClient(TagsOf, m_B.Lid(), m_Second), "green ");
  EXPECT_EQ(m_B.InClient(NotesOf, m_B.Lid(), m_First), "");
  EXPECT_EQ(m_B.InClient(NotesOf, m_B.Lid(), m_Second), "ours ");
}

TEST_F(LateChanges, AnAddedValueIsRefusedAndLeavesNoConflict) {
  m_A.InClient(
      [](LID lid, DID did) {
        const CZulSystemUserScope systemUser;
        Listener listener(Notification::ConflictOccurred, /*polled=*/true);
        const CZulObject object = Find(lid, did);
        EXPECT_EQ(ErrorOf([&] { object.AddKeyword(Text(lid, "Note", "late")); }), Error::Conflict);
        EXPECT_FALSE(CZulConflictTable::HasConflict(lid, did));
        EXPECT_TRUE(object.GetFirstKeyword(Text(lid, "Note", "")).IsNull());
        EXPECT_EQ(listener.Poll(), Heard{});
      },
      m_B.Lid(), m_First);
}

/// The names of the object's categories here, in alphabetical order.
std::string CategoriesOf(LID lid, DID did) {
  const CZulSystemUserScope systemUser;
  std::set<std::string> names;
  for (const CZulAttribute& category : Find(lid, did).GetAttributes(/*excludePrivate=*/false)) {
    names.insert(category.GetType().GetName().ToUtf8());
  }
  std::string text;
  for (const std::string& name : names) text += name + " ";
  return text;
}

CZulAttribute Category(LID lid, const char* name) {
  for (const CZulType& known : CZulType::GetTypes(Server(lid))) {
    if (known.GetName() == CZulString(name)) return CZulAttribute(known);
  }
  ADD_FAILURE() << name << " is not known here";
  return {};
}

TEST_F(RemoteObjects, ACategoryFromAnOutdatedCopyIsFiledOnceAndTheCopyIsLoadedAnew) {
  const DID did = m_B.InClient([] {
    const DID made = MakeOnB();
    const AsAdministrator administrator;
    LocalType("Home", Scope::AttributeType);
    LocalType("Work", Scope::AttributeType);
    return made;
  });
  ASSERT_EQ(m_A.InClient(Introduce, m_B.Port()), m_B.Lid());
  m_A.InClient(CopyHere, m_B.Lid(), did);
  m_B.InClient(
      [](DID object) {
        const AsAdministrator administrator;
        Find(CZulServer::GetLocalLID(), object).AddAttribute(Category(CZulServer::GetLocalLID(), "Work"));
      },
      did);
  m_B.InClient(ChangeOnB, did);
  m_A.InClient(
      [](LID lid, DID object) {
        const CZulSystemUserScope systemUser;
        ASSERT_EQ(CategoriesOf(lid, object), "_Unfiled ");
        Find(lid, object).AddAttribute(Category(lid, "Work"));
        Find(lid, object).AddAttribute(Category(lid, "Home"));
        EXPECT_EQ(CategoriesOf(lid, object), "Home Work ");
        EXPECT_EQ(TagsOf(lid, object), "blue ") << "loaded anew";
      },
      m_B.Lid(), did);
  EXPECT_EQ(m_B.InClient(CategoriesOf, m_B.Lid(), did), "Home Work ");
  m_B.Stop();
  EXPECT_EQ(m_B.Query("select count(*) from ZULValues where Column_Type = 2 and Record_DID = " + std::to_string(did)),
            Rows{"2"});
}

/// Whether Everyone may modify the object here.
bool EveryoneModifies(LID lid, DID did) {
  const CZulSystemUserScope systemUser;
  return Find(lid, did).GetACL().Test(CZulGroup::Everyone(Server(lid)), CZulACE::Modify) == CZulACE::Permitted;
}

TEST_F(RemoteObjects, AccessListsAndCategoriesSetHereReachTheOwnerAndOurCopy) {
  // Olaf, who may log in from elsewhere, owns an object on B.
  const DID did = m_B.InClient([] {
    const AsAdministrator administrator;
    const CZulUser olaf = CZulUser::MakeUser(CZulServer::LocalServer, "Olaf", /*orExisting=*/false);
    olaf.SetPassword("Olaf's");
    olaf.SetRemoteLoginAllowed(true);
    LetUseValues(LocalType("Work", Scope::AttributeType), olaf);
    CZulACL acl;
    acl.SetOwner(olaf);
    return CZulObject(CZulServer::LocalServer, acl).GetDataID();
  });
  ASSERT_EQ(m_A.InClient(Introduce, m_B.Port()), m_B.Lid());
  m_A.InClient(
      [](LID lid, DID object) {
        ASSERT_FALSE(CZulSession::AddServer(Server(lid), "Olaf", "Olaf's").IsNull());
        const CZulAttribute work = Category(lid, "Work");
        const CZulObject copy = Find(lid, object);
        CZulACL acl = copy.GetACL();
        acl.PermitModify(CZulGroup::Everyone(Server(lid)));
        copy.SetACL(acl);
        copy.SetAttributes({work});
        EXPECT_TRUE(EveryoneModifies(lid, object));
        EXPECT_EQ(CategoriesOf(lid, object), "Work ");
      },
      m_B.Lid(), did);
  EXPECT_TRUE(m_B.InClient(EveryoneModifies, m_B.Lid(), did));
  EXPECT_EQ(m_B.InClient(CategoriesOf, m_B.Lid(), did), "Work ");
  m_A.Stop();
  m_A.Start();
  EXPECT_TRUE(m_A.InClient(EveryoneModifies, m_B.Lid(), did));
  EXPECT_EQ(m_A.InClient(CategoriesOf, m_B.Lid(), did), "Work ");
}

/// The fields of a request to add `text` of C's "Colour" to B's object, as B writes them.
std::string AddColourFields(LID c, DID object) {
  const CZulSystemUserScope systemUser;
  const CZulStringKeyword colour = Text(c, "Colour", "red");
  return SentTo({}, [&](CZulStream& stream) {
    WireWriter{stream}(CZulServer::GetLocalLID(), object, Scope::Object, CZulDateTime::NoDate, CZulDateTime::NoDate,
                       CZulDateTime::NoDate, CZulKeyword(colour), int32_t{1});
  });
}

TEST_F(RemoteObjects, AValueOfAThirdServersTypeIsRefusedAlsoWhereTheChangeEnds) {
  m_C.InClient([] { LocalType("Colour", Scope::StringType); });
  const DID did = m_B.InClient(MakeOnB);
  const LID c = m_B.InClient(
      [](uint16_t port) {
        const CZulSystemUserScope systemUser;
        return CZulTCPIPServer("C", kLoopback, port).GetServerLID();
      },
      m_C.Port());
  ASSERT_EQ(c, m_C.Lid());
  const std::string fields = m_B.InClient(AddColourFields, c, did);

  constexpr std::string_view kAddKeyword = "CZulObjectAddKeywordCmdRep";
  const RawPeer peer(m_B.Port());
  peer.Send(Request(kAddKeyword, RequestBlock(kAddKeyword, Bytes(fields), /*systemUser=*/true)));
  const std::optional<RawReply> reply = peer.Answer();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->failure, static_cast<uint32_t>(Error::InvalidType));
  m_B.Stop();
  EXPECT_EQ(m_B.Query("select count(*) from ZULValues where Column_LID = " + std::to_string(c)), Rows{"0"});
}

/// The fields of a request to set B's object's values against B's own version, as a replayed list is sent: the list
/// holds a value of a type of B's that B does not know.
std::string UnknownTypeListFields(DID object) {
  const CZulSystemUserScope systemUser;
  const CZulStringKeyword tag = Tag(CZulServer::GetLocalLID(), "unknown");
  const CZulObject stored = Find(CZulServer::GetLocalLID(), object);
  CZulKeywordList list;
  list.push_back(tag);
  const std::string fields = SentTo({}, [&](CZulStream& stream) {
    WireWriter{stream}(CZulServer::GetLocalLID(), object, Scope::Contact, stored.GetLastModified(true),
                       CZulDateTime::NoDate, stored.GetConflictTime(), CZulKeywordList(), CZulKeywordList(), int32_t{1},
                       true, list);
  });
  const std::string known = Hex(Little(CZulServer::GetLocalLID()) + Little(tag.GetType().GetDataID()));
  const std::string unknown = Hex(Little(CZulServer::GetLocalLID()) + Little(0x7FFF0000));
  const size_t at = fields.find(known);
  return at == std::string::npos ? std::string() : fields.substr(0, at) + unknown + fields.substr(at + known.size());
}

// A list that another server sends against our own version passes the same test of its values as one of differences.
TEST_F(RemoteObjects, AListFromAnotherServerWithAnUnknownTypeIsRefused) {
  const DID did = m_B.InClient(MakeOnB);
  const std::string fields = m_B.InClient(UnknownTypeListFields, did);
  ASSERT_FALSE(fields.empty());

  constexpr std::string_view kSetKeywords = "CZulObjectSetKeywordsCmdRep";
  {
    const RawPeer peer(m_B.Port());
    peer.Send(Request(kSetKeywords, RequestBlock(kSetKeywords, Bytes(fields), /*systemUser=*/true)));
    const std::optional<RawReply> reply = peer.Answer();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->failure, static_cast<uint32_t>(Error::InvalidType));
  }
  EXPECT_EQ(m_B.InClient(TagsOf, m_B.Lid(), did), "red ");
  m_B.Stop();
  EXPECT_EQ(m_B.Query("select count(*) from ZULValues where Column_DID = " + std::to_string(0x7FFF0000)), Rows{"0"});
}

/// The fields of a request to give B's object, as A has copied it, a value of A's type "Mine", with the times of A's
/// copy.
std::string AddMineFields(LID b, DID object) {
  const CZulSystemUserScope systemUser;
  const CZulObject copy = Find(b, object);
  const CZulStringKeyword mine(LocalType("Mine", Scope::StringType), "planted");
  return SentTo({}, [&](CZulStream& stream) {
    WireWriter{stream}(b, object, Scope::Contact, copy.GetLastModified(true), CZulDateTime::NoDate,
                       copy.GetConflictTime(), CZulKeyword(mine), int32_t{1});
  });
}

bool HasMine(LID b, DID object) {
  const CZulSystemUserScope systemUser;
  return !Find(b, object).GetFirstKeyword(CZulStringKeyword(LocalType("Mine", Scope::StringType), "")).IsNull();
}

// Our copy of another server's object changes only by what our own clients do and what its owner answers: another
// server that sends us a change of it, where no right of the owner's would be asked, is refused.
TEST_F(RemoteObjects, AnotherServerCannotChangeOurCopyOfAThirdServersObject) {
  const DID did = m_B.InClient(MakeOnB);
  ASSERT_EQ(m_A.InClient(Introduce, m_B.Port()), m_B.Lid());
  m_A.InClient(CopyHere, m_B.Lid(), did);
  const std::string fields = m_A.InClient(AddMineFields, m_B.Lid(), did);

  constexpr std::string_view kAddKeyword = "CZulObjectAddKeywordCmdRep";
  {
    const RawPeer peer(m_A.Port());
    peer.Send(Request(kAddKeyword, RequestBlock(kAddKeyword, Bytes(fields), /*systemUser=*/true)));
    const std::optional<RawReply> reply = peer.Answer();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->failure, static_cast<uint32_t>(Error::InvalidObject));
  }
  EXPECT_FALSE(m_A.InClient(HasMine, m_B.Lid(), did));
  m_A.InClient(
      [](LID b, DID object) {
        const CZulSystemUserScope systemUser;
        Find(b, object).AddKeyword(CZulStringKeyword(LocalType("Mine", Scope::StringType), "ours"));
      },
      m_B.Lid(), did);
  EXPECT_TRUE(m_A.InClient(HasMine, m_B.Lid(), did)) << "our own clients still may";
}

/// The fields of another server's request to add "blue" to B's object under the sequence of its "red", as a repeat
/// of what B itself had taken.
std::string AddBlueAsACopyFields(DID object) {
  const CZulSystemUserScope systemUser;
  const CZulObject stored = Find(CZulServer::GetLocalLID(), object);
  CZulKeyword blue = Tag(CZulServer::GetLocalLID(), "blue");
  blue.SetSequence(0);
  return SentTo({}, [&](CZulStream& stream) {
    WireWriter{stream}(CZulServer::GetLocalLID(), object, Scope::Contact, stored.GetLastModified(true),
                       CZulDateTime::NoDate, stored.GetConflictTime(), blue, int32_t{0});
  });
}

// What another server sends us is never a repeat of our own change: its value gets a sequence of ours.
TEST_F(RemoteObjects, AValueThatAnotherServerSendsAsACopyIsNumberedHere) {
  const DID did = m_B.InClient(MakeOnB);
  const std::string fields = m_B.InClient(AddBlueAsACopyFields, did);
  constexpr std::string_view kAddKeyword = "CZulObjectAddKeywordCmdRep";
  {
    const RawPeer peer(m_B.Port());
    peer.Send(Request(kAddKeyword, RequestBlock(kAddKeyword, Bytes(fields), /*systemUser=*/true)));
    const std::optional<RawReply> reply = peer.Answer();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->failure, 0U);
  }
  m_B.Stop();
  EXPECT_EQ(
      m_B.Query("select StringValue, SequenceNumber, Local from ZULValues where Column_Type = 3 and Record_DID = " +
                std::to_string(did) + " order by SequenceNumber"),
      (Rows{"red|0|1", "blue|1|1"}));
}

// Only the server where a change ends stamps the object, so another server may not: it could move the conflict time
// that decides which changes are late, and the modifier, past every right.
TEST_F(RemoteObjects, AnotherServerCannotStampAnObject) {
  const DID did = m_B.InClient(MakeOnB);
  const std::string stamps = "select xTimestamp, ConflictTime from ZULObjects where OID_DID = " + std::to_string(did);
  m_B.Stop();
  const Rows before = m_B.Query(stamps);
  const std::string fields = m_B.InClient(
      [](DID object) {
        const CZulDateTime past(2001, 2, 3, 4, 5, 6, /*local=*/false);
        return SentTo({}, [&](CZulStream& stream) {
          WireWriter{stream}(CZulServer::GetLocalLID(), object, Scope::Contact, CZulDateTime::NoDate, past, past);
        });
      },
      did);

  constexpr std::string_view kSetTimestamp = "CZulObjectSetTimestampCmdRep";
  {
    const RawPeer peer(m_B.Port());
    peer.Send(Request(kSetTimestamp, RequestBlock(kSetTimestamp, Bytes(fields), /*systemUser=*/true)));
    const std::optional<RawReply> reply = peer.Answer();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->failure, static_cast<uint32_t>(Error::InvalidCommand));
  }
  m_B.Stop();
  EXPECT_EQ(m_B.Query(stamps), before);
}

/// On B, a contact and B's type "Mark", whose values nobody's change makes late.
DID MakeMarkableOnB() {
  const AsAdministrator administrator;
  CZulType("Mark", Scope::StringType, CZulServer::LocalServer, CZulType::NoType, CZulACL::NoACL, /*isInternal=*/false,
           /*isLocal=*/false, /*isPrivate=*/false, /*isConflictFree=*/true);
  return CZulContact(CZulServer::LocalServer, CZulACL::NoACL).GetDataID();
}

constexpr int kMarks = 150;

/// Adds the marks "<prefix>0", "<prefix>1" ... to the object, as it is known here.
int AddMarks(LID lid, DID did, std::string prefix) {
  const CZulSystemUserScope systemUser;
  const CZulObject object = Find(lid, did);
  for (int n = 0; n < kMarks; ++n) object.AddKeyword(Text(lid, "Mark", (prefix + std::to_string(n)).c_str()));
  return kMarks;
}

/// The number of the object's marks and of their sequences, here: "300 300".
std::string CountMarks(LID lid, DID did) {
  const CZulSystemUserScope systemUser;
  std::set<int> sequences;
  const CZulKeywordList marks = Find(lid, did).GetKeywords(Text(lid, "Mark", ""));
  for (const CZulKeyword& mark : marks) sequences.insert(mark.GetSequence());
  return std::to_string(marks.size()) + " " + std::to_string(sequences.size());
}

// The owner takes the values that its own clients and another server's add at the same time each with a sequence, and
// so a row, of its own.
TEST_F(RemoteObjects, ValuesAddedHereAndOnTheOwnerAtOnceAreAllStored) {
  const DID did = m_B.InClient(MakeMarkableOnB);
  ASSERT_EQ(m_A.InClient(Introduce, m_B.Port()), m_B.Lid());
  auto fromA = m_A.SpawnClient(AddMarks, m_B.Lid(), did, std::string("a"));
  auto onB = m_B.SpawnClient(AddMarks, m_B.Lid(), did, std::string("b"));
  EXPECT_EQ(fromA.Wait() + onB.Wait(), 2 * kMarks);
  const std::string all = std::to_string(2 * kMarks);
  EXPECT_EQ(m_B.InClient(CountMarks, m_B.Lid(), did), all + " " + all);
  m_B.Stop();
  EXPECT_EQ(m_B.Query("select count(*), count(distinct SequenceNumber) from ZULValues where Column_Type = 3 and "
                      "Record_DID = " +
                      std::to_string(did)),
            Rows{all + "|" + all});
}

// The changes logged after the object are made against the time that it got here, which its server must take as its
// conflict time too.
TEST_F(RemoteObjects, AnObjectMadeWhileItsServerIsDownArrivesWithWhatWasChangedMeanwhile) {
  m_B.InClient(MakeOnB);
  ASSERT_EQ(m_A.InClient(Introduce, m_B.Port()), m_B.Lid());
  const std::string log = m_A.InClient(
      [](LID lid) {
        const CZulSystemUserScope systemUser;
        Server(lid).LoadRemoteTables(/*force=*/true);
        Server(lid).SetSyncInterval(1);
        return Journal::PathFor(JournalKind::Log, lid);
      },
      m_B.Lid());
  m_B.Stop();
  const DID did = m_A.InClient(
      [](LID lid) {
        const CZulSystemUserScope systemUser;
        const CZulContact contact(Server(lid), CZulACL::NoACL);
        contact.ReplaceKeyword(Tag(lid, "new"));
        contact.AddKeyword(Text(lid, "Note", "made offline"));
        return contact.GetDataID();
      },
      m_B.Lid());
  m_B.Start();
  WaitUntil([&] { return std::filesystem::file_size(log) == kEmptyLogBytes; });
  EXPECT_EQ(m_B.InClient(TagsOf, m_B.Lid(), did), "new ");
  EXPECT_EQ(m_B.InClient(NotesOf, m_B.Lid(), did), "made offline ");
  EXPECT_FALSE(
      m_A.InClient([](LID lid, DID object) { return CZulConflictTable::HasConflict(lid, object); }, m_B.Lid(), did));
}

TEST_F(RemoteObjects, AListSetWhileTheOwnerIsDownArrivesOnceWhenBothAreBack) {
  const DID did = m_B.InClient(MakeOnB);
  ASSERT_EQ(m_A.InClient(Introduce, m_B.Port()), m_B.Lid());
  const std::string log = m_A.InClient(
      [](LID lid, DID object) {
        const CZulSystemUserScope systemUser;
        Server(lid).SetSyncInterval(1);
        EXPECT_EQ(TagsOf(lid, object), "red ");
        return Journal::PathFor(JournalKind::Log, lid);
      },
      m_B.Lid(), did);
  m_B.Stop();
  m_A.InClient(
      [](LID lid, DID object) {
        const CZulSystemUserScope systemUser;
        CZulKeywordList keywords;
        keywords.push_back(Tag(lid, "urgent"));
        keywords.push_back(Tag(lid, "late"));
        keywords.push_back(Text(lid, "Note", "call back"));
        keywords.push_back(CZulStringKeyword(LocalType("Mine", Scope::StringType), "private"));
        Find(lid, object).SetKeywords(keywords);
        EXPECT_EQ(TagsOf(lid, object), "urgent late ");
      },
      m_B.Lid(), did);
  EXPECT_GT(std::filesystem::file_size(log), kEmptyLogBytes);
  m_A.Kill();
  m_A.Start();
  m_B.Start();

  WaitUntil([&] { return std::filesystem::file_size(log) == kEmptyLogBytes; });
  EXPECT_EQ(m_B.InClient(TagsOf, m_B.Lid(), did), "urgent late ");
  const std::string rows =
      "select StringValue, Local from ZULValues where Column_Type = 3 and Record_DID = " + std::to_string(did) +
      " order by StringValue";
  m_A.Stop();
  m_B.Stop();
  EXPECT_EQ(m_B.Query(rows), (Rows{"call back|1", "late|1", "urgent|1"}));
  EXPECT_EQ(m_A.Query(rows), (Rows{"call back|0", "late|0", "private|1", "urgent|0"}))
      << "a value of our own type stays here";
}

}  // namespace
}  // namespace zul::test
