/*
 * Runs the table of wire rows, one parameterized test for each. Rows join the table during static
 * initialization and are read later, by Names for the test parameters and by RowOf for the run.
 * RunRow stores the card, builds the command by its class name and takes it through the request
 * and then the reply, comparing bytes in both directions; a bare row goes to RunBareRow instead. A
 * last test walks the class registry and lists the library's command classes that have no row.
 */
#include "commands/WireBytes.h"

#include <dlfcn.h>

#include <algorithm>
#include <memory>

#include <zul/foundation/CZulClassInfo.h>
#include <zul/foundation/CZulMemoryBlockStream.h>
#include <zul/servers/CZulServer.h>
#include <zul/types/Keywords.h>

#include "commands/object/InsertCommands.h"
#include "database/FirstRows.h"
#include "objects/CZulObjectRep.h"
#include "support/ServerTest.h"
#include "support/Sessions.h"
#include "support/Streams.h"

namespace zul::test {

namespace {

// A local static, because WireRows objects in several source files fill it before main, in no
// fixed order; a plain global might not be constructed yet when the first of them runs.
std::vector<WireRow>& Table() {
  static std::vector<WireRow> rows;
  return rows;
}

}  // namespace

WireRows::WireRows(std::vector<WireRow> rows) {
  for (WireRow& row : rows) Table().push_back(std::move(row));
}

const std::vector<WireRow>& WireTable() { return Table(); }

const CZulDateTime& Stamp() {
  static const CZulDateTime stamp(2027, 1, 2, 3, 4, 5, /*local=*/false);
  return stamp;
}

CZulObject Card() { return CZulObject::FindObject(kLocal, kCardDID, /*mustExist=*/true); }

CZulCmdRep* Built(const std::string& name) {
  const CZulClassInfo* info = CZulClassInfo::FindClassInfo(name);
  if (info == nullptr) throw std::logic_error("no class " + name);
  std::unique_ptr<CZulStreamable> object(info->CreateObject());
  // Until the cast has succeeded the unique_ptr owns the object, so a class that is no command is
  // freed when the exception leaves. After the release the caller has to hand the pointer to a
  // CZulCmd.
  auto* command = dynamic_cast<CZulCmdRep*>(object.get());
  if (command == nullptr) throw std::logic_error(name + " is no command");
  static_cast<void>(object.release());
  return command;
}

std::string Written(const CZulCmd& command, bool request) {
  return SentTo({}, [&](CZulStream& stream) {
    stream.SetOutgoing(request);
    stream << command;
  });
}

void StoreCard() {
  const AsAdministrator administrator;
  const CZulObject card = NewObjectOf(kLocal, 0, Scope::Object);
  // Set before the insert, so that the card is stored under the fixed identifier that the rows
  // spell out in their bytes.
  card.SetDataID(kCardDID);
  CZulObjectOIDRepWriteAccessor(card, /*fetch=*/false)
      ->SetNative(NativeSlot::Company, CZulStringKeyword(CZulKeyword::Company, "Acme", CZulServer::LocalServer));
  // Passes the fixed stamp instead of the current time, since kCardData contains its bytes.
  CZulObjectInsertCmd(card, Locality::Local, Stamp()).Send(kLocal);
}

std::string Whole(const std::string& command, const char* header, const std::string& payload) {
  const uint32_t token = CZulClassInfo::FindClassInfo(command)->GetClassNameToken();
  return Hex(&token, sizeof token) + " " + header + " " + payload;
}

void Read(CZulCmd& command, const std::string& hex, bool request) {
  CZulMemoryBlockStream stream = StreamOf(hex);
  stream.SetOutgoing(request);
  stream >> command;
  // Everything has been read if one more byte cannot be had, so the error is the expected result
  // here.
  char more = 0;
  EXPECT_EQ(ErrorOf([&] { stream >> more; }), Error::StreamRead) << "bytes are left over";
}

namespace {

const WireRow& RowOf(const std::string& command) {
  const auto& table = WireTable();
  const auto found = std::ranges::find(table, command, &WireRow::command);
  if (found == table.end()) throw std::logic_error("no row for " + command);
  return *found;
}

void RunBareRow(const WireRow& row) {
  CZulCmdRep* rep = Built(row.command);
  CZulCmd command(rep);
  EXPECT_FALSE(rep->Traits().fromPeers) << "a peer would send a command that it cannot write";
  for (const bool request : {true, false}) {
    SCOPED_TRACE(request ? "the request" : "the reply");
    if (row.made) {
      EXPECT_EQ(Written(row.made(), request), "") << "as it is made";
    }
    // The stream is empty, so a class that tried to read even one byte would fail.
    CZulMemoryBlockStream nothing = StreamOf("");
    nothing.SetOutgoing(request);
    rep->ReceiveFrom(nothing);
    EXPECT_EQ(Written(command, request), "");
  }
}

void RunRow(const std::string& name) {
  // The card comes before the row's own setUp, which may then build on it.
  StoreCard();
  const WireRow& row = RowOf(name);
  if (row.setUp) row.setUp();
  const AsAdministrator administrator;
  if (row.bare) {
    RunBareRow(row);
    return;
  }
  // Going through Bytes and back to Hex drops the blanks of the rows and gives the same notation
  // as Written, so that the strings can be compared.
  const std::string request = Hex(Bytes(Whole(name, kRequestHeader, row.request)));
  const std::string reply = Hex(Bytes(Whole(name, kReplyHeader, row.reply)));

  if (row.made) {
    // An issuer's header has its own hops and flags.
    const size_t header = Hex(Bytes(Whole(name, kRequestHeader, ""))).size();
    EXPECT_EQ(Written(row.made(), /*request=*/true).substr(header), request.substr(header)) << "as it is made";
  }

  // Kept beside the CZulCmd, which owns it, so that the row's checks can look at the fields that
  // were read.
  CZulCmdRep* rep = Built(name);
  // Reading into a command that is not shared keeps its representation.
  CZulCmd command(rep);
  {
    SCOPED_TRACE("the request");
    Read(command, request, /*request=*/true);
    if (row.requestHolds) row.requestHolds(*rep);
    EXPECT_EQ(Written(command, /*request=*/true), request);
  }
  {
    SCOPED_TRACE("the reply");
    Read(command, reply, /*request=*/false);
    if (row.replyHolds) row.replyHolds(*rep);
    EXPECT_EQ(Written(command, /*request=*/false), reply);
  }
}

class WireBytes : public ServerTest, public testing::WithParamInterface<std::string> {};

std::vector<std::string> Names() {
  std::vector<std::string> names;
  for (const WireRow& row : WireTable()) names.push_back(row.command);
  return names;
}

TEST_P(WireBytes, OfACommandAreThoseOfItsFormat) {
  InClient([](const std::string& name) { RunRow(name); }, GetParam());
}

// The generator runs when the tests are registered from main, after static initialization, so
// Names sees the rows of every source file. The class name becomes part of the test name, which
// has to be unique: a class can have one row only.
INSTANTIATE_TEST_SUITE_P(Commands, WireBytes, testing::ValuesIn(Names()),
                         [](const testing::TestParamInfo<std::string>& row) { return row.param; });

/// Whether the class is registered by the library, and not by this program, whose probes have no row.
bool OfTheLibrary(const CZulClassInfo* info) {
  // Gives the base address of the loaded module that contains the address, or null if there is
  // none. Comparing it with the module of CZulCmdRep, which the library registers, tells the
  // library's classes from the test program's.
  const auto fileOf = [](const void* address) {
    Dl_info where{};
    return dladdr(address, &where) != 0 ? where.dli_fbase : nullptr;
  };
  return fileOf(info) == fileOf(CZulClassInfo::FindClassInfo("CZulCmdRep"));
}

bool IsCommand(const CZulClassInfo* info) {
  CZulStreamable* object = info->CreateObject();
  auto* rep = dynamic_cast<CZulRep*>(object);
  if (rep == nullptr) {
    delete object;
    return false;
  }
  // Determined before the reference is dropped, because the object may be gone afterwards. A
  // counted object is released by taking one reference and giving it back, where other objects are
  // deleted directly.
  const bool command = dynamic_cast<const CZulCmdRep*>(rep) != nullptr;
  rep->AddReference();
  rep->RemoveReference();
  return command;
}

using WireBytesOfTheRegistry = ServerTest;

TEST_F(WireBytesOfTheRegistry, HoldARowForEveryCommandClass) {
  InClient([] {
    const std::vector<std::string> rows = Names();
    std::vector<std::string> withoutRow;
    for (const CZulClassInfo* info : CZulClassInfo::GetAllClassInfos()) {
      if (OfTheLibrary(info) && IsCommand(info) && std::ranges::find(rows, info->GetClassName()) == rows.end()) {
        withoutRow.emplace_back(info->GetClassName());
      }
    }
    // Sorted, so that the message does not depend on the order of the registry.
    std::ranges::sort(withoutRow);
    std::string listed;
    for (const std::string& name : withoutRow) listed += "\n  " + name;
    EXPECT_TRUE(withoutRow.empty()) << withoutRow.size() << " command classes have no row:" << listed;
  });
}

}  // namespace
}  // namespace zul::test
