#include <optional>
#include <string>

#include "database/FirstRows.h"
#include "foundation/Crc32.h"
#include "support/PeerServers.h"
#include "support/RawPeer.h"

// A peer that is not this library names a group by its LID and DID alone, and gets it back in its full form.

namespace zul::test {
namespace {

using PeerGroupFetch = PeerServerTest;

constexpr std::string_view kFetch = "CZulGroupFetchCmdRep";
constexpr uint32_t kGroupScope = 10;
constexpr uint32_t kInvalidGroup = 46;

std::optional<RawReply> Fetch(const PeerServer& server, DID did) {
  const RawPeer peer(server.Port());
  peer.Send(Command(kFetch, Little(server.Lid()) + Little(did)));
  return peer.Answer();
}

TEST_F(PeerGroupFetch, ReadsTheGroupOfThatLIDAndDIDAndNothingElse) {
  m_B.Start();
  const std::optional<RawReply> everyone = Fetch(m_B, kEveryoneDID);
  ASSERT_TRUE(everyone) << "the server has closed the socket";
  EXPECT_EQ(everyone->commandClass, Crc32(kFetch));
  EXPECT_EQ(everyone->failure, 0u);
  // LID, DID, original DID and scope, then the class of the group's identifier.
  EXPECT_EQ(everyone->fields.substr(0, 20), Little(m_B.Lid()) + Little(kEveryoneDID) + Little(kEveryoneDID) +
                                                Little(kGroupScope) + Token("CZulGroupOIDRep"));

  for (const DID other : {kAdministratorDID, kFirstFreeDID + 500}) {
    SCOPED_TRACE(other);
    const std::optional<RawReply> reply = Fetch(m_B, other);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->failure, kInvalidGroup);
  }
}

}  // namespace
}  // namespace zul::test
