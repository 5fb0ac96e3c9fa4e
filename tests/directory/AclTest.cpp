/*
 * Checks CZulACL and CZulACE on their own, with users and groups that are plain numbers of an
 * unknown server. Lists are built entry by entry and compared through their encoded text, which
 * shows order, masks and user flag at once. Other tests decode that text, stream and dump lists,
 * compare copies, and press on the limit of 127 entries and on damaged input.
 */
#include <cstring>

#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulUser.h>

#include "support/Streams.h"
#include "support/StringDump.h"
#include "support/Test.h"

namespace zul::test {
namespace {

/// A server that the instance does not know, so that its users and groups are plain numbers.
constexpr LID kLID = 77;

CZulUser User(DID did) { return CZulUser(kLID, did); }
/// The entry of a group, whose SID is its plain DID.
CZulACE GroupEntry(DID did, uint8_t permit, uint8_t deny) { return CZulACE(did, permit, deny); }

// The entries are added out of order, user 37 first and group 173 last, so that the tests can see
// the list sort them. User 5 gets a permit and a deny in two calls that end in one entry.
CZulACL ThreeEntries() {
  CZulACL acl;
  acl.SetAccess(User(37), /*permit=*/true, 0x3F);
  acl.SetAccess(User(5), /*permit=*/true, CZulACE::Read);
  acl.SetAccess(User(5), /*permit=*/false, CZulACE::Delete);
  acl.AddACE(173, GroupEntry(173, CZulACE::Read, 0));
  return acl;
}

CZulACL Full() {
  CZulACL acl;
  for (DID did = 1; did <= 127; ++did) acl.AddACE(did, CZulACE(User(did), CZulACE::Read, 0));
  return acl;
}

std::vector<uint32_t> SIDs(const CZulACL& acl) {
  std::vector<uint32_t> sids;
  for (const CZulACE& entry : acl.GetACEs()) sids.push_back(entry.GetSID());
  return sids;
}

TEST(AccessList, EncodesGroupsFirstThenUsersByNumber) {
  const CZulACL acl = ThreeEntries();
  // The text is a two-digit count, then per entry two digits of permit mask, two of deny mask and
  // eight of DID. A user has 0x40 added to the permit mask: user 5 with Read permitted and Delete
  // denied is 41 04 00000005, and user 37 with 0x3F is 7F 00 00000025.
  EXPECT_EQ(acl.Encode(), "030100000000AD4104000000057F0000000025");
  // The user bit is the highest bit of the SID, so sorting by SID as an unsigned number puts users
  // behind groups.
  EXPECT_EQ(SIDs(acl), (std::vector<uint32_t>{173, 0x80000005, 0x80000025}));

  unsigned char out[CZulACL::kMaxEncodedSize];
  // Filling the buffer with 'x' proves that Encode writes the terminating zero itself; without it
  // the string comparison would run on into the filling.
  std::memset(out, 'x', sizeof(out));
  acl.Encode(out);
  EXPECT_STREQ(reinterpret_cast<const char*>(out), "030100000000AD4104000000057F0000000025");

  EXPECT_EQ(CZulACL().Encode(), "00");
  EXPECT_EQ(CZulACL::NoACL.Encode(), "00");

  unsigned char entry[CZulACE::kEncodedSize];
  CZulACE(User(5), CZulACE::Read, 0).Encode(entry);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(entry), sizeof(entry)), "410000000005");
  GroupEntry(5, CZulACE::Read, 0).Encode(entry);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(entry), sizeof(entry)), "010000000005");
  // In the text 0x40 marks a user, so a stray 0x40 in a group's mask has to be dropped before
  // encoding.
  GroupEntry(5, CZulACE::Read | 0x40, 0x80).Encode(entry);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(entry), sizeof(entry)), "010000000005")
      << "bits beyond the kinds of access do not make a group a user";
}

TEST(AccessList, DecodesWhatItEncodes) {
  const CZulACL decoded = CZulACL::MakeACL(CZulUser::Nobody, "030100000000AD4104000000057F0000000025", false);
  EXPECT_TRUE(decoded == ThreeEntries());
  EXPECT_EQ(decoded.GetAccess(User(5), /*permit=*/false), CZulACE::Delete);
  // An empty text and a null pointer both stand for a list without entries and raise no error,
  // unlike a text that breaks off.
  EXPECT_TRUE(CZulACL::MakeACL(CZulUser::Nobody, "", false) == CZulACL());
  EXPECT_TRUE(CZulACL(CZulUser::Nobody, nullptr, false) == CZulACL());

  // Out of order in the text, and with stray high bits in the masks.
  const CZulACL sorted = CZulACL::MakeACL(CZulUser::Nobody, "02C1800000000501BF000000AD", false);
  EXPECT_EQ(SIDs(sorted), (std::vector<uint32_t>{173, 0x80000005}));
  // In the first entry C1 is 0x80, the user flag 0x40 and Read, and its deny mask 80 is cut to 0.
  // In the second BF is cut to 0x3F. The user was written first but comes out behind the group.
  const CZulList<CZulACE> entries = sorted.GetACEs();
  EXPECT_THAT(std::vector<CZulACE>(entries.begin(), entries.end()),
              testing::ElementsAre(GroupEntry(173, CZulACE::Read, 0x3F), CZulACE(User(5), CZulACE::Read, 0)));
}

