/*
 * Checks how CZulObjectRep keeps its native values in one list, in the order they came, beside an
 * index that gives for each slot the place of its value in that list, or FF for none. Sample fills
 * such data; the tests then send it through a stream and back, damage its bytes, or clear and
 * replace values, and compare the index as hexadecimal text. Index and list have to agree after
 * each of these steps, or a value is looked up at the wrong place. The last test covers
 * CZulObjectReferenceList, which travels as bare numbers.
 */
#include <string>

#include <zul/directory/CZulACL.h>
#include <zul/objects/CZulObjectListT.h>
#include <zul/servers/CZulServer.h>
#include <zul/types/CZulAttribute.h>
#include <zul/types/Keywords.h>

#include "objects/CZulObjectRep.h"
#include "support/ServerTest.h"
#include "support/Streams.h"
#include "types/Types.h"

namespace zul::test {
namespace {

using ObjectData = ServerTest;
using enum NativeSlot;

const CZulServer& local = CZulServer::LocalServer;

/// The places that the index gives, by slot, in hexadecimal as they travel.
std::string IndexBytes(const CZulObjectRep& data) {
  // Each place is followed by a space, the last one too, so a text compared with this result has
  // to end in a space.
  std::string bytes;
  for (const uint8_t place : data.m_NativeIndex) bytes += Hex(&place, 1) + " ";
  return bytes;
}

CZulRepHandle Handle(CZulObjectRep* data) { return CZulRepHandle(data); }

// The cast is to a reference, so data of another class throws std::bad_cast here instead of giving
// a null to go on with. Keep the handle alive for as long as the reference is in use.
CZulObjectRep& DataOf(const CZulRepHandle& handle) { return dynamic_cast<CZulObjectRep&>(*handle.GetRep()); }

/// Data with two values in the list, a category, and three native values given out of slot order.
CZulRepHandle Sample() {
  auto* data = new CZulObjectRep;
  const CZulRepHandle handle(data);
  data->m_Attributes.push_back(CZulAttribute(LocalType("Clients", Scope::AttributeType)));
  data->m_Keywords.push_back(CZulStringKeyword(LocalType("Nickname", Scope::StringType), "Bo"));
  data->m_Keywords.push_back(CZulIntKeyword(LocalType("Shoe size", Scope::IntegerType), 44));
  // The order of these three calls gives the places 0, 1 and 2, and with them the index bytes that
  // the tests below spell out. Adding or moving a call here changes those texts.
  data->SetNative(Priority, CZulIntKeyword(CZulKeyword::Priority, 2, local));
  data->SetNative(Company, CZulStringKeyword(CZulKeyword::Company, "Acme", local));
  data->SetNative(HomePhone, CZulPhoneKeyword(CZulKeyword::Home_Phone, "555 0100", local));
  return handle;
}

TEST_F(ObjectData, NewDataHasNoValuesAndTravelsWithAnEmptyIndex) {
  InClient([] {
    const CZulRepHandle empty = Handle(new CZulObjectRep);
    EXPECT_EQ(IndexBytes(DataOf(empty)), "FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF ");
    EXPECT_TRUE(DataOf(empty).m_NativeValues.empty());
    // The index bytes, then a count of no values.
    EXPECT_THAT(Streamed(empty), testing::EndsWith("FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF "
                                                   "00 00 00 00"));
  });
}

TEST_F(ObjectData, TravelsWithItsIndexAndValuesInTheirOrder) {
  InClient([] {
    const CZulRepHandle sent = Sample();
    const CZulObjectRep& before = DataOf(sent);
    // Places in the order the values came: Priority 0, Company 1, HomePhone 2.
    EXPECT_EQ(IndexBytes(before), "FF FF FF FF FF 01 FF FF FF 02 FF FF FF FF FF FF FF FF FF 00 FF ");
    const auto received = Received<CZulRepHandle>(Streamed(sent));
    const CZulObjectRep& after = DataOf(received);
    EXPECT_EQ(after.m_NativeIndex, before.m_NativeIndex);
    ASSERT_EQ(after.m_NativeValues.size(), 3U);
    // Compared place by place, so equal values that arrived in another order would fail too.
    for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(after.m_NativeValues[i].IsValueEqual(before.m_NativeValues[i])) << i;
    EXPECT_TRUE(after.m_Keywords == before.m_Keywords);
    EXPECT_TRUE(after.m_Attributes == before.m_Attributes);
    EXPECT_EQ(CZulStringKeyword(after.GetNative(Company)).GetValue(), "Acme");
  });
}

/// A stream whose index does not give every value exactly one slot, of its own type, is refused.
TEST_F(ObjectData, AnIndexThatDisagreesWithTheValuesIsRefused) {
  InClient([] {
    const std::string good = Streamed(Sample());
    // The index starts 21 index bytes and a 4-byte count before the three values; find it by its known text.
    const std::string index = "FF FF FF FF FF 01 FF FF FF 02 FF FF FF FF FF FF FF FF FF 00 FF 03 00 00 00";
    const size_t at = good.find(index);
    // If the text were not found, replace would throw std::out_of_range at npos in each case
    // below; stopping here shows the real cause.
    ASSERT_NE(at, std::string::npos);
    // Three values have the places 00 to 02, so 03 is past them. With 01 in two slots, the value
    // at 02 is left without one. With 02 and 01 exchanged, Company's slot leads to the telephone
    // value. The counts are little-endian: FF FF FF 7F is 2147483647 and FF FF FF FF is -1.
    const struct {
      const char* fault;
      const char* index;
    } faults[] = {
        {"a place past the values", "FF FF FF FF FF 01 FF FF FF 03 FF FF FF FF FF FF FF FF FF 00 FF 03 00 00 00"},
        {"two slots at one place", "FF FF FF FF FF 01 FF FF FF 01 FF FF FF FF FF FF FF FF FF 00 FF 03 00 00 00"},
        {"a value without a slot", "FF FF FF FF FF 01 FF FF FF FF FF FF FF FF FF FF FF FF FF 00 FF 03 00 00 00"},
        {"a value in another field's slot",
         "FF FF FF FF FF 02 FF FF FF 01 FF FF FF FF FF FF FF FF FF 00 FF 03 00 00 00"},
        {"a count beyond the slots", "FF FF FF FF FF 01 FF FF FF 02 FF FF FF FF FF FF FF FF FF 00 FF FF FF FF 7F"},
        {"a negative count", "FF FF FF FF FF 01 FF FF FF 02 FF FF FF FF FF FF FF FF FF 00 FF FF FF FF FF"},
    };
    for (const auto& [fault, bad] : faults) {
      // Each case starts from a new copy of the good stream. The text put in is as long as the one
      // it replaces, 25 bytes, so the values after it stay intact and the refusal comes from the
      // index or the count.
      std::string stream = good;
      stream.replace(at, index.size(), bad);
      EXPECT_EQ(ErrorOf([&] { Received<CZulRepHandle>(stream); }), Error::StreamRead) << fault;
    }
  });
}

TEST_F(ObjectData, ClearingANativeValueKeepsTheOthersFound) {
  InClient([] {
    const CZulRepHandle handle = Sample();
    CZulObjectRep& data = DataOf(handle);
    // Taking out the value at place 0 moves the others up: Company goes from 01 to 00 and
    // HomePhone from 02 to 01. The second call finds the slot empty and returns false.
    EXPECT_TRUE(data.ClearNative(Priority));
    EXPECT_FALSE(data.ClearNative(Priority));
    EXPECT_EQ(IndexBytes(data), "FF FF FF FF FF 00 FF FF FF 01 FF FF FF FF FF FF FF FF FF FF FF ");
    EXPECT_EQ(CZulStringKeyword(data.GetNative(Company)).GetValue(), "Acme");
    EXPECT_EQ(CZulStringKeyword(data.GetNative(HomePhone)).GetValue(), "555 0100");
    EXPECT_TRUE(data.GetNative(Priority).IsNull());
    // A second value of a field takes the first one's place.
    data.SetNative(Company, CZulStringKeyword(CZulKeyword::Company, "Zenith", local));
    ASSERT_EQ(data.m_NativeValues.size(), 2U);
    EXPECT_EQ(CZulStringKeyword(data.GetNative(Company)).GetValue(), "Zenith");
  });
}

TEST_F(ObjectData, AReferenceListTravelsAsIdentifiersAndReplacesWhatItHeld) {
  InClient([] {
    const CZulObjectReferenceList sent{CZulObject(1, 0x3005, Scope::Object), CZulObject(9, 0x301A, Scope::Project)};
    // The count comes first, then LID, DID and scope of each object as 4-byte little-endian
    // numbers, so 05 30 00 00 is 0x3005.
    const std::string bytes = "02 00 00 00 01 00 00 00 05 30 00 00 01 00 00 00 09 00 00 00 1A 30 00 00 1A 00 00 00";
    EXPECT_EQ(Streamed(sent), bytes);
    // Holds an object that is not in the stream, so appending instead of replacing would show as a
    // size of three.
    CZulObjectReferenceList received{CZulObject(1, 0x3007, Scope::Object)};
    StreamOf(bytes) >> received;
    ASSERT_EQ(received.size(), 2);
    EXPECT_EQ(received[0].GetDataID(), 0x3005U);
    EXPECT_EQ(received[1].GetLocationID(), 9U);
    EXPECT_EQ(received[1].GetScope(), Scope::Project);
    // One that ends early leaves the list as it was.
    EXPECT_EQ(ErrorOf([&] { StreamOf(bytes.substr(0, 48)) >> received; }), Error::StreamRead);
    // At three characters a byte, the 48 characters are 16 bytes: the count and the first object
    // complete. The count still promises two, and not even the complete one may reach the list.
    ASSERT_EQ(received.size(), 2);
    EXPECT_EQ(received[1].GetDataID(), 0x301AU);
  });
}

}  // namespace
}  // namespace zul::test
