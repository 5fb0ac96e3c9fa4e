#pragma once

#include <string>
#include <vector>

#include <zul/directory/CZulUser.h>
#include <zul/objects/CZulObject.h>
#include <zul/objects/CZulObjectListT.h>
#include <zul/types/CZulType.h>

#include "support/ServerTest.h"

namespace zul::test {

/// The objects that docs/query.md lists, stored on the local server by its administrator: six events, two contacts
/// and a resource, with values of every kind that compares and two attributes. Ben may read all but the event
/// "Secret". The tests of this program run in Asia/Kolkata, five and a half hours east of Greenwich.
struct QueryFixture {
  static QueryFixture Store();

  CZulUser administrator;
  CZulUser ben;
  CZulType room, seats, cost, score, catered, due, calls, away, organiser, urgent, archived;
};

/// What a test calls an object: an event's title, a contact's first and last name, a resource's name.
std::string NameOf(const CZulObject& object);
std::vector<std::string> NamesOf(const CZulObjectListT<CZulObject>& objects);

/// Opens a session of that user, without the rights of the system.
void LogInAs(const CZulUser& user);
void LogInAsAdministrator();

/// Runs the query as the session's user: the names of what it finds, in the order found.
std::vector<std::string> Found(const std::string& text);

/// A server and a database of their own for each test, in a zone east of Greenwich.
class QueryTest : public ServerTest {};

}  // namespace zul::test
