#include <zul/directory/CZulUser.h>
#include <zul/servers/CZulServer.h>

#include "support/Note.h"
#include "support/ServerTest.h"
#include "support/Streams.h"
#include "values/DetachedCopies.h"
#include "values/OIDWire.h"

namespace zul::test {
namespace {

using IdentifierForms = ServerTest;

const std::string kNoteRep = "33 A4 4B 23 ";
const std::string kNoteData = "D3 A2 1D 03 ";
const std::string kDateRep = "B7 E2 2C 48 ";
const std::string kNull = "00 00 00 00 ";

/// LID 1, the DID of note 5 twice, scope 11.
const std::string kNumbers = "01 00 00 00 05 10 00 00 05 10 00 00 0B 00 00 00 ";
/// 1998-11-01 00:00:09 GMT.
const std::string kTime = kDateRep + "CE 07 0B 09 00 00 00 00 ";
const std::string kNoteHolding99 = kNumbers + kNoteRep + kTime + kNoteData + "63 00 00 00";

CZulDateTime TheTime() { return {1998, 11, 1, 0, 0, 9, /*local=*/false}; }

TEST_F(IdentifierForms, TheFullFormRefreshesWhatIsShared) {
  InClient([] {
    const CZulOID note = Note(5);
    EXPECT_EQ(NumberOf(note), 50);
    note.Delete();

    EXPECT_TRUE(IsShared(Received<CZulOID>(kNoteHolding99), note));
    EXPECT_EQ(note.GetDataID(), NoteDID(5));
    EXPECT_EQ(NumberOf(note), 99);
    EXPECT_TRUE(note.GetLastModified() == TheTime());
    EXPECT_EQ(Streamed(note), kNoteHolding99);
    EXPECT_EQ(Streamed(CZulOID::NoOID), Hex(std::string(16, '\0')));
  });
}

TEST_F(IdentifierForms, ReferencesAndCopiesLeaveItAlone) {
  InClient([] {
    CZulOID note = Note(5);
    const std::string reference = "01 00 00 00 05 10 00 00 0B 00 00 00";
    EXPECT_EQ(Streamed(CZulOIDReferenceT<CZulOID>(note)), reference);
    EXPECT_EQ(SentTo({}, [&](CZulStream& stream) { WireWriter{stream}(ById(note)); }), reference);
    EXPECT_EQ(Streamed(CZulOIDReferenceT<CZulUser>()), Hex(std::string(12, '\0')));
    EXPECT_TRUE(IsShared(Received<CZulOIDReferenceT<CZulOID>>(reference), note));

    CZulOID copy;
    CZulMemoryBlockStream stream = StreamOf(kNoteHolding99);
    WireReader{stream}(AsCopy(copy));
    EXPECT_TRUE(copy == note && copy.GetLastModified() == TheTime());
    EXPECT_EQ(NumberOf(copy), 99);
    EXPECT_EQ(NumberOf(note), 50);
    EXPECT_TRUE(note.GetLastModified().IsNull());
  });
}

TEST_F(IdentifierForms, ImpossibleNumbersGiveAnEmptyHandle) {
  InClient([] {
    for (const char* numbers : {"01 00 00 00 05 10 00 00 05 10 00 00 00 00 00 00",     // no scope
                                "01 00 00 00 05 10 00 00 05 10 00 00 0C 00 00 00",     // an unused one
                                "01 00 00 00 05 10 00 00 05 10 00 00 28 00 00 00",     // too great
                                "01 00 00 00 05 10 00 00 05 10 00 00 FF FF FF FF",     // negative
                                "01 00 00 00 05 10 00 00 06 10 00 00 0B 00 00 00"}) {  // two DIDs
      CZulOID oid = Note(1);
      StreamOf(numbers) >> oid;
      EXPECT_TRUE(oid.IsNull()) << numbers;
    }
  });
}

TEST_F(IdentifierForms, WhatDoesNotFitIsRefusedAndChangesNothing) {
  InClient([] {
    const CZulOID note = Note(5);
    note.Fetch();
    const std::string asServer = "01 00 00 00 05 10 00 00 05 10 00 00 21 00 00 00 88 F2 B8 9A ";
    const std::pair<const char*, std::string> forms[] = {
        {"another identifier class", kNumbers + kDateRep},
        {"no identifier class", kNumbers + kNull},
        {"another class for the time", kNumbers + kNoteRep + kNoteData + kNull + kNull},
        {"month 13", kNumbers + kNoteRep + kDateRep + "CE 07 0D 09 00 00 00 00 " + kNull},
        {"negative seconds", kNumbers + kNoteRep + kDateRep + "CE 07 0B FF FF FF FF 00 " + kNull},
        {"another data class", kNumbers + kNoteRep + kTime + kTime},
        {"the numbers of another kind of thing", asServer + kTime + kNull},
    };
    for (const auto& [what, bytes] : forms) {
      EXPECT_EQ(ErrorOf([&hex = bytes] { Received<CZulOID>(hex); }), Error::StreamRead) << what;
    }
    EXPECT_EQ(ErrorOf([] { Received<CZulUser>(kNoteHolding99); }), Error::StreamRead);
    EXPECT_EQ(ErrorOf([] { Received<CZulOIDReferenceT<CZulUser>>("01 00 00 00 06 10 00 00 0B 00 00 00"); }),
              Error::StreamRead);
    EXPECT_EQ(ErrorOf([] { Received<CZulOIDReferenceT<CZulOID>>("01 00 00 00 05 10 00 00 21 00 00 00"); }),
              Error::StreamRead);

    EXPECT_EQ(NumberOf(note), 50);
    EXPECT_EQ(NoteRep::fetches, 1);
    EXPECT_TRUE(note.GetLastModified().IsNull());
  });
}

TEST_F(IdentifierForms, APeersRequestChangesNothingUntilItIsInstalled) {
  InClient([] {
    const CZulOID note = Note(5);
    const CZulOID other = Note(6);
    other.Fetch();
    const std::string otherWithoutData = " 01 00 00 00 06 10 00 00 06 10 00 00 0B 00 00 00 " + kNoteRep + kTime + kNull;

    DetachedCopies copies;
    CZulMemoryBlockStream request = StreamOf(kNoteHolding99 + otherWithoutData);
    request.SetPeerRequest(&copies);
    CZulOID claimed;
    CZulOID bare;
    request >> claimed >> bare;
    EXPECT_EQ(NumberOf(claimed), 99);
    EXPECT_EQ(NumberOf(note), 50);
    EXPECT_EQ(NumberOf(bare), 60);
    EXPECT_TRUE(note.GetLastModified().IsNull() && other.GetLastModified().IsNull());

    copies.Install();
    EXPECT_EQ(NumberOf(note), 99);
    EXPECT_TRUE(note.GetLastModified() == TheTime() && other.GetLastModified() == TheTime());
    claimed.Delete();
    EXPECT_TRUE(note.IsDeleted() && claimed == note);
  });
}

}  // namespace
}  // namespace zul::test
