#include "commands/WireBytes.h"
#include "commands/server/JournalCommand.h"

namespace zul::test {
namespace {

const WireRows kJournal({
    // Only the server process has the command caches and logs. Any other reaches them over its slot, which hands the
    // command itself over, so the operation, the server and the entry do not travel.
    {.command = "CZulServerJournalCmdRep",
     .made =
         [] {
           return CZulCmd(
               new CZulServerJournalCmdRep(CZulServerJournalCmdRep::Operation::Length, /*lid=*/7, CZulLogEntry()));
         }},
});

}  // namespace
}  // namespace zul::test
