/*
 * Pins down the stream format byte by byte, then feeds streams with foreign, damaged and deeply
 * nested input. Bytes are written as hex: Streamed turns values into it, while Received and
 * StreamOf read from it. Trickle, Box and StandIn are small helpers for slow connections, nesting
 * and objects that replace themselves. The last tests repeat the round trip through real files.
 */
#include <memory>

#include <zul/foundation/CZulEndOfStream.h>
#include <zul/foundation/CZulFileStream.h>
#include <zul/foundation/CZulString.h>

#include "foundation/CZulRepT.h"
#include "foundation/CZulStreamRep.h"
#include "platform/File.h"
#include "support/Streams.h"
#include "support/StringDump.h"
#include "support/Test.h"

namespace zul::test {
namespace {

using testing::ElementsAre;

// The hex is the whole content, header included, so a test can supply a foreign or truncated
// header.
CZulMemoryBlockStream StreamWithHeader(const char* hex) { return CZulMemoryBlockStream(BlockOf(Bytes(hex))); }

/// A connection whose bytes arrive and leave one at a time.
class Trickle final : public CZulStreamRep {
 public:
  explicit Trickle(const std::string& incomingHex) : CZulStreamRep(InOut), m_Incoming(Bytes(incomingHex)) {}
  std::string Sent() const { return Hex(m_Sent); }

 private:
  size_t ReadBytes(void* buffer, size_t /*count*/) override {
    // Moves one byte however many are asked for, so the caller has to repeat the read. Once the
    // input is used up, copy returns 0.
    const size_t moved = m_Incoming.copy(static_cast<char*>(buffer), 1);
    m_Incoming.erase(0, moved);
    return moved;
  }
  size_t WriteBytes(const void* data, size_t /*count*/) override {
    m_Sent += *static_cast<const char*>(data);
    return 1;
  }

  std::string m_Incoming;
  std::string m_Sent;
};

/// Holds any other object.
struct Box final : CZulRepT<Box> {
  static constexpr const char* kClassName = "Box";
  // Names the content for whichever wire is passed in.
  void Fields(auto& wire) { wire(content); }

