#include "support/PeerServers.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include <zul/directory/CZulACL.h>
#include <zul/foundation/CZulRegistry.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulObject.h>
#include <zul/objects/CZulTempObjectTemplate.h>
#include <zul/servers/CZulTCPIPServer.h>

#include "commands/server/SettingCommands.h"
#include "platform/Descriptor.h"
#include "platform/Socket.h"

namespace zul::test {
namespace {

void Configure(LID lid, std::string address, uint16_t port) {
  CZulRegistry::Set(CZulRegistry::NewLocalServerLID, static_cast<int32_t>(lid), /*alsoCache=*/false);
  CZulRegistry::Set(CZulRegistry::TCPIPAddress, CZulString(address.c_str()), /*alsoCache=*/false);
  CZulRegistry::Set(CZulRegistry::TCPIPPortNumber, int32_t{port}, /*alsoCache=*/false);
  CZulRegistry::Set(CZulRegistry::TCPIPMaxRetries, 0, /*alsoCache=*/false);
}

/// Below the range from which the system picks the ports of outgoing connections and of listeners on port 0, so that
/// nothing takes them by chance.
constexpr uint16_t kFirstPort = 20000;
constexpr uint16_t kPortCount = 12000;

/// Every test process of the machine that wants a port locks a file named after it, and holds the lock until it ends.
/// The directory is the machine's, whatever TMPDIR each run has chosen.
std::string LockDirectory() {
  const std::filesystem::path directory =
      std::filesystem::path("/tmp") / ("zul-test-ports-" + std::to_string(getuid()));
  mkdir(directory.c_str(), S_IRWXU);
  return directory.string();
}

bool Reserve(uint16_t port, std::vector<Descriptor>& held) {
  const std::string path = LockDirectory() + "/" + std::to_string(port);
  Descriptor lock(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR));
  if (!lock || flock(lock.Get(), LOCK_EX | LOCK_NB) != 0) return false;
  try {
    // Something else on the machine may have it.
    const SocketListener free("127.0.0.1", port);
  } catch (const SocketFailure&) {
    return false;
  }
  held.push_back(std::move(lock));
  return true;
}

}  // namespace

uint16_t SparePort() {
  static std::vector<Descriptor> held;
  const auto start = static_cast<uint16_t>(getpid() % kPortCount);
  for (uint16_t step = 0; step < kPortCount; ++step) {
    const auto port = static_cast<uint16_t>(kFirstPort + (start + step) % kPortCount);
    if (Reserve(port, held)) return port;
  }
  throw std::runtime_error("No port is spare");
}

PeerServer::PeerServer(const std::string& name, LID lid) : TestServer(name), m_LID(lid), m_Port(SparePort()) {
  ListenOn("127.0.0.1", m_Port);
}

void PeerServer::ListenOn(const std::string& address, uint16_t port) {
  InChild(GetEnvironment(), Configure, m_LID, address, port);
}

LID Introduce(uint16_t port) {
  const CZulSystemUserScope systemUser;
  return CZulTCPIPServer("B", kLoopback, port).GetServerLID();
}

CZulStringKeyword Company(LID peer, const std::string& name) {
  return CZulStringKeyword(CZulKeyword::Predefined::Company, CZulString(name.c_str()), Server(peer));
}

void CopyEverything(LID peer) {
  const CZulSystemUserScope systemUser;
  Server(peer).SetSyncEverything(true, /*updateNow=*/false);
  Server(peer).CacheRemoteObjects();
}

LID IntroduceCopyingEverything(uint16_t port) {
  const LID lid = Introduce(port);
  CopyEverything(lid);
  return lid;
}

CZulObject StoreWithCompany(LID peer, const std::string& name) {
  CZulTempObjectTemplate<CZulObject> draft(Scope::Object, Server(peer), CZulACL::NoACL);
  draft.AddKeywordP(Company(peer, name));
  return CZulObject(draft, /*saveAsNew=*/true, /*onLocalServer=*/false, /*copyTimeBlocking=*/false);
}

void AcceptAddresses(const TestServer& server, int count) {
  std::ofstream settings(server.PathOf("settings.ini"), std::ios::app);
  settings << "[TCPIP]\n";
  for (int entry = 1; entry <= count; ++entry) {
    settings << "IP Addresses from which to accept connections #" << entry << " = 10." << entry / 65536 << '.'
             << entry / 256 % 256 << '.' << entry % 256 << '\n';
  }
}

bool GoOnLine(LID peer) {
  const CZulSystemUserScope systemUser;
  return Server(peer).AttemptToGoOnline();
}

void MarkOffLine(LID peer, bool offLine) {
  const CZulSystemUserScope systemUser;
  CZulServerSetOffLineCmd(Server(peer), offLine).Send(Server(peer).GetLocationID());
}

void Rename(LID peer, DID did, std::string name) {
  const CZulSystemUserScope systemUser;
  CZulObject::FindObject(peer, did, /*mustExist=*/true).ReplaceKeyword(Company(peer, name));
}

std::string CompanyOf(LID peer, DID did) {
  const CZulSystemUserScope systemUser;
  return CZulObject::FindObject(peer, did, /*mustExist=*/true)
      .GetStringKeywordValue(CZulKeyword::Predefined::Company)
      .ToUtf8();
}

}  // namespace zul::test
