// Writes the seeds of each fuzzing target into <folder>/<target>/, from what the system itself writes: its own encoding
// of access lists, requests and replies, files of queued and logged commands, and the texts that it reads.

#include <cstdio>
#include <string>

#include <zul/directory/CZulACE.h>
#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulUser.h>

#include "Seeds.h"
#include "platform/SettingsStore.h"

namespace zul::fuzz {
namespace {

void RecordAccessLists(const Seeds& seeds) {
  CZulACL acl = CZulACL::MakeACL(CZulUser::Nobody, "", /*intern=*/false);
  seeds.Write("acl", "empty", acl.Encode());
  acl.AddACE(7, CZulACE(7, CZulACE::kAllAccess, 0));
  seeds.Write("acl", "one", acl.Encode());
  acl.AddACE(12, CZulACE(12 | CZulACE::kUserBit, 0x01, 0x02));
  acl.AddACE(9, CZulACE(9, 0, CZulACE::kAllAccess));
  seeds.Write("acl", "three", acl.Encode());
}

void RecordDates(const Seeds& seeds) {
  seeds.Write("dates", "date", "{d'1998-11-24'}");
  seeds.Write("dates", "time", "{t'14:05:09'}");
  seeds.Write("dates", "timestamp", "{ts'1998-11-24 14:05:09.000'}");
  seeds.Write("dates", "leap", "{ts'2024-02-29 23:59:59.999'}");
  seeds.Write("dates", "earliest", "{ts'0001-01-01 00:00:00.000'}");
}

void RecordSettings(const Seeds& seeds) {
  SettingsStore store("; The instance's settings\n");
  store.SetInt("", "Heap size", 250);
  store.SetInt("", "Heap base address", 0x4000'0000);
  store.Set("", "ODBC Data Source", "Driver=SQLite3;Database=/tmp/zul/zul.db");
  store.Set("", "Server Path", "");
  store.SetBytes("", "Admin Password", std::string("\x01\x02\xFE\xFF", 4));
  store.SetInt("Servers", "TCPIP Port Number", 7100);
  store.Set("Servers", "TCPIP Address", "127.0.0.1");
  seeds.Write("settings", "instance", store.Text());
}

}  // namespace
}  // namespace zul::fuzz

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "Usage: %s <folder of seeds> <docs/query.md>\n", argv[0]);
    return 2;
  }
  const zul::fuzz::Seeds seeds{argv[1]};
  zul::fuzz::RecordAccessLists(seeds);
  zul::fuzz::RecordDates(seeds);
  zul::fuzz::RecordSettings(seeds);
  zul::fuzz::RecordTraffic(seeds);
  zul::fuzz::RecordJournals(seeds);
  zul::fuzz::RecordQueries(seeds, argv[2]);
  return 0;
}
