#include "commands/WireBytes.h"
#include "commands/conflict/ConflictTableCommands.h"

namespace zul::test {
namespace {

const WireRows kConflictTable({
    {.command = "CZulConflictTableAddCmdRep",
     .made = [] { return CZulCmd(new CZulConflictTableAddCmdRep(Card())); },
     .request = "01000000"     // the scope of the card
                " 01000000"    // its LID
                " 01DEC000"},  // its DID
    {.command = "CZulConflictTableRemoveCmdRep",
     .made = [] { return CZulCmd(new CZulConflictTableRemoveCmdRep(Card(), /*writeBack=*/true)); },
     .request = CardInFull() +  // the chosen version, as a streamed copy
                "01"},          // it is written back
    // These two go to the local server only, over a slot or within the server, which hand the command itself over.
    {.command = "CZulConflictTableLoadCmdRep"},
    {.command = "CZulConflictTableRemoveAllCmdRep"},
});

}  // namespace
}  // namespace zul::test