TEST(AccessList, RefusesADamagedText) {
  // In turn: half a count, a count without its entry, entries of 8 and 11 digits instead of 12, a
  // lower-case digit, a count of 128, a letter that is no hexadecimal digit, and no number at all.
  for (const char* text : {"0", "01", "0141000000", "0141000000005", "01410000000a05", "80", "01G10000000005", "zz"}) {
    EXPECT_EQ(ErrorOf([&] { CZulACL::MakeACL(CZulUser::Nobody, text, false); }), Error::StreamRead) << text;
  }
}

TEST(AccessList, HoldsAtMost127Entries) {
  CZulACL acl = Full();
  const std::string text = acl.Encode();
  // The count takes 2 characters and each entry 12: 2 + 127 * 12 = 1526.
  EXPECT_EQ(text.size(), 1526u);
  EXPECT_EQ(text.substr(0, 14), "7F410000000001");

  EXPECT_EQ(ErrorOf([&] { acl.AddACE(200, GroupEntry(200, CZulACE::Read, 0)); }), Error::ACLFull);
  EXPECT_EQ(ErrorOf([&] { acl.SetAccess(User(200), /*permit=*/true, CZulACE::Read); }), Error::ACLFull);
  CZulList<CZulACE> tooMany = acl.GetACEs();
  tooMany.push_back(GroupEntry(200, CZulACE::Read, 0));
  EXPECT_EQ(ErrorOf([&] { acl.SetACEs(tooMany); }), Error::ACLFull);
  EXPECT_EQ(acl.Encode(), text) << "a refused change leaves the list as it was";

  // User 127 already has an entry, which is changed in place, so the full list needs no further
  // room.
  acl.SetAccess(User(127), /*permit=*/false, CZulACE::Delete);
  EXPECT_EQ(acl.GetAccess(User(127), /*permit=*/false), CZulACE::Delete) << "an entity with an entry can still change";
  EXPECT_TRUE(CZulACL::MakeACL(CZulUser::Nobody, acl.Encode(), false) == acl);
}

TEST(AccessList, SetsOneMaskAndTakesTheBitsOffTheOther) {
  CZulACL acl;
  acl.SetAccess(User(5), /*permit=*/false, CZulACE::Read);
  // Permitting Read clears the earlier deny of Read; the text shows permit 41 and deny 00 in a
  // single entry.
  acl.SetAccess(User(5), /*permit=*/true, CZulACE::Read);
  EXPECT_EQ(acl.Encode(), "01410000000005");

  acl.DenyDelete(User(5));
  // This leaves the deny of Delete as the entry's last bit, shown as 40 04. Switching that off
  // below empties both masks, and the entry is removed.
  acl.ClearAccess(User(5), /*permit=*/true, CZulACE::Read);
  EXPECT_EQ(acl.Encode(), "01400400000005");
  acl.DenyDelete(User(5), /*on=*/false);
  EXPECT_EQ(acl.Encode(), "00") << "an entry without bits goes";

  // Clearing the bits of an entity without an entry must not create an empty one.
  acl.ClearAccess(User(6), /*permit=*/true, CZulACE::Read);
  EXPECT_FALSE(acl.RemoveACE(6));
  EXPECT_EQ(acl.Encode(), "00");
}

TEST(AccessList, AddsASecondEntryInFrontOfTheFirst) {
  CZulACL acl;
  acl.AddACE(0, CZulACE(User(5), CZulACE::Read, 0));
  acl.AddACE(0, CZulACE(User(5), CZulACE::Modify, 0));
  acl.AddACE(0, GroupEntry(9, CZulACE::Create, 0));
  EXPECT_EQ(acl.Encode(), "03200000000009420000000005410000000005");
  EXPECT_EQ(acl.GetAccess(User(5), /*permit=*/true), CZulACE::Modify);
  // Just the front entry of user 5 goes, and the older one with Read takes effect again.
  EXPECT_TRUE(acl.RemoveACE(5));
  EXPECT_EQ(acl.GetAccess(User(5), /*permit=*/true), CZulACE::Read);

  // A whole list is added one entry after the other, in its order.
  CZulACL set;
  set.SetACEs(
      {CZulACE(User(5), CZulACE::Read, 0), GroupEntry(9, CZulACE::Create, 0), CZulACE(User(5), CZulACE::Modify, 0)});
  EXPECT_EQ(set.Encode(), "03200000000009420000000005410000000005");
  EXPECT_EQ(set.GetAccess(User(5), /*permit=*/true), CZulACE::Modify);
}

