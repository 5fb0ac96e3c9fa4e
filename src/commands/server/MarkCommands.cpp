/*
 * Binds each mark command to its own field in the server's data, handing back a reference so that
 * shared template code works on the field itself.
 */
#include "commands/server/MarkCommands.h"

#include "servers/CZulServerRep.h"

CZulDateTime& CZulServerSetTablesSyncedCmdRep::Cached(CZulServerRep& data) const { return data.m_TablesLastSynced; }

CZulDateTime& CZulServerSetUserChangedCmdRep::Cached(CZulServerRep& data) const { return data.m_UserLastChanged; }

CZulDateTime& CZulServerSetGroupChangedCmdRep::Cached(CZulServerRep& data) const { return data.m_GroupLastChanged; }

CZulDateTime& CZulServerSetTypeChangedCmdRep::Cached(CZulServerRep& data) const { return data.m_TypeLastChanged; }
