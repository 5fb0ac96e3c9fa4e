/*
 * Checks what happens to an object's values, blobs and files when the object is copied. The first
 * test edits a temporary copy of a contact and assigns it back to the stored contact on the same
 * server. The others call CopyToServer from a client of server A, which must be logged in on
 * server B as well, and compare the copy with its source for stored and for temporary objects.
 * Most checks run in the client that made the copy; later queries to B's database, or a new client
 * after a kill, show what was really stored.
 */
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulMemoryBlock.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulContact.h>
#include <zul/objects/CZulFileBlob.h>
#include <zul/objects/CZulMemoryBlob.h>
#include <zul/objects/CZulObject.h>
#include <zul/objects/CZulTempObjectTemplate.h>
#include <zul/servers/CZulSession.h>
#include <zul/servers/CZulTCPIPServer.h>
#include <zul/types/CZulAttribute.h>
#include <zul/types/CZulAttributeList.h>
#include <zul/types/CZulKeywordList.h>
#include <zul/types/CZulType.h>
#include <zul/types/Keywords.h>

#include "database/FirstRows.h"
#include "servers/SessionStore.h"
#include "support/PeerServers.h"
#include "support/ServerTest.h"
#include "types/Types.h"

namespace zul::test {
namespace {

// Shared by the creation of Ingrid on B and the login from A, which have to agree.
constexpr const char* kPassword = "Nine Lighthouses";

std::string TextOf(const CZulMemoryBlock& block) {
  // Takes the length from the block, so the contents need no terminator and may contain zero
  // bytes.
  return {static_cast<const char*>(block.GetData()), block.GetSize()};
}

CZulMemoryBlob BlobHolding(const std::string& text, bool temporary = false) {
  if (temporary) {
    const CZulTempMemoryBlob blob(CZulServer::LocalServer, CZulACL::NoACL);
    blob.SetData(text.data(), static_cast<uint32_t>(text.size()));
    return blob;
  }
  const CZulMemoryBlob blob(CZulServer::LocalServer, CZulACL::NoACL);
  blob.SetData(text.data(), static_cast<uint32_t>(text.size()));
  return blob;
}

/// The blob of the object's only value of that type.
CZulMemoryBlob BlobOf(const CZulObject& object, const CZulType& type) {
  // With NoOID as its value, the keyword selects by type and matches whichever blob the object
  // holds.
  const CZulKeywordList values = object.GetKeywords(CZulMemoryBlobKeyword(type, CZulOID::NoOID));
  EXPECT_EQ(values.size(), 1U);
  // The expectation above records a failure but does not stop, so this return keeps begin() of an
  // empty list from being dereferenced. An assertion that returns could not be used in a function
  // with a result.
  if (values.size() != 1) return CZulMemoryBlob();
  return CZulMemoryBlob(CZulMemoryBlobKeyword(*values.begin()).GetValue());
}

/// A file of the test's own with that text.
CZulString FileHolding(const std::string& name, const std::string& text) {
  const std::string path = ScratchPath(name);
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before its path is returned. Binary mode keeps line ends as they are.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

std::string TextOf(const CZulFileBlob& blob) {
  // Each call uses the same scratch name, which works because the text is read into a string
  // before the next call.
  const std::string path = ScratchPath("saved");
  blob.SaveDataToFile(path);
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

/// The file blob of the contact's only attachment.
CZulFileBlob AttachmentOf(const CZulObject& contact) {
  const CZulKeywordList values =
      contact.GetKeywords(CZulFileBlobKeyword(Predefined::File_Attachments, CZulOID::NoOID, CZulServer::LocalServer));
  EXPECT_EQ(values.size(), 1U);
  // As in BlobOf, a wrong count yields an empty blob, and the caller's own checks then fail too.
  if (values.size() != 1) return CZulFileBlob();
  return CZulFileBlob(CZulFileBlobKeyword(*values.begin()).GetValue());
}

using ObjectCopies = ServerTest;

/// Who edits a temporary copy of a blob and saves the copy gets that blob's contents; an unedited blob stays the one
/// that is stored.
TEST_F(ObjectCopies, ASavedTemporaryContactStoresItsEditedBlobsWholeAndKeepsTheOthers) {
  const auto [did, kept] = InClient([] {
    const AsAdministrator administrator;
    const CZulType photo = LocalType("Photo", Scope::MemoryBlobType);
    const CZulType voice = LocalType("Voice", Scope::MemoryBlobType);
    const CZulContact contact(CZulServer::LocalServer, CZulACL::NoACL);
    contact.AddKeyword(CZulMemoryBlobKeyword(photo, BlobHolding("old face")));
    contact.AddKeyword(CZulMemoryBlobKeyword(voice, BlobHolding("hello")));
    // Remembers the blob as it was before the draft exists, so that its DID can be compared after
    // saving.
    const CZulMemoryBlob voiceBlob = BlobOf(contact, voice);
    const CZulFileBlob agenda(CZulServer::LocalServer, CZulACL::NoACL);
    // The name given here is the one the blob keeps; the scratch file's own name, "draft", does
    // not appear in it.
    agenda.GetDataFromFile(FileHolding("draft", "first agenda"), "agenda.txt");
    contact.AddKeyword(CZulFileBlobKeyword(Predefined::File_Attachments, agenda, CZulServer::LocalServer));

    CZulTempObjectTemplate<CZulContact> draft(contact, /*force=*/false);
    // The same size and checksum would not tell the edit apart.
    const CZulTempMemoryBlob edited(BlobOf(contact, photo));
    // Both texts have eight bytes, so the size alone would not reveal the change.
    edited.SetData("new face", 8);
    // The old value has to go first. Otherwise the photo type would have two values and BlobOf
    // would report a count of 2.
    draft.RemoveKeywords(CZulMemoryBlobKeyword(photo, CZulOID::NoOID));
    draft.AddKeyword(CZulMemoryBlobKeyword(photo, edited));
    const CZulTempFileBlob notes(AttachmentOf(contact));
    notes.GetDataFromFile(FileHolding("edited", "second agenda"), "minutes.txt");
    draft.RemoveKeywords(CZulFileBlobKeyword(Predefined::File_Attachments, CZulOID::NoOID, CZulServer::LocalServer));
    draft.AddKeyword(CZulFileBlobKeyword(Predefined::File_Attachments, notes, CZulServer::LocalServer));
    // Copied but not changed: saving must recognise this and leave the contact with the stored
    // voice blob, not a duplicate.
    const CZulTempMemoryBlob unedited(voiceBlob);
    draft.RemoveKeywords(CZulMemoryBlobKeyword(voice, CZulOID::NoOID));
    draft.AddKeyword(CZulMemoryBlobKeyword(voice, unedited));
    // A second handle for the same stored contact, needed because contact is const. Assigning the
    // draft to it writes to the stored object, which is why the checks below can look at contact.
    CZulContact saved = contact;
    saved = draft;

    EXPECT_FALSE(BlobOf(contact, photo).IsTemporary());
    EXPECT_EQ(TextOf(BlobOf(contact, photo).GetData()), "new face");
    EXPECT_EQ(BlobOf(contact, voice).GetDataID(), voiceBlob.GetDataID());
    EXPECT_EQ(AttachmentOf(contact).GetFileName(), "minutes.txt");
    // The edited attachment is stored as a file blob of its own, with another DID than the agenda
    // it was copied from.
    EXPECT_NE(AttachmentOf(contact).GetDataID(), agenda.GetDataID());
    return std::pair{contact.GetDataID(), voiceBlob.GetDataID()};
  });
  // Everything checked after this must have reached storage, as the objects of the first client
  // are no help any more.
  KillServer();
  InClient(
      [](DID stored, DID voiceDID) {
        const AsAdministrator administrator;
        const CZulObject contact = CZulObject::FindObject(CZulServer::GetLocalLID(), stored, /*mustExist=*/true);
        EXPECT_EQ(TextOf(BlobOf(contact, LocalType("Photo", Scope::MemoryBlobType)).GetData()), "new face");
        // The DID comes from the first client and shows that the unedited blob is still the same
        // one, not an equal copy.
        EXPECT_EQ(BlobOf(contact, LocalType("Voice", Scope::MemoryBlobType)).GetDataID(), voiceDID);
        EXPECT_EQ(AttachmentOf(contact).GetFileName(), "minutes.txt");
        EXPECT_EQ(TextOf(AttachmentOf(contact)), "second agenda");
      },
      did, kept);
}

using ServerCopies = PeerServerTest;

/// On B, Ingrid, who may do anything and log in from elsewhere.
void MakeBergen() { MakeTrustedUser("Ingrid", kPassword); }

/// The administrator here, and Ingrid on B.
void LogIn(LID bergen) {
  const CZulUser administrator(CZulServer::GetLocalLID(), kAdministratorDID);
  {
    // The system user's rights are needed for opening the session and end with this block, so the
    // login on B and the rest of the test run without them.
    const CZulSystemUserScope systemUser;
    SessionStore::Open({{administrator, administrator}});
  }
  // On failure this returns from LogIn but not from the test's lambda, which goes on without a
  // login on B.
  ASSERT_FALSE(CZulSession::AddServer(Server(bergen), "Ingrid", kPassword).IsNull());
}

/// An object here with a text, a category, a blob and a private note.
CZulObject LocalObject() {
  const CZulObject object(CZulServer::LocalServer, CZulACL::NoACL);
  object.AddAttribute(CZulAttribute(LocalType("Friends", Scope::AttributeType)));
  object.AddKeyword(CZulStringKeyword(LocalType("Mood", Scope::StringType), "calm"));
  object.AddKeyword(CZulMemoryBlobKeyword(LocalType("Photo", Scope::MemoryBlobType), BlobHolding("pixels")));
  const CZulFileBlob plan(CZulServer::LocalServer, CZulACL::NoACL);
  const CZulString planFile = FileHolding("plan", "the plan");
  // A year old, so that a copy that took the time of a new file would show it.
  const std::filesystem::path planPath(planFile.ToUtf8());
  // Must come before GetDataFromFile, which is to pick up the changed time along with the
  // contents.
  std::filesystem::last_write_time(planPath, std::filesystem::last_write_time(planPath) - std::chrono::hours(24 * 365));
  plan.GetDataFromFile(planFile, "plan.txt");
  object.AddKeyword(CZulFileBlobKeyword(LocalType("Plan", Scope::FileBlobType), plan));
  // The lambda is called at once, so the administrator's rights cover the creation of the type and
  // nothing after it.
  const CZulType diary = [] {
    const AsAdministrator administrator;
    return CZulType("Diary", Scope::StringType, CZulServer::LocalServer, CZulType::NoType, CZulACL::NoACL,
                    /*isInternal=*/false, /*isLocal=*/false, /*isPrivate=*/true);
  }();
  object.AddKeyword(CZulStringKeyword(diary, "secret"));
  return object;
}

TEST_F(ServerCopies, TakeTheDestinationsTypesAndBlobsOfTheirOwn) {
  m_B.InClient(MakeBergen);
  ASSERT_EQ(m_A.InClient(Introduce, m_B.Port()), m_B.Lid());
  const DID did = m_A.InClient(
      [](LID bergen) {
        LogIn(bergen);
        const CZulObject object = LocalObject();
        const CZulObject copy = object.CopyToServer(Server(bergen));
        EXPECT_EQ(copy.GetLocationID(), bergen);
        EXPECT_NE(copy.GetDataID(), 0U);
        EXPECT_FALSE(copy.IsTemporary());
        EXPECT_EQ(copy.GetStringKeywordValue("_Mood"), "calm");
        // The copy belongs to whoever is logged in on B, here Ingrid, and not to the administrator
        // who owns the source on A.
        EXPECT_EQ(copy.GetACL().GetOwner(), CZulSession::GetEffectiveUser(bergen));
        for (const CZulAttribute& attribute : copy.GetAttributes(/*excludePrivate=*/false)) {
          EXPECT_EQ(attribute.GetType().GetLocationID(), bergen);
        }
        // On B the type is looked up with an underscore before its name: "Photo" here is "_Photo"
        // there. Finding it shows that B has a type of its own for the copied value.
        const CZulType photo = CZulType::FindType("_Photo", Server(bergen));
        EXPECT_FALSE(photo.IsNull());
        const CZulMemoryBlob blob = BlobOf(copy, photo);
        // The blob has to move with the object; a copy that still pointed to A's blob would have
        // A's LID here.
        EXPECT_EQ(blob.GetLocationID(), bergen);
        EXPECT_EQ(TextOf(blob.GetData()), "pixels");
        const CZulKeywordList plans =
            copy.GetKeywords(CZulFileBlobKeyword(CZulType::FindType("_Plan", Server(bergen)), CZulOID::NoOID));
        EXPECT_EQ(plans.size(), 1U);
        const CZulKeywordList originals =
            object.GetKeywords(CZulFileBlobKeyword(LocalType("Plan", Scope::FileBlobType), CZulOID::NoOID));
        EXPECT_EQ(originals.size(), 1U);
        // The times are compared with those of the source blob, as it holds the year-old time set
        // in LocalObject.
        const CZulFileBlob original(CZulFileBlobKeyword(*originals.begin()).GetValue());
        for (const CZulKeyword& value : plans) {
          const CZulFileBlob plan(CZulFileBlobKeyword(value).GetValue());
          EXPECT_EQ(plan.GetLocationID(), bergen);
          EXPECT_EQ(plan.GetFileName(), "plan.txt");
          EXPECT_EQ(TextOf(plan), "the plan");
          EXPECT_EQ(plan.GetLastModifiedTime(), original.GetLastModifiedTime()) << "the document's, not the copy's";
          EXPECT_EQ(plan.GetCreateTime(), original.GetCreateTime());
        }
        // The private note keeps its type, and stays with the local server as a value that it adds to the copy.
        int diaries = 0;
        // Private values have to be asked for, or the diary would be missing from the list and the
        // count would be 0.
        for (const CZulKeyword& keyword : copy.GetKeywords(/*excludePrivate=*/false)) {
          if (!keyword.GetType().IsPrivate()) continue;
          ++diaries;
          EXPECT_EQ(keyword.GetType().GetLocationID(), CZulServer::GetLocalLID());
        }
        EXPECT_EQ(diaries, 1);
        return copy.GetDataID();
      },
      m_B.Lid());
  // B has the copy and its blob in its own database.
  EXPECT_EQ(m_B.Query("select count(*) from ZULObjects where OID_DID = " + std::to_string(did)), Rows{"1"});
  // The size singles out the photo: "pixels" has six bytes, while "the plan" has eight.
  EXPECT_EQ(m_B.Query("select count(*) from ZULBlobs where Size = 6"), Rows{"1"});
}

TEST_F(ServerCopies, OfATemporaryAreTemporaryWithoutAnIdentifier) {
  m_B.InClient(MakeBergen);
  ASSERT_EQ(m_A.InClient(Introduce, m_B.Port()), m_B.Lid());
  m_A.InClient(
      [](LID bergen) {
        LogIn(bergen);
        // Starts from a stored object with stored blobs; what makes the copy on B temporary is the
        // draft in between.
        const CZulTempObjectTemplate<CZulObject> draft(LocalObject(), /*force=*/true);
        const CZulObject copy = draft.CopyToServer(Server(bergen));
        EXPECT_TRUE(copy.IsTemporary());
        EXPECT_EQ(copy.GetLocationID(), bergen);
        // Nothing has been stored on B, so neither the copy nor an original of it has a DID there.
        EXPECT_EQ(copy.GetDataID(), 0U);
        EXPECT_EQ(copy.GetOriginalDataID(), 0U);
        const CZulMemoryBlob blob = BlobOf(copy, CZulType::FindType("_Photo", Server(bergen)));
        // The blobs follow the object: a temporary copy holds temporary blobs, with the contents
        // already in them.
        EXPECT_TRUE(blob.IsTemporary());
        EXPECT_EQ(TextOf(blob.GetData()), "pixels");
        for (const CZulKeyword& value :
             copy.GetKeywords(CZulFileBlobKeyword(CZulType::FindType("_Plan", Server(bergen)), CZulOID::NoOID))) {
          const CZulFileBlob plan(CZulFileBlobKeyword(value).GetValue());
          EXPECT_TRUE(plan.IsTemporary());
          EXPECT_EQ(TextOf(plan), "the plan");
        }
      },
      m_B.Lid());
  // No row may be left on B, not even for the blobs whose contents were read above.
  EXPECT_EQ(m_B.Query("select count(*) from ZULBlobs"), Rows{"0"});
}

/// The texts of the object's values of that type, in their order.
std::vector<std::string> TextsOf(const CZulObject& object, const CZulType& type) {
  std::vector<std::string> texts;
  for (const CZulKeyword& value : object.GetKeywords(CZulStringKeyword(type, CZulString()))) {
    texts.push_back(CZulStringKeyword(value).GetValue().ToUtf8());
  }
  return texts;
}

// Keeps the order of the list, so that comparing two results also compares the sequence of the
// objects.
std::vector<DID> DIDsOf(const CZulObjectListT<CZulObject>& objects) {
  std::vector<DID> dids;
  for (const CZulObject& object : objects) dids.push_back(object.GetDataID());
  return dids;
}

/// The texts of the blobs of the object's values of that type, in their order.
std::vector<std::string> BlobTextsOf(const CZulObject& object, const CZulType& type) {
  std::vector<std::string> texts;
  for (const CZulKeyword& value : object.GetKeywords(CZulMemoryBlobKeyword(type, CZulOID::NoOID))) {
    texts.push_back(TextOf(CZulMemoryBlob(CZulMemoryBlobKeyword(value).GetValue()).GetData()));
  }
  return texts;
}

TEST_F(ServerCopies, TakeEveryValueOfATypeInItsOrder) {
  m_B.InClient(MakeBergen);
  ASSERT_EQ(m_A.InClient(Introduce, m_B.Port()), m_B.Lid());
  const DID stored = m_A.InClient(
      [](LID bergen) {
        LogIn(bergen);
        const CZulObject object(CZulServer::LocalServer, CZulACL::NoACL);
        const CZulType tag = LocalType("Tag", Scope::StringType);
        const CZulType photo = LocalType("Photo", Scope::MemoryBlobType);
        // The order is neither alphabetical nor its reverse, so values sorted by text on the way
        // would be noticed.
        for (const char* colour : {"red", "blue", "green"}) object.AddKeyword(CZulStringKeyword(tag, colour));
        for (const char* side : {"front", "back"}) object.AddKeyword(CZulMemoryBlobKeyword(photo, BlobHolding(side)));
        const CZulObject first(CZulServer::LocalServer, CZulACL::NoACL);
        const CZulObject second(CZulServer::LocalServer, CZulACL::NoACL);
        object.AddRelatedObject(first);
        object.AddRelatedObject(second);
        // The related objects are not copied along: the copy is expected to name the same DIDs as
        // the source.
        const std::vector<DID> related{first.GetDataID(), second.GetDataID()};

        const CZulTempObjectTemplate<CZulObject> draft(object, /*force=*/true);
        DID storedCopy = 0;
        // Runs the same checks on both kinds of source. The second element is a plain handle for
        // the draft and still counts as temporary, which the trace below relies on.
        for (const CZulObject& source : {object, CZulObject(draft)}) {
          SCOPED_TRACE(source.IsTemporary() ? "a temporary" : "a stored object");
          const CZulObject copy = source.CopyToServer(Server(bergen));
          EXPECT_EQ(TextsOf(copy, CZulType::FindType("_Tag", Server(bergen))),
                    (std::vector<std::string>{"red", "blue", "green"}));
          EXPECT_EQ(BlobTextsOf(copy, CZulType::FindType("_Photo", Server(bergen))),
                    (std::vector<std::string>{"front", "back"}));
          EXPECT_EQ(DIDsOf(copy.GetRelatedObjects()), related);
          // Just the copy of the stored object has a DID that B's database can be asked about.
          if (!copy.IsTemporary()) storedCopy = copy.GetDataID();
        }
        return storedCopy;
      },
      m_B.Lid());
  // The common tail of the queries below. It limits them to the values of the stored copy, leaving
  // out those of other objects on B.
  const std::string values =
      "from ZULValues where Record_LID = " + std::to_string(m_B.Lid()) + " and Record_DID = " + std::to_string(stored);
  // The queries read the database itself, so they have to wait until B has written its changes
  // there.
  m_B.AwaitWritten();
  // Without the order by clause SQL promises no order, and the comparison with the three colours
  // would be unreliable.
  EXPECT_EQ(m_B.Query("select StringValue " + values + " and StringValue is not null order by SequenceNumber"),
            (Rows{"red", "blue", "green"}));
  // Counting distinct DIDs shows that front and back each have a blob of their own; two values
  // sharing one would give 1.
  EXPECT_EQ(m_B.Query("select count(distinct IDValue_DID) " + values + " and IDValue_Type = 18"), Rows{"2"});
  EXPECT_EQ(m_B.Query("select count(*) " + values + " and IDValue_Type = 1"), Rows{"2"});
}

TEST_F(ServerCopies, NeedSomebodyLoggedInWhoMayCreate) {
  m_B.InClient(MakeBergen);
  ASSERT_EQ(m_A.InClient(Introduce, m_B.Port()), m_B.Lid());
  m_A.InClient(
      [](LID bergen) {
        const CZulUser administrator(CZulServer::GetLocalLID(), kAdministratorDID);
        // Opens a session for the administrator on A and adds none for B, which is the difference
        // from LogIn above.
        SessionStore::Open({{administrator, administrator}});
        const CZulObject object(CZulServer::LocalServer, CZulACL::NoACL);
        // Creating the object on A has worked by now, so the error belongs to the copy to B, where
        // nobody is logged in.
        EXPECT_EQ(ErrorOf([&] { object.CopyToServer(Server(bergen)); }), Error::InvalidUser);
      },
      m_B.Lid());
}

}  // namespace
}  // namespace zul::test
