// Stores a contact, restarts the server, and reads the contact back from the database.
//
// The program plays three parts. Started without arguments it runs the server itself, twice, and between the two
// runs it starts itself again: once to store the contact, once to read it. Each of those is a new process, since a
// client's heap ends with its server.

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include <zul/zul.h>

namespace {

const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");

/// Runs a program with these arguments; returns its process id.
pid_t Run(const std::filesystem::path& program, const std::string& argument = {}) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (argument.empty()) {
      execl(program.c_str(), program.c_str(), nullptr);
    } else {
      execl(program.c_str(), program.c_str(), argument.c_str(), nullptr);
    }
    _exit(127);
  }
  return pid;
}

bool Succeeded(pid_t pid) {
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

/// Clients wait for the server that this program runs, rather than start one of their own.
int Configure() {
  CZulRegistry::Set(CZulRegistry::RunAsService, true);
  return 0;
}

/// Prints the contact's DID, which the read needs.
int Store() {
  CZulAPI::Start();
  const CZulUser user = CZulSession::LoginWin32();
  std::cerr << "Logged in as " << user.GetName().ToUtf8() << ".\n";
  const CZulTempContact draft(CZulServer::LocalServer, CZulACL::NoACL);
  draft.SetFirstName("Ada");
  draft.SetLastName("Lovelace");
  draft.SetCompany("Analytical Engines");
  draft.SetWorkCity("London");
  draft.SetEmail("ada@example.org");
  const CZulContact ada(draft, /*saveAsNew=*/true);
  std::cout << ada.GetDataID() << std::endl;
  std::cerr << "Stored contact " << ada.GetDataID() << ": " << ada.GetFirstName().ToUtf8() << " "
            << ada.GetLastName().ToUtf8() << " of " << ada.GetCompany().ToUtf8() << ".\n";
  CZulAPI::Stop();
  return 0;
}

int Read(zul::DID did) {
  CZulAPI::Start();
  CZulSession::LoginWin32();
  const CZulContact ada(CZulObject::FindObject(CZulServer::LocalServer.GetServerLID(), did, /*mustExist=*/true));
  std::cerr << "After the restart contact " << did << " is " << ada.GetFirstName().ToUtf8() << " "
            << ada.GetLastName().ToUtf8() << " of " << ada.GetCompany().ToUtf8() << ", " << ada.GetWorkCity().ToUtf8()
            << ", " << ada.GetEmail().ToUtf8() << ".\n";
  const bool same = ada.GetLastName() == "Lovelace" && ada.GetCompany() == "Analytical Engines";
  CZulAPI::Stop();
  return same ? 0 : 1;
}

/// Runs the server until `phase` has ended, then stops it.
bool WithServer(const auto& phase) {
  const pid_t server = Run(self.parent_path() / "zulserver");
  const bool done = phase();
  kill(server, SIGTERM);
  return Succeeded(server) && done;
}

int Demonstrate() {
  if (!Succeeded(Run(self, "configure"))) return 1;
  std::cerr << "Starting the server.\n";
  std::string did;
  const bool stored = WithServer([&] {
    FILE* output = popen((self.string() + " store").c_str(), "r");
    if (!output) return false;
    char line[32] = {};
    if (fgets(line, sizeof line, output)) did = line;
    return pclose(output) == 0 && !did.empty();
  });
  if (!stored) {
    std::cerr << "The contact could not be stored.\n";
    return 1;
  }
  did.erase(did.find_last_not_of('\n') + 1);
  std::cerr << "Stopped the server. Starting it again, from its database.\n";
  const bool read = WithServer([&] { return Succeeded(Run(self, "read=" + did)); });
  std::cerr << (read ? "The contact came back whole.\n" : "The contact did not come back whole.\n");
  return read ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::string part = argc > 1 ? argv[1] : "";
    if (part.empty()) return Demonstrate();
    if (part == "configure") return Configure();
    if (part == "store") return Store();
    if (part.starts_with("read=")) return Read(static_cast<zul::DID>(std::stoul(part.substr(5))));
    std::cerr << "usage: " << argv[0] << "\n";
    return 2;
  } catch (const CZulException& exception) {
    exception.ShowMessage();
    return 1;
  }
}
