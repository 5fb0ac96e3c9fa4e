// A peer that closes the connection after part of its reply: the caller's change takes the off-line path and arrives
// once, or, where nothing is retried, the caller gets code 7; nothing stays held, and the next call goes through.

#include <filesystem>
#include <string>
#include <utility>

#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulObject.h>
#include <zul/servers/CZulTCPIPServer.h>
#include <zul/types/Keywords.h>

#include "support/RelayedPeers.h"
#include "support/Wait.h"

namespace zul::test {
namespace {

using Predefined = CZulKeyword::Predefined;

void Rename(LID bergen, DID did, std::string company) {
  RelayedPeerTest::AsIngrid(bergen);
  CZulObject::FindObject(bergen, did, /*mustExist=*/true)
      .ReplaceKeyword(CZulStringKeyword(Predefined::Company, company.c_str(), Server(bergen)));
}

class PeerVanish : public RelayedPeerTest {
 protected:
  /// Once A has sent all that it logged, B's rows.
  Rows CompaniesOnB() {
    WaitUntil([&] { return !std::filesystem::exists(m_Log) || std::filesystem::file_size(m_Log) == kEmptyLogBytes; });
    m_B.Stop();
    return m_B.Query("select OID_DID, _Company from ZULObjects where _Company is not null order by OID_DID");
  }
  void InsertWhoseReplyBreaksOff(Middleman::Reply how);
};

// B has stored the object when its reply breaks off: A keeps it off line, under the DID that it took before it sent
// it, and sends it again, which B knows for the same object. The object is free for the next change at once, also
// when A made its copy in a later second than B stored the object.
void PeerVanish::InsertWhoseReplyBreaksOff(Middleman::Reply how) {
  m_Middleman.Spoil(how, "Cut");
  const DID did = m_A.InClient(StoreOnBergen, m_B.Lid(), std::string("Cut"));
  ASSERT_TRUE(m_Middleman.HasSpoilt());
  m_A.InClient(Rename, m_B.Lid(), did, std::string("Renamed"));
  const DID after = m_A.InClient(StoreOnBergen, m_B.Lid(), std::string("After"));
  EXPECT_THAT(CompaniesOnB(),
              testing::IsSupersetOf({std::to_string(did) + "|Renamed", std::to_string(after) + "|After"}));
  EXPECT_THAT(m_B.Query("select OID_DID from ZULObjects where _Company in ('Cut', 'Renamed')"),
              testing::ElementsAre(std::to_string(did)));
}

TEST_F(PeerVanish, AnInsertWhoseReplyBreaksOffEndsAsOneObjectThatTheNextChangeReaches) {
  InsertWhoseReplyBreaksOff(Middleman::Reply::Cut);
}

TEST_F(PeerVanish, AnInsertWhoseReplyBreaksOffInTheNextSecondEndsAsOneObjectThatTheNextChangeReaches) {
  InsertWhoseReplyBreaksOff(Middleman::Reply::CutInTheNextSecond);
}

TEST_F(PeerVanish, AChangeWhoseReplyBreaksOffArrivesOnceAndLeavesTheObjectFree) {
  const DID did = m_A.InClient(StoreOnBergen, m_B.Lid(), std::string("Plain"));
  m_Middleman.Spoil(Middleman::Reply::Cut, "Cut");
  m_A.InClient(Rename, m_B.Lid(), did, std::string("Cut"));
  ASSERT_TRUE(m_Middleman.HasSpoilt());
  m_A.InClient(Rename, m_B.Lid(), did, std::string("Then"));
  EXPECT_THAT(CompaniesOnB(), testing::Contains(std::to_string(did) + "|Then"));
}

// Where nothing is retried the caller sees the broken connection, and the next call goes through.
TEST_F(PeerVanish, ACallWhoseReplyBreaksOffFailsWithABrokenConnectionAndTheNextOneWorks) {
  // A middleman of the question's own, whose next reply is the question's and none of the rounds that A makes with B.
  Middleman between(m_B.Port());
  between.Spoil(Middleman::Reply::Cut);
  EXPECT_EQ(m_A.InClient(
                [](uint16_t port) {
                  const CZulSystemUserScope systemUser;
                  return ErrorOf([&] { CZulTCPIPServer("B", kLoopback, port).GetServerLID(); });
                },
                between.Port()),
            Error::ConnectionBroken);
  ASSERT_TRUE(between.HasSpoilt());
  const DID next = m_A.InClient(StoreOnBergen, m_B.Lid(), std::string("Next"));
  EXPECT_THAT(CompaniesOnB(), testing::Contains(std::to_string(next) + "|Next"));
}

}  // namespace
}  // namespace zul::test