// The first entry with the entity's number decides. User 10 has Modify in both masks and is
// denied; 12 has no entry and is Unspecified, as is 9 for a kind without a bit. User 11 is
// permitted by the entry of group 11, since this check matches the DID and not the user bit.
TEST(AccessList, JudgesAnEntityByItsOwnFirstEntry) {
  CZulACL acl;
  acl.SetAccess(User(9), /*permit=*/true, CZulACE::Read | CZulACE::Modify);
  acl.AddACE(0, CZulACE(User(10), CZulACE::Modify, CZulACE::Modify));
  acl.AddACE(0, GroupEntry(11, CZulACE::Read, 0));

  struct Case {
    DID did;
    CZulACE::AccessType type;
    CZulACE::AccessState expected;
  };
  for (const Case& c : {Case{9, CZulACE::Read, CZulACE::Permitted}, Case{9, CZulACE::Delete, CZulACE::Unspecified},
                        Case{10, CZulACE::Modify, CZulACE::Denied}, Case{12, CZulACE::Read, CZulACE::Unspecified},
                        Case{11, CZulACE::Read, CZulACE::Permitted}}) {
    EXPECT_EQ(acl.CheckEntityIterator(User(c.did), c.type), c.expected) << c.did << " " << int{c.type};
  }
}

TEST(AccessList, WithoutEntriesPermitsNothingAndLooksUpNobody) {
  // The server of these users is unknown, so any look-up of their groups would raise.
  EXPECT_FALSE(CZulACL().CanRead(User(5)));
  EXPECT_FALSE(CZulACL::NoACL.CanModify(User(5)));
  EXPECT_EQ(CZulACL::NoACL.GetEffectivePrivileges(User(5)), 0);
}

TEST(AccessList, ChangesNoOtherCopy) {
  const CZulACL original = ThreeEntries();
  CZulACL copy = original;
  copy.ClearACEList();
  EXPECT_EQ(copy.Encode(), "00");
  EXPECT_EQ(original.Encode(), "030100000000AD4104000000057F0000000025");
  EXPECT_FALSE(copy == original);
  // Two different lists must be ordered one way or the other; which way is left open. NoACL has a
  // fixed place in front of a list that exists, even an empty one.
  EXPECT_TRUE(copy < original || original < copy);
  EXPECT_TRUE(CZulACL::NoACL < copy && !(copy < CZulACL::NoACL) && !(CZulACL::NoACL < CZulACL::NoACL));
}

TEST(AccessList, TravelsWithItsEntries) {
  const CZulACL acl = ThreeEntries();
  CZulMemoryBlockStream stream = StreamOf(Streamed(acl));
  CZulACL received;
  stream >> received;
  EXPECT_TRUE(received == acl);
}

TEST(AccessList, RefusesToReceiveTooManyEntries) {
  const std::string full = Streamed(Full());
  const std::string head = Streamed(CZulACL());
  // The count follows the owner's LID and DID at the end of an empty list's form.
  const size_t count = head.size() - 11;
  // Guards the splice below: the last 11 characters, four bytes as digit pairs with three spaces,
  // must really be the count of 0. The full list has the same owner, so its count stands at the
  // same offset.
  ASSERT_EQ(head.substr(count), "00 00 00 00");
  std::string tooMany = full;
  // 80 is 128, one more than a list may hold, and has to be refused on reading.
  tooMany.replace(count, 11, "80 00 00 00");
  CZulACL received;
  EXPECT_EQ(ErrorOf([&] { StreamOf(tooMany) >> received; }), Error::StreamRead);
}

TEST(AccessList, DumpsItsEntries) {
  // At the minimum level the dump is just the class name, without owner or entries.
  EXPECT_EQ(Dumped(minimum, ThreeEntries()), "CZulACL\n");
  const std::string text = Dumped(ThreeEntries());
  EXPECT_THAT(text, testing::StartsWith("CZulACL:\n\t[Owner]: (nobody)\n\t[ACEList]:\n\t\t[SID Data ID]: 173\n"));
  EXPECT_THAT(text, testing::HasSubstr("\t\t[SID Data ID]: 5\n\t\t[PermitMask]: (0x1)  READ \n"
                                       "\t\t[DenyMask]: (0x4)  DELETE \n\n\n"));
  EXPECT_THAT(text, testing::HasSubstr("[PermitMask]: (0x3f)  READ MODIFY DELETE MODIFYACCESS TAKEOWNERSHIP CREATE\n"));
}

}  // namespace
}  // namespace zul::test
