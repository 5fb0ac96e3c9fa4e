#include "commands/Probe.h"

#include <zul/servers/CZulSession.h>

#include "database/CZulODBCConnection.h"
#include "database/Schema.h"
#include "database/statements/ServerStatements.h"
#include "foundation/HeapLifetime.h"
#include "servers/CZulServerTable.h"
#include "servers/ConnectionTable.h"
#include "support/Streams.h"

namespace zul::test {
namespace {

constexpr size_t kHopsOffset = 4;

void Enter(const std::string& phase, const std::string& details = {}) {
  ProbeRep::phases.push_back(phase + details);
  if (const auto action = ProbeRep::actions.find(phase); action != ProbeRep::actions.end()) action->second();
}

std::string Place(bool firstHop, bool direct) {
  return std::string(firstHop ? " first" : "") + (direct ? " direct" : "");
}

class FakeSocket final : public CZulConnectionRep {
 public:
  FakeSocket(const CZulServer& server, End end, Answerer answerer)
      : CZulConnectionRep(server, end), m_Answerer(std::move(answerer)) {}

  void PutTransport(CZulCmdTransport& transport) override { sent = BytesOf(transport, /*request=*/IsClient()); }
  void GetTransport(CZulCmdTransport& transport) override {
    ReadInto(transport, m_Answerer(sent), /*request=*/!IsClient());
  }
  CZulConnection::ClientConnectionType GetType() const override { return CZulConnection::TCPIP; }
  bool IsBroken() const override { return true; }

  std::string sent;

 private:
  Answerer m_Answerer;
};

}  // namespace

bool ProbeRep::BeforeExecute(bool firstHop, bool direct) {
  Enter("before", Place(firstHop, direct));
  return proceeds;
}

void ProbeRep::Execute() {
  Enter("process");
  m_Result = 2 * m_Number;
}

void ProbeRep::Execute(CZulODBCConnection& /*database*/) {
  Enter("database");
  m_Result = 2 * m_Number;
}

bool ProbeRep::AfterExecute(bool done, bool firstHop, bool direct) {
  Enter("after", (done ? " done" : " failed") + Place(firstHop, direct));
  return done;
}

void ProbeRep::Log() { Enter("log"); }

std::string BytesOf(const CZulCmdTransport& transport, bool request) {
  return Bytes(SentTo({}, [&](CZulStream& stream) {
    stream.SetOutgoing(request);
    stream << transport;
  }));
}

void ReadInto(CZulCmdTransport& transport, const std::string& bytes, bool request) {
  CZulMemoryBlockStream stream = StreamOf(Hex(bytes));
  stream.SetOutgoing(request);
  stream >> transport;
}

ProbeTest::ProbeTest() {
  HeapLifetime::ClaimForServer();
  {
    CZulODBCConnection database;
    PrepareDatabase(database);
    database.Run(
        "insert into ZULServers (OID_Type, OID_LID, OID_DID, LocationID, ServerName, ServerAddress, ServerPort, Online)"
        " values (33, 1, 500, 2, 'Annex', 'localhost', 1, 1)");
  }
  CZulServerTable::LoadFromDatabase();
  CZulSession::CreateServerSession();
}

std::string ProbeTest::Serve(const std::string& request) {
  auto* socket = new FakeSocket(CZulServer::NoServer, FakeSocket::End::Server, [&](auto&) { return request; });
  const CZulConnection connection(socket);
  CZulCmd::HandleCommand(connection);
  return socket->sent;
}

CZulConnection ProbeTest::SocketTo(LID lid, Answerer answerer) {
  return CZulConnection(new FakeSocket(CZulServer::FindServer(lid), FakeSocket::End::Client, std::move(answerer)));
}

void ProbeTest::RemoteAnswers(Answerer answerer) {
  ConnectionTable::Get().PutStraight(
      kRemote, std::make_unique<FakeSocket>(CZulServer::NoServer, FakeSocket::End::Client, std::move(answerer)));
}

void ProbeTest::SendAsPeer(CZulCmd& command, LID destination, int hops) {
  command.SendCommand(SocketTo(destination, [&](std::string request) {
    request[kHopsOffset] = static_cast<char>(hops);
    return Serve(request);
  }));
}

}  // namespace zul::test
