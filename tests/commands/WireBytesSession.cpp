#include <zul/directory/CZulUser.h>

#include "commands/WireBytes.h"
#include "commands/session/CZulSlotCreateCmd.h"
#include "commands/session/SessionCommands.h"
#include "database/FirstRows.h"

namespace zul::test {
namespace {

/// A session entry without users whose row is 0x1234: "CZulSessionSharedRep", neither a proxy's nor a login's, the
/// row, and the real and the effective user in their full form, which for Nobody is four zeros.
constexpr const char* kSession =
    "E05C59AC 00 00 34120000"
    " 00000000 00000000 00000000 00000000"
    " 00000000 00000000 00000000 00000000 ";

CZulSessionShared Session() {
  CZulSessionShared session;
  session->SetSessionID(0x1234);
  return session;
}

CZulUser Administrator() { return {kLocal, kAdministratorDID}; }

const WireRows kSessions({
    {.command = "CZulSessionFetchOrInsertCmdRep",
     .made = [] { return CZulCmd(new CZulSessionFetchOrInsertCmdRep(Session())); },
     .request = kSession,  // the entry
     .reply = kSession},   // the entry as it is stored
    {.command = "CZulSessionAddAliasCmdRep",
     .made =
         [] {
           return CZulCmd(new CZulSessionAddAliasCmdRep(Session(), {Administrator(), Administrator()}));
         },
     .request = std::string(kSession) +  // the entry
                kAdministrator +         // the real user there, by reference
                " " + kAdministrator},   // the effective user there
    {.command = "CZulSessionRemoveAliasCmdRep",
     .made = [] { return CZulCmd(new CZulSessionRemoveAliasCmdRep(Session(), 7)); },
     .request = std::string(kSession) +  // the entry
                "07000000"},             // the LID of the server
    {.command = "CZulSessionRemoveAliasesCmdRep",
     .made = [] { return CZulCmd(new CZulSessionRemoveAliasesCmdRep(7)); },
     .request = "07000000"},  // the LID of the server
    // It travels only on the slot that registers clients, which hands the command itself over.
    {.command = "CZulSlotCreateCmdRep"},
});

}  // namespace
}  // namespace zul::test
