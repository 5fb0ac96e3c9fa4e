// Joins two servers, and stores a contact on the other one. The README walks through it.
//
//     example_join name <name>                     either: gives this server the name that others will know it by
//     example_join user <name>                     on the other server: a user who may log in from elsewhere
//     example_join join <address> <port> <user>    here: knows that server, and stores a contact there as that user
//     example_join contacts                        either: the contacts that this server holds
//
// The password of `user` and `join` is a line of standard input.

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include <zul/zul.h>

namespace {

/// The library, from the first part to the end of the program.
struct Started {
  Started() { CZulAPI::Start(); }
  ~Started() { CZulAPI::Stop(); }
};

CZulString Password() {
  std::string line;
  std::getline(std::cin, line);
  return CZulString(line.c_str());
}

int NameServer(const char* name) {
  const Started api;
  CZulSession::LoginWin32();
  CZulServer::LocalServer.SetName(name);
  std::printf("This is server %u, %s.\n", CZulServer::GetLocalLID(), name);
  return EXIT_SUCCESS;
}

int MakeUser(const char* name) {
  const Started api;
  CZulSession::LoginWin32();
  const CZulUser user = CZulUser::MakeUser(CZulServer::LocalServer, name, /*orExisting=*/true);
  user.SetPassword(Password());
  user.SetRemoteLoginAllowed(true);
  std::printf("%s may log in from other servers.\n", user.GetName().ToUtf8().c_str());
  return EXIT_SUCCESS;
}

/// The record of the server at that address and port, made when there is none. On its first use the record takes
/// that server's LID and name.
CZulServer Reach(const char* address, uint16_t port) {
  for (const CZulServer& known : CZulServer::GetServers()) {
    if (known.GetScope() != zul::Scope::TCPIPServer) continue;
    CZulTCPIPServer server(known);
    if (server.GetAddress() == address && server.GetPort() == port) return server;
  }
  return CZulTCPIPServer(address, address, port);
}

int Join(const char* address, int port, const char* userName) {
  const Started api;
  CZulSession::LoginWin32();
  const CZulServer other = Reach(address, static_cast<uint16_t>(port));
  const zul::LID lid = other.GetServerLID();
  const std::string name = other.GetName().ToUtf8();
  std::printf("%s is server %u.\n", name.c_str(), lid);

  if (CZulSession::AddServer(other, userName, Password()).IsNull()) {
    std::printf("%s refused the login of %s.\n", name.c_str(), userName);
    return EXIT_FAILURE;
  }
  const CZulContact ada(other, CZulACL::NoACL);
  ada.SetFirstName("Ada");
  ada.SetLastName("Lovelace");
  ada.SetCompany("Analytical Engines");
  std::printf("Stored contact %u on %s as %s.\n", ada.GetDataID(), name.c_str(), userName);
  return EXIT_SUCCESS;
}

int ListContacts() {
  const Started api;
  CZulSession::LoginWin32();
  for (const CZulObject& found : CZulQuery("contacts [_Company is not null]", CZulServer::LocalServer).Execute()) {
    const CZulContact contact(found);
    std::printf("Contact %u: %s %s of %s.\n", contact.GetDataID(), contact.GetFirstName().ToUtf8().c_str(),
                contact.GetLastName().ToUtf8().c_str(), contact.GetCompany().ToUtf8().c_str());
  }
  return EXIT_SUCCESS;
}

int Run(int argc, char** argv) {
  const std::string part = argc > 1 ? argv[1] : "";
  if (part == "name" && argc == 3) return NameServer(argv[2]);
  if (part == "user" && argc == 3) return MakeUser(argv[2]);
  if (part == "join" && argc == 5) return Join(argv[2], std::atoi(argv[3]), argv[4]);
  if (part == "contacts" && argc == 2) return ListContacts();
  std::fprintf(stderr, "usage: %s name <name> | user <name> | join <address> <port> <user> | contacts\n", argv[0]);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const CZulException& exception) {
    exception.ShowMessage();
    return EXIT_FAILURE;
  }
}
