#pragma once

// The records of an object's log entry are declared beside their commands, and an entry is made or read only where
// every one of them is complete. Each of these headers ends by including this one, so that any of them brings all.

#include "commands/object/DeleteCommands.h"
#include "commands/object/InsertCommands.h"
#include "commands/object/KeywordCommands.h"
#include "commands/object/ListCommands.h"
#include "commands/object/SecurityCommands.h"
