#include "directory/EntityLogEntries.h"

#include "commands/entity/EntityCommands.h"
#include "commands/entity/GroupCommands.h"
#include "commands/entity/UserCommands.h"
#include "commands/login/UserLoginCommands.h"
#include "servers/CZulLogEntryRepT.h"

CZulEntityLogEntryRep::~CZulEntityLogEntryRep() = default;
CZulGroupLogEntryRep::~CZulGroupLogEntryRep() = default;
CZulUserLogEntryRep::~CZulUserLogEntryRep() = default;
