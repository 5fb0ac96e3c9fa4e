#include <string>

#include <zul/directory/CZulACL.h>
#include <zul/objects/CZulFileBlob.h>
#include <zul/objects/CZulMemoryBlob.h>

#include "foundation/Wire.h"
#include "platform/File.h"
#include "support/PeerServers.h"
#include "support/RawPeer.h"
#include "support/Scratch.h"
#include "support/Sessions.h"
#include "support/Streams.h"

namespace zul::test {
namespace {

using PeerRights = PeerServerTest;

struct Blobs {
  DID memory;
  DID file;
};

Blobs MakeBlobs() {
  const AsAdministrator administrator;
  const std::string contents = "the owner's";
  const CZulMemoryBlob memory(CZulServer::LocalServer, CZulACL::NoACL);
  memory.SetData(contents.data(), static_cast<uint32_t>(contents.size()));
  const CZulFileBlob file(CZulServer::LocalServer, CZulACL::NoACL);
  const std::string source = ScratchPath("source");
  ReplaceFile(source, contents);
  file.GetDataFromFile(CZulString(source), "Report");
  return {memory.GetDataID(), file.GetDataID()};
}

// The fields of saves that ask the blob's server to skip the rights, as a server writes them.

std::string MemorySaveFields(DID blob) {
  const std::string contents = "a peer's";
  return Bytes(SentTo({}, [&](CZulStream& stream) {
    WireWriter{stream}(CZulServer::GetLocalLID(), blob, BlockOf(contents), CZulDateTime::NoDate, DID{0}, uint8_t{1},
                       CZulACL::NoACL, /*checkRights=*/false);
  }));
}

std::string FileSaveFields(DID blob, std::string transferFile) {
  const uint32_t unknown = 0x3F3F3F3F;
  return Bytes(SentTo({}, [&](CZulStream& stream) {
    WireWriter{stream}(CZulServer::GetLocalLID(), blob, CZulString(transferFile.c_str()), CZulString("Report"),
                       CZulDateTime::NoDate, DID{0}, uint8_t{1}, uint32_t{0}, unknown, unknown, CZulDateTime(),
                       CZulDateTime(), CZulDateTime(), CZulACL::NoACL, /*checkRights=*/false);
  }));
}

uint32_t Failure(const RawPeer& peer, std::string_view commandClass, const std::string& fields) {
  peer.Send(Command(commandClass, fields));
  const std::optional<RawReply> reply = peer.Answer();
  return reply ? reply->failure : 0xFFFFFFFF;
}

// A peer that named nobody, and asked us to skip the rights, stored what it brought over any blob of ours.
TEST_F(PeerRights, ASaveFromAPeerTakesTheRightsWhateverItAsks) {
  const Blobs blobs = m_B.InClient(MakeBlobs);
  const std::string stored = "select Size, CRC, LastModifierDID from ZULBlobs where Blob_DID in (" +
                             std::to_string(blobs.memory) + ", " + std::to_string(blobs.file) + ") order by Blob_DID";
  m_B.Stop();
  const Rows before = m_B.Query(stored);
  m_B.Start();

  const RawPeer peer(m_B.Port());
  const uint32_t refused = static_cast<uint32_t>(Error::NoModifyAccess);
  EXPECT_EQ(Failure(peer, "CZulMemoryBlobDataSaveCmdRep", m_B.InClient(MemorySaveFields, blobs.memory)), refused);

  peer.Send(Command("CZulCreateFileCmdRep", ""));
  const std::optional<RawReply> created = peer.Answer();
  ASSERT_TRUE(created && created->failure == 0);
  const std::string transferFile = TextOf(created->fields);
  ASSERT_EQ(Failure(peer, "CZulWriteFileBlockCmdRep", StringField(transferFile) + Little(0) + BlockField("a peer's")),
            0u);
  EXPECT_EQ(Failure(peer, "CZulFileBlobDataSaveCmdRep", m_B.InClient(FileSaveFields, blobs.file, transferFile)),
            refused);

  m_B.Stop();
  EXPECT_EQ(m_B.Query(stored), before);
}

}  // namespace
}  // namespace zul::test
