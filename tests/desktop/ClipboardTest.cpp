/*
 * Copies and drags lists of identifiers and checks what can be pasted, within one process and
 * between several. A copied list lies in a shared slot, and each offered format carries a text
 * that names the slot's address and the positions of its members. Pasting reads that text and
 * fetches the identifiers from the slot, so the result depends on the slot still being alive. The
 * tests with several processes order their steps with Reach and Await, where each name stands for
 * a point that one process announces and another waits for.
 */
#include <zul/desktop/CZulClipBoard.h>
#include <zul/desktop/CZulClipData.h>
#include <zul/desktop/CZulDataSource.h>
#include <zul/desktop/CZulOleData.h>
#include <zul/servers/CZulServer.h>

#include "desktop/ClipSlots.h"
#include "support/ServerTest.h"

namespace zul::test {
namespace {

using Clipboard = ServerTest;
using Members = std::vector<std::pair<DID, int32_t>>;

/// A contact, a user and a date-time type; they need not exist.
CZulOIDListT<CZulOID> Copied() {
  const LID lid = CZulServer::GetLocalLID();
  return {CZulOID::MakeOID(lid, 0x2001, Scope::Contact), CZulOID::MakeOID(lid, 0x2002, Scope::User),
          CZulOID::MakeOID(lid, 0x2003, Scope::DateTimeType)};
}

// Turns a list into pairs of data identifier and scope number, which compare in order and print
// readably when a check fails.
Members MembersOf(const CZulOIDListT<CZulOID>& list) {
  Members members;
  for (const CZulOID& oid : list) members.emplace_back(oid.GetDataID(), static_cast<int32_t>(oid.GetScope()));
  return members;
}

// The second number is the scope as an integer, as MembersOf gives it: 15 for Contact, 9 for User
// and 5 for DateTimeType. The identifiers repeat those made in Copied, so both places change
// together.
const Members kContact{{0x2001, 15}};
const Members kUser{{0x2002, 9}};
const Members kType{{0x2003, 5}};
const Members kAll{{0x2001, 15}, {0x2002, 9}, {0x2003, 5}};

// `positions` is the tail of the format's text and begins with a space, so that it can follow the
// address directly: position 1 of the copied list gives "<address> 1".
struct Offered {
  uint32_t format;
  const char* positions;
  Members members;
};

/// Every format that the copied list offers; no other is offered.
const std::vector<Offered> kOffered{
    {CZulClipBoard::CF_ZUL_OID, " 0 1 2", kAll},        {CZulClipBoard::CF_ZUL_OBJECT, " 0", kContact},
    {CZulClipBoard::CF_ZUL_ENTITY, " 1", kUser},        {CZulClipBoard::CF_ZUL_USER, " 1", kUser},
    {CZulClipBoard::CF_ZUL_CONTACT, " 0", kContact},    {CZulClipBoard::CF_ZUL_TYPE, " 2", kType},
    {CZulClipBoard::CF_ZUL_TYPE_DATETIME, " 2", kType},
};

// The slot's address as a signed 32-bit decimal number, the form in which the offered text begins.
// It can therefore start with a minus sign.
std::string AddressOf(const CZulOleData& drag) {
  return std::to_string(static_cast<int32_t>(reinterpret_cast<uintptr_t>(drag.GetClipData().GetSlot())));
}

/// Every format of the clipboard gives exactly its members.
void ExpectPasted() {
  // Walks the whole range of format numbers, which relies on CF_ZUL_OID being the lowest and
  // CF_ZUL_TYPE_TIME the highest. A format that kOffered lacks must be unavailable and must also
  // paste as an empty list.
  for (uint32_t format = CZulClipBoard::CF_ZUL_OID; format <= CZulClipBoard::CF_ZUL_TYPE_TIME; ++format) {
    const auto offered = std::ranges::find(kOffered, format, &Offered::format);
    const Members expected = offered == kOffered.end() ? Members() : offered->members;
    EXPECT_EQ(MembersOf(CZulClipBoard::GetData(format)), expected) << CZulClipBoard::GetFormatName(format);
    EXPECT_EQ(CZulClipBoard::IsFormatAvailable(format), offered != kOffered.end())
        << CZulClipBoard::GetFormatName(format);
  }
}

TEST_F(Clipboard, OffersEachFormatTheTextOfItsMembers) {
  InClient([] {
    CZulOleData drag;
    CZulDataSource source;
    // Cached before the drag is set. It must be gone afterwards, since the formats of the source
    // are compared as a whole below.
    source.CacheData(CZulClipBoard::CF_ZUL_EVENT, "stale");
    ASSERT_TRUE(drag.SetDataSource(&source, Copied()));
    std::vector<uint32_t> formats;
    for (const Offered& offered : kOffered) {
      formats.push_back(offered.format);
      EXPECT_EQ(source.GetData(offered.format), AddressOf(drag) + offered.positions)
          << CZulClipBoard::GetFormatName(offered.format);
    }
    // Compares the order as well, so the rows of kOffered have to stand in the order in which the
    // source lists its formats.
    EXPECT_EQ(source.GetFormats(), formats);

    ASSERT_TRUE(CZulClipBoard::SetData(Copied()));
    ExpectPasted();
  });
}

TEST_F(Clipboard, FormatsKeepTheirNames) {
  InClient([] {
    EXPECT_STREQ(CZulClipBoard::GetFormatName(CZulClipBoard::CF_ZUL_OID), "ZUL OID");
    EXPECT_STREQ(CZulClipBoard::GetFormatName(CZulClipBoard::CF_ZUL_DISTRIBUTION_LIST), "ZUL Distribution List");
    EXPECT_STREQ(CZulClipBoard::GetFormatName(CZulClipBoard::CF_ZUL_TYPE_TIME), "ZUL Type Time");
    // One past the last format has no name, and the lookup in the other direction answers an
    // unknown name with 0.
    EXPECT_EQ(CZulClipBoard::GetFormatName(CZulClipBoard::CF_ZUL_TYPE_TIME + 1), nullptr);
    EXPECT_EQ(CZulClipBoard::FindFormat("ZUL Type Datetime Range"), CZulClipBoard::CF_ZUL_TYPE_DATETIME_RANGE);
    EXPECT_EQ(CZulClipBoard::FindFormat("ZUL Type"), CZulClipBoard::CF_ZUL_TYPE);
    // Differs from the name above in the case of one letter, so the lookup is case-sensitive.
    EXPECT_EQ(CZulClipBoard::FindFormat("ZUL type"), 0u);
  });
}

TEST_F(Clipboard, AnEmptyListOrAForeignFormatChangesNothing) {
  InClient([] {
    ASSERT_TRUE(CZulClipBoard::SetData(Copied()));
    // An empty list is refused before the clipboard is touched: the earlier copy must still paste
    // in full at the end.
    EXPECT_FALSE(CZulClipBoard::SetData(CZulOIDListT<CZulOID>()));
    // Two small numbers and the direct neighbours of the range on either side, where an off-by-one
    // in the range check would show.
    for (const uint32_t foreign : {0u, 1u, CZulClipBoard::CF_ZUL_OID - 1, CZulClipBoard::CF_ZUL_TYPE_TIME + 1}) {
      EXPECT_TRUE(CZulClipBoard::GetData(foreign).empty()) << foreign;
    }
    ExpectPasted();
  });
}

TEST_F(Clipboard, CopyingWithoutEmptyingDropsTheFormatsOfTheReplacedList) {
  InClient([] {
    CZulDataSource source;
    // Put on the clipboard without a drag, so it belongs to no list and has to survive both copies
    // that follow.
    source.CacheData(CZulClipBoard::CF_ZUL_EVENT, "not ours");
    ASSERT_TRUE(source.SetClipboard());
    ASSERT_TRUE(CZulClipBoard::SetData(Copied(), /*empty=*/false));
    // The second list holds just the user. The contact and type formats came from the first list
    // and would point into a list that has been replaced, so they must go even though the
    // clipboard is not emptied.
    ASSERT_TRUE(CZulClipBoard::SetData(CZulOIDListT<CZulOID>{Copied()[1]}, /*empty=*/false));
    EXPECT_EQ(MembersOf(CZulClipBoard::GetData(CZulClipBoard::CF_ZUL_OID)), kUser);
    EXPECT_EQ(MembersOf(CZulClipBoard::GetData(CZulClipBoard::CF_ZUL_USER)), kUser);
    EXPECT_FALSE(CZulClipBoard::IsFormatAvailable(CZulClipBoard::CF_ZUL_CONTACT));
    EXPECT_FALSE(CZulClipBoard::IsFormatAvailable(CZulClipBoard::CF_ZUL_TYPE));
    EXPECT_TRUE(CZulClipBoard::IsFormatAvailable(CZulClipBoard::CF_ZUL_EVENT));
  });
}

TEST_F(Clipboard, AnotherProcessPastesAlsoAfterTheCopierHasStopped) {
  Child<> paster = SpawnClient([] {
    Reach("paster started");
    Await("copied");
    ExpectPasted();
    Reach("pasted");
    Await("copier stopped");
    ExpectPasted();
  });
  // The paster has to be running before the copier starts, because it is the process that outlasts
  // the copier and keeps the list within reach.
  Await("paster started");
  Child<> copier = SpawnClient([] {
    ASSERT_TRUE(CZulClipBoard::SetData(Copied()));
    Reach("copied");
    Await("pasted");
  });
  copier.Wait();
  // Announced after Wait has returned, so the second paste happens with the copier certainly gone.
  Reach("copier stopped");
  paster.Wait();

  // The last process that held the list has stopped, and the clipboard with it.
  InClient([] {
    EXPECT_FALSE(CZulClipBoard::IsFormatAvailable(CZulClipBoard::CF_ZUL_OID));
    EXPECT_TRUE(CZulClipBoard::GetData(CZulClipBoard::CF_ZUL_OID).empty());
  });
}

TEST_F(Clipboard, AForgedTextYieldsItsValidPrefix) {
  InClient([] {
    CZulDataSource source;
    CZulOleData drag;
    ASSERT_TRUE(drag.SetDataSource(&source, Copied()));
    const std::string address = AddressOf(drag);

    std::string freed;
    {
      CZulOleData gone;
      CZulDataSource goneSource;
      ASSERT_TRUE(gone.SetDataSource(&goneSource, Copied()));
      // Taken while the slot is alive. At the end of the block `gone` is destroyed, and the
      // address then names a slot that has been given up.
      freed = AddressOf(gone);
    }
    // A live slot of the heap that holds no identifiers.
    void* other = CZulSharedHeap::OpenSlot("ZUL_CLIPBOARD", /*lock=*/0);
    ASSERT_NE(other, nullptr);
    const std::string foreign = std::to_string(static_cast<int32_t>(reinterpret_cast<uintptr_t>(other)));
    CZulSharedHeap::CloseSlot(other);

    // Reading stops at the first position that is not valid and keeps what came before. With three
    // members, " 0 3 1" gives the contact alone: 3 is out of range and the 1 behind it is no
    // longer read. A doubled space ends the reading too, whereas a trailing space costs nothing. A
    // bad address yields an empty list whatever follows it.
    const struct {
      std::string text;
      Members members;
    } cases[] = {
        {address + " 0 1 2", kAll},
        {"12345 0 1 2", {}},
        {freed + " 0 1 2", {}},
        {foreign + " 0 1 2", {}},
        {address + " 0 3 1", kContact},
        {address + " 0 -1 1", kContact},
        {address + " 0 99999999999 1", kContact},
        {address + " 0 1x 2", kContact},
        {address + " 0  1", kContact},
        {address + " 0 1 ", {{0x2001, 15}, {0x2002, 9}}},
        {address + "x 0", {}},
        {"", {}},
    };
    for (const auto& [text, members] : cases) {
      CZulDataObject dropped;
      dropped.SetData(CZulClipBoard::CF_ZUL_OID, text);
      EXPECT_EQ(MembersOf(CZulOleData::GetOleData(&dropped, CZulClipBoard::CF_ZUL_OID)), members) << text;
    }

    CZulDataSource forged;
    forged.CacheData(CZulClipBoard::CF_ZUL_USER, address + " 1 2 7 0");
    ASSERT_TRUE(forged.SetClipboard());
    // Positions 1 and 2 are taken, 7 ends the reading and the 0 behind it is ignored. The
    // date-time type is returned although the format is that for users: the text decides the
    // members, not the format.
    EXPECT_EQ(MembersOf(CZulClipBoard::GetData(CZulClipBoard::CF_ZUL_USER)), (Members{{0x2002, 9}, {0x2003, 5}}));
  });
}

TEST_F(Clipboard, ADragsListLivesWhileACopyOrTheClipboardHoldsIt) {
  InClient([] {
    CZulDataSource source;
    // On the heap, so that the test can end the drag at a chosen point while the texts in the data
    // source live on.
    auto drag = std::make_unique<CZulOleData>();
    ASSERT_TRUE(drag->SetDataSource(&source, Copied()));
    const CZulDataObject dropped(source);
    {
      const CZulOleData copy(*drag);
      drag.reset();
      // The original drag is gone here and `copy` alone keeps the list. Once the copy leaves the
      // block as well, the same text pastes nothing.
      EXPECT_EQ(MembersOf(CZulOleData::GetOleData(&dropped, CZulClipBoard::CF_ZUL_USER)), kUser);
    }
    EXPECT_TRUE(CZulOleData::GetOleData(&dropped, CZulClipBoard::CF_ZUL_USER).empty());

    drag = std::make_unique<CZulOleData>();
    ASSERT_TRUE(drag->SetDataSource(&source, Copied()));
    ASSERT_TRUE(source.SetClipboard());
    // Hands the hold on the list to the clipboard, which is why everything can still be pasted
    // after the drag is destroyed.
    drag->SetClipboard();
    drag.reset();
    ExpectPasted();
  });
}

TEST_F(Clipboard, IsEmptiedWhenTheLastHolderOfItsListStops) {
  Child<> other = SpawnClient([] {
    Reach("other started");
    Await("dragged");
    ExpectPasted();
    Reach("pasted");
    Await("dragger stopped");
    // This process has pasted the list and still runs, yet the list went with the dragger. That
    // differs from a list copied with SetData, which another running process can still paste after
    // the copier has stopped.
    EXPECT_FALSE(CZulClipBoard::IsFormatAvailable(CZulClipBoard::CF_ZUL_OID));
    ASSERT_TRUE(CZulClipBoard::SetData(Copied()));
    Reach("copied");
    Await("done");
  });
  Await("other started");
  InClient([] {
    CZulDataSource source;
    CZulOleData drag;
    ASSERT_TRUE(drag.SetDataSource(&source, Copied()));
    ASSERT_TRUE(source.SetClipboard());
    drag.SetClipboard();
    Reach("dragged");
    Await("pasted");
  });
  // InClient has returned, so the dragging process has ended and its hold on the list with it.
  Reach("dragger stopped");
  // A process that held a list that the clipboard no longer names leaves the clipboard alone.
  Await("copied");
  InClient([] {
    CZulOleData drag;
    drag.SetClipboard();
  });
  // `other` still waits for "done" and so keeps its copy alive while a fresh process pastes it.
  // Announcing "done" earlier would let the list vanish before this check.
  InClient([] { ExpectPasted(); });
  Reach("done");
  other.Wait();
}

TEST_F(Clipboard, AProcessKilledWhileItHasItOpenFreesIt) {
  Child<> killed = SpawnClient([] {
    ASSERT_TRUE(CZulClipBoard::SetData(Copied()));
    // Keeps the clipboard open until the process is killed, since WaitForever does not let the
    // scope end.
    const clipboard::Open open;
    Reach("open");
    WaitForever();
  });
  Await("open");
  // The next one may meet the lock before or after the death; either way it gets it.
  Child<> copier = SpawnClient([] {
    ASSERT_TRUE(CZulClipBoard::SetData(Copied()));
    ExpectPasted();
  });
  killed.Kill();
  copier.Wait();
}

TEST_F(Clipboard, DragsOfTwoProcessesHaveSlotsOfTheirOwn) {
  const auto drag = [](std::string mine, std::string theirs) {
    CZulDataSource source;
    CZulOleData ole;
    const CZulOIDListT<CZulOID> copied = Copied();
    // The two processes drag different members, so reading the other one's slot would give a wrong
    // identifier and not pass unnoticed.
    const int position = mine == "a" ? 0 : 1;
    // EXPECT and not ASSERT, because an ASSERT returns without a value and this lambda returns a
    // number.
    EXPECT_TRUE(ole.SetDataSource(&source, CZulOIDListT<CZulOID>{copied[position]}));
    Reach(mine);
    // Each process waits until the other has set its data, so both lists are alive at once and
    // cannot simply reuse one slot in turn.
    Await(theirs);
    const CZulDataObject dropped(source);
    EXPECT_EQ(MembersOf(CZulOleData::GetOleData(&dropped, CZulClipBoard::CF_ZUL_OID)),
              MembersOf(CZulOIDListT<CZulOID>{copied[position]}));
    return ole.GetClipData().GetNumber();
  };
  Child<uint32_t> a = SpawnClient(drag, std::string("a"), std::string("b"));
  Child<uint32_t> b = SpawnClient(drag, std::string("b"), std::string("a"));
  EXPECT_NE(a.Wait(), b.Wait());
}

}  // namespace
}  // namespace zul::test
