/*
 * Builds the journal seeds: for each kind an empty file and two made from the same handmade
 * entries, then a cache file read back from a running local server. Each seed opens with a
 * selector byte that the fuzz target strips before decoding, even for the cache and odd for the
 * log.
 */
#include <deque>
#include <string>

#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulClassInfo.h>
#include <zul/foundation/CZulRegistry.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulContact.h>
#include <zul/servers/CZulAPI.h>
#include <zul/servers/CZulServer.h>
#include <zul/types/CZulType.h>

#include "Seeds.h"
#include "database/FirstRows.h"
#include "platform/File.h"
#include "servers/Journal.h"
#include "servers/JournalFormat.h"
#include "servers/SessionStore.h"

namespace zul::fuzz {
namespace {

/// An entry of each kind that recovery meets, with some bytes of fields.
std::deque<CZulLogEntry> SomeEntries() {
  std::deque<CZulLogEntry> entries;
  for (const char* kind : {"CZulObjectLogEntryRep", "CZulBlobLogEntryRep", "CZulTypeLogEntryRep", "CZulUserLogEntryRep",
                           "CZulGroupLogEntryRep", "CZulBlockableLogEntryRep"}) {
    if (const CZulClassInfo* info = CZulClassInfo::FindClassInfo(kind)) {
      // The explicit length keeps the zero bytes; without it the string would end after \x07, one
      // byte instead of eight.
      entries.push_back(CZulLogEntry::OfKind(*info, std::string("\x07\x00\x00\x00\x2A\x00\x00\x00", 8)));
    }
  }
  return entries;
}

/// The command cache of the local server, which the administrator has given a contact, a type and a user while the
/// server's writer was held, so that they stay queued.
std::string QueuedByTheServer() {
  CZulAPI::EnsureLocalServerStarted();
  const CZulSystemUserScope systemUser;
  const CZulUser administrator(CZulServer::LocalServer.GetServerLID(), kAdministratorDID);
  SessionStore::Open({{administrator, administrator}});
  // Has to come before the changes below, or the writer could take them off the queue before the
  // file is read.
  CZulRegistry::Set(CZulRegistry::ReplayQueuedCommands, false);
  const CZulContact contact(CZulServer::LocalServer, CZulACL::NoACL);
  contact.SetCompany("Skerry Ferries");
  contact.SetCompany("Skerry Ferries and Sons");
  static_cast<void>(CZulType("Harbour", Scope::StringType, CZulServer::LocalServer, CZulType::NoType, CZulACL::NoACL));
  CZulUser::MakeUser(CZulServer::LocalServer, "Arne", /*orExisting=*/false);
  // Without a file the result is empty, and the seed is then the selector byte alone.
  return ReadFile(Journal::PathFor(JournalKind::Cache, CZulServer::GetLocalLID())).value_or("");
}

}  // namespace

void RecordJournals(const Seeds& seeds) {
  const std::deque<CZulLogEntry> entries = SomeEntries();
  // The prefix is a char because '\0' + text adds one zero byte, whereas the literal "\0" would
  // add nothing.
  for (const auto& [kind, prefix] : {std::pair{JournalKind::Cache, '\0'}, std::pair{JournalKind::Log, '\1'}}) {
    const std::string name = kind == JournalKind::Cache ? "cache" : "log";
    seeds.Write("journal", name + "-empty", prefix + EncodeJournal(kind, {}));
    seeds.Write("journal", name + "-entries", prefix + EncodeJournal(kind, entries));
    seeds.Write("journal", name + "-compacted", prefix + EncodeJournal(kind, entries, /*skipped=*/2));
  }
  seeds.Write("journal", "cache-of-a-server", '\0' + QueuedByTheServer());
}

}  // namespace zul::fuzz
