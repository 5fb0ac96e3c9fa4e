#include <zul/foundation/CZulException.h>

#include "commands/WireBytes.h"
#include "support/ServerTest.h"

// The header that every command writes before its payload, in each of its forms, on the bare command, which has no
// payload: a server that cannot make sense of a request answers with one.

namespace zul::test {
namespace {

const WireRows kHeader({{.command = "CZulCmdRep"}});

/// "CZulCmdRep".
constexpr const char* kBare = "D32A3FAC ";
/// A log entry of the kind that does nothing: "CZulLogEntryRep", the size and the bytes.
constexpr const char* kEntry = "B659C047 03000000 414243 ";
/// CZulException InvalidObject, raised in "x.cpp" at line 7: the class, the code, the file and the line.
constexpr const char* kFailure = "CA9C8C61 2F000000 782E63707000 07000000 ";

using WireBytesHeader = ServerTest;

TEST_F(WireBytesHeader, ARequestCarriesItsLogEntryOnlyOnItsFirstHop) {
  InClient([] {
    const struct {
      const char* what;
      std::string hex;
      bool logging;
      bool noRecurse;
    } kCases[] = {
        {"first hop, logged",
         std::string(kBare) +
             "01000000"   // hops
             "07000000"   // destination LID
             "01" +       // requires logging
             kEntry +     // the log entry
             "00 01 01",  // recurse, system user, conflict-free zone
         true, true},
        {"second hop, logged", std::string(kBare) + "02000000 07000000 01 01 00 00", true, false},
        {"first hop, not logged", std::string(kBare) + "01000000 07000000 00 01 01 00", false, false},
    };
    for (const auto& [what, hex, logging, noRecurse] : kCases) {
      SCOPED_TRACE(what);
      CZulCmdRep* rep = Built("CZulCmdRep");
      CZulCmd command(rep);
      Read(command, hex, /*request=*/true);
      EXPECT_EQ(rep->RequiresLogging(), logging);
      EXPECT_EQ(command.GetNoRecurse(), noRecurse);
      EXPECT_EQ(command.GetDestinationLID(), 7U);
      EXPECT_EQ(Written(command, /*request=*/true), Hex(Bytes(hex)));
    }
  });
}

TEST_F(WireBytesHeader, AReplyCarriesItsFailureWithItsClass) {
  InClient([] {
    const std::string failed = std::string(kBare) +
                               "03000000"    // hops
                               "05000000"    // most hops
                               "01000000" +  // failed
                               kFailure +    // the exception
                               "00";         // stream error
    const std::string done = std::string(kBare) + "03000000 05000000 00000000";
    CZulCmdRep* rep = Built("CZulCmdRep");
    CZulCmd command(rep);
    Read(command, failed, /*request=*/false);
    ASSERT_NE(command.GetException(), nullptr);
    EXPECT_EQ(command.GetException()->GetType(), Error::InvalidObject);
    EXPECT_EQ(Written(command, /*request=*/false), Hex(Bytes(failed)));

    Read(command, done, /*request=*/false);
    EXPECT_EQ(command.GetException(), nullptr) << "a reply without a failure clears the one before";
    EXPECT_EQ(Written(command, /*request=*/false), Hex(Bytes(done)));
  });
}

TEST_F(WireBytesHeader, AReplyWithAStreamErrorThrowsItsFailureBeforeAnyPayload) {
  InClient([] {
    CZulCmd command(Built("CZulCmdRep"));
    EXPECT_EQ(ErrorOf([&] {
                Read(command, std::string(kBare) + "01000000 01000000 01000000" + kFailure + "01", /*request=*/false);
              }),
              Error::InvalidObject);
  });
}

}  // namespace
}  // namespace zul::test
