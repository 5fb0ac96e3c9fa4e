#include "commands/WireBytes.h"
#include "commands/file/FileTransferCommands.h"

namespace zul::test {
namespace {

/// "CZulStringRepBuffer", the length and "t1" with a 0, in UTF-16.
constexpr const char* kName = "7947317F 02000000 7400 3100 0000 ";
/// "CZulMemoryBlockRep", the size and the bytes.
constexpr const char* kThreeBytes = "51B701FA 03000000 0A0B0C ";

const CZulString& Name() {
  static const CZulString name("t1");
  return name;
}

CZulMemoryBlock ThreeBytes() { return {"\x0A\x0B\x0C", 3}; }

const WireRows kFileTransfer({
    {.command = "CZulCreateFileCmdRep",
     .made = [] { return CZulCmd(new CZulCreateFileCmdRep); },
     .reply = kName,  // the file's name
     .replyHolds = [](const CZulCmdRep& read) { EXPECT_EQ(As<CZulCreateFileCmdRep>(read).GetFileName(), Name()); }},
    {.command = "CZulReadFileBlockCmdRep",
     .made = [] { return CZulCmd(new CZulReadFileBlockCmdRep(Name(), 0x8000)); },
     .request = std::string(kName) +      // the file's name
                "00800000",               // the offset
     .reply = std::string(kThreeBytes) +  // the block
              "01",                       // the end of the file
     .replyHolds =
         [](const CZulCmdRep& read) {
           const auto& command = As<CZulReadFileBlockCmdRep>(read);
           EXPECT_EQ(command.GetBlock().View(), ThreeBytes().View());
           EXPECT_TRUE(command.GetEnd());
         }},
    {.command = "CZulWriteFileBlockCmdRep",
     .made = [] { return CZulCmd(new CZulWriteFileBlockCmdRep(Name(), 0x8000, ThreeBytes())); },
     .request = std::string(kName) +  // the file's name
                "00800000" +          // the offset
                kThreeBytes},         // the block
    {.command = "CZulDeleteFileCmdRep",
     .made = [] { return CZulCmd(new CZulDeleteFileCmdRep(Name())); },
     .request = kName},  // the file's name
});

}  // namespace
}  // namespace zul::test