  CZulHandle content;
};

/// Travels in place of an end marker.
struct StandIn final : CZulRepT<StandIn> {
  static constexpr const char* kClassName = "StandIn";
  CZulStreamable* PostStreamingFixup() override {
    // The object is gone after this, so the caller must go on with the returned pointer instead.
    delete this;
    return new CZulEndOfStream;
  }
};

TEST(Stream, ValuesHaveExactBytes) {
  // Numbers go low byte first: 258 is 0x0102 and becomes 02 01.
  EXPECT_EQ(Streamed(true, 'a', uint8_t{200}, int16_t{-2}, uint16_t{258}, -2, 258U),
            "01 61 C8 FE FF 02 01 FE FF FF FF 02 01 00 00");
  // Text has no length in front but a zero behind it, two bytes wide for char16_t.
  EXPECT_EQ(Streamed("abc", "", u"AB"), "61 62 63 00 00 41 00 42 00 00 00");
  EXPECT_EQ(Streamed(CZulEndOfStream(), static_cast<CZulStreamable*>(nullptr)), "58 43 6C F6 00 00 00 00");
  // Four bytes identify the class, then come the length 3 and the contents. A list has its element
  // count in the same place.
  EXPECT_EQ(Streamed(BlockOf("abc")), "51 B7 01 FA 03 00 00 00 61 62 63");
  EXPECT_EQ(Streamed(CZulList<int32_t>{7}), "73 49 FF 8D 01 00 00 00 07 00 00 00");
  // Any byte other than 0 should read as true, not just 01.
  EXPECT_TRUE(Received<bool>("80"));
}

TEST(Stream, ReadsTheOtherByteOrder) {
  CZulMemoryBlockStream stream =
      StreamOf("FF FE  00 00 01 02  41 00 00 00  FA 01 B7 51 00 00 00 02 61 62  8D FF 49 73 00 00 00 01 00 00 00 07",
               {.bigEndian = true, .unicode = false, .lineStyle = CZulStream::LF});
  EXPECT_EQ(stream.GetRemoteMajorVersion(), 12U);
  EXPECT_EQ(stream.GetRemoteLineTerminationStyle(), CZulStream::LF);
  EXPECT_FALSE(stream.UnicodeEnabled());

  int16_t small = 0;
  uint32_t large = 0;
  char16_t wide[2];
  CZulMemoryBlock block;
  CZulList<int32_t> list;
  stream >> small >> large >> wide >> block >> list;
  EXPECT_EQ(small, -2);
  EXPECT_EQ(large, 258U);
  EXPECT_EQ(wide[0], u'A') << "wide text is never swapped";
  EXPECT_EQ(block.View(), "ab");
  EXPECT_THAT(list, ElementsAre(7));
}

TEST(Stream, AConnectionSettlesVersionAndKindOfText) {
  const struct {
    const char* header;
    bool sameVersion;
    uint32_t major;
    bool unicode;
  } kPeers[] = {
      {kStreamHeader, true, 12, true},
      {"00 D1 00 00 00 0C 00 00 00 00 01 00 01", true, 12, false},
      {"D1 00 0C 00 00 00 01 00 00 00 00 01 02", false, 12, true},
      {"D1 00 0D 00 00 00 00 00 00 00 00 01 02", false, 13, true},
      {"D2 00 0C 00 00 00 00 00 00 00 00 01 02", false, 0, true},
  };
  // The third peer has major version 12 too, yet counts as another version because the next field
  // is 1. The last one starts with an unfamiliar mark and is given version 0.
  for (const auto& peer : kPeers) {
    SCOPED_TRACE(peer.header);
    Trickle connection(peer.header);
    EXPECT_EQ(connection.Initialize(), peer.sameVersion);
    EXPECT_EQ(connection.GetRemoteMajorVersion(), peer.major);
    EXPECT_EQ(connection.UnicodeEnabled(), peer.unicode);
    // Our own header goes out whole, one byte per call, whatever the peer sent.
    EXPECT_EQ(connection.Sent(), kStreamHeader);
  }
  EXPECT_EQ(StreamWithHeader("D2 00 0C 00 00 00 00 00 00 00 00 01 02").GetRemoteMajorVersion(), 12U) << "stored data";
}

TEST(Stream, TheHeaderDescribesItself) {
  EXPECT_EQ(Dumped(brief, CZulStreamInfo()), "v12.0, endian: LITTLE, unicode: ON, eol: CRLF");
  EXPECT_EQ(Dumped(CZulStreamInfo()),
            "CZulStreamInfo: Version 12.0\n"
            "             Byte order Little endian\n"
            "                Unicode ON\n"
            "       Line termination CRLF\n");
}

TEST(Stream, RefusesTheWrongDirectionAndMissingBytes) {
  CZulMemoryBlock block;
  int32_t number = 0;
  EXPECT_EQ(ErrorOf([&] { CZulMemoryBlockStream(block, CZulStream::Out) >> number; }), Error::StreamRead);
  EXPECT_EQ(ErrorOf([] { StreamOf("00 00 00 00") << 1; }), Error::StreamWrite);
  EXPECT_EQ(ErrorOf([] { StreamWithHeader("D1 00 0C"); }), Error::StreamRead);
  EXPECT_EQ(ErrorOf([] { Received<int32_t>("01 02 03"); }), Error::StreamRead);
  // Read reports a short count, where >> raises.
  EXPECT_EQ(StreamOf("01 02 03").Read(&number, sizeof number), 3U);
}

TEST(Stream, ATextMustFitItsBuffer) {
  char buffer[3];
  StreamOf("61 62 00") >> buffer;
  EXPECT_STREQ(buffer, "ab");
  EXPECT_EQ(ErrorOf([&] { StreamOf("78 79 7A 00") >> buffer; }), Error::StreamRead);
  // "xyz" and its zero need four bytes. The buffer is left with the part that fits, still
  // terminated.
  EXPECT_STREQ(buffer, "xy");
  EXPECT_EQ(ErrorOf([&] { StreamOf("61") >> buffer; }), Error::StreamRead);
}

TEST(Stream, BuildsObjectsThroughTheRegistry) {
  // Holds a null, an unknown class, an end marker, a StandIn that turns into one, and a 7 which
  // shows that each object took exactly its own bytes.
  CZulMemoryBlockStream stream = StreamOf("00 00 00 00  12 34 56 78  58 43 6C F6" + Streamed(StandIn(), 7));
  EXPECT_EQ(stream.CreateObject(), nullptr);
  EXPECT_EQ(stream.CreateObject(), nullptr) << "an unknown class";
  for (int i = 0; i < 2; ++i) {
    const std::unique_ptr<CZulStreamable> object(stream.CreateObject());
    EXPECT_EQ(object->GetClassInfo(), &CZulEndOfStream::classCZulEndOfStream);
  }
  int32_t next = 0;
  stream >> next;
  EXPECT_EQ(next, 7);
}

TEST(Stream, HostileBytesChangeNothingAndLeakNothing) {
  const std::string blockList = Streamed(CZulClassInfo::FindClassInfo("CZulListRep_CZulMemoryBlock"));
  const std::string hostile[] = {
      "DA E3 23 5D",                                                  // a handle in place of a representation
      "58 43 6C F6",                                                  // no representation at all
      "73 49 FF 8D 00 00 00 00",                                      // another kind of list
      blockList + "01 00 00 00 73 49 FF 8D 00 00 00 00",              // an element of the wrong class
      blockList + "FF FF FF 7F 51 B7 01 FA 01 00 00 00 61",           // fewer elements than announced
      blockList + "01 00 00 00 51 B7 01 FA FF FF FF FF 61 62 63 64",  // fewer bytes than announced
  };
  CZulList<CZulMemoryBlock> list{BlockOf("kept")};
  const auto receiveAll = [&] {
    for (const std::string& hex : hostile) ASSERT_EQ(ErrorOf([&] { StreamOf(hex) >> list; }), Error::StreamRead) << hex;
  };
  // A first pass settles whatever is allocated only once, so that the size taken next is a fair
  // baseline.
  receiveAll();
  const int heapSize = CZulSharedHeap::get_size();
  // ASSERT_EQ leaves only the lambda, so the loop has to look for failures itself.
  for (int round = 0; round < 1000 && !HasFailure(); ++round) receiveAll();
  EXPECT_EQ(CZulSharedHeap::get_size(), heapSize);
  EXPECT_EQ(list[0].View(), "kept");
  EXPECT_EQ(ErrorOf([] { StreamOf("DA E3 23 5D").CreateObject(); }), Error::StreamRead);
}

TEST(Stream, NestingIsBounded) {
  const auto boxes = [](int depth) {
    // The identifier of Box alone: its single field follows, which is the next box or, at the end,
    // a null.
    const std::string box = Streamed(&Box::kClassInfo);
    std::string hex;
    while (depth-- > 0) hex += box;
    return hex + "00 00 00 00";
  };
  // Hex(Bytes(...)) brings the spacing into the form that Streamed produces.
  EXPECT_EQ(Streamed(Received<CZulHandle>(boxes(100))), Hex(Bytes(boxes(100))));
  // A reader that recursed without limit would use up its stack at this depth.
  EXPECT_EQ(ErrorOf([&] { Received<CZulHandle>(boxes(200'000)); }), Error::StreamRead);
}

TEST(FileStream, ReadsBackWhatWasWrittenAndCopiesShareThePosition) {
  const std::string path = ScratchPath("Zoë.bin");
  { const CZulFileStream empty(path, CZulStream::Out); }
  // Opening and closing is enough to write the header.
  EXPECT_EQ(Hex(*ReadFile(path)), kStreamHeader);

  CZulList<int32_t> numbers;
  while (numbers.size() < 50'000) numbers.push_back(numbers.size());
  // With the numbers' 50'000 * 4 bytes, about 400'000 bytes pass through the file.
  const CZulMemoryBlock large = BlockOf(std::string(200'000, 'x'));
  CZulFileStream(path, CZulStream::Out) << numbers << large << 7;

  CZulFileStream stream(path, CZulStream::In);
  CZulList<int32_t> numbersRead;
  CZulMemoryBlock largeRead;
  int32_t last = 0;
  // The copy reads the first two values and ends. The original goes on at the 7, so the copy
  // neither kept its own position nor closed the file.
  CZulFileStream{stream} >> numbersRead >> largeRead;
  stream >> last;
  EXPECT_TRUE(std::ranges::equal(numbersRead, numbers));
  EXPECT_TRUE(largeRead == large);
  EXPECT_EQ(last, 7);
  EXPECT_EQ(ErrorOf([&] { stream >> last; }), Error::StreamRead);
}

TEST(FileStream, ReportsWhatItCannotOpenOrWrite) {
  EXPECT_EQ(ErrorOf([] { CZulFileStream(ScratchPath("missing"), CZulStream::In); }), Error::StreamRead);
  EXPECT_EQ(ErrorOf([] { CZulFileStream(ScratchPath("no/folder"), CZulStream::Out); }), Error::StreamWrite);
  EXPECT_EQ(ErrorOf([] { CZulFileStream(ScratchPath("both"), CZulStream::InOut); }), Error::StreamWrite);
  // /dev/full can be opened, but each write to it fails for lack of space. The constructor does
  // not raise, so the error comes with Close.
  EXPECT_EQ(ErrorOf([] { CZulFileStream("/dev/full", CZulStream::Out).Close(); }), Error::StreamWrite);

  CZulFileStream full("/dev/full", CZulStream::Out);
  EXPECT_EQ(ErrorOf([&] { full.Flush(); }), Error::StreamWrite);
  // After the failed Flush even a small write raises at once, and so does Close.
  EXPECT_EQ(ErrorOf([&] { full << 1; }), Error::StreamWrite);
  EXPECT_EQ(ErrorOf([&] { full.Close(); }), Error::StreamWrite);
}

}  // namespace
}  // namespace zul::test
