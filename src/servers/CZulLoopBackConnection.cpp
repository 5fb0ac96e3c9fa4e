#include "servers/CZulLoopBackConnection.h"

#include "servers/CZulConnectionRep.h"

namespace {

/// Is both ends in turn: the server's for as long as a request is being handled.
class LoopBackRep final : public CZulConnectionRep {
 public:
  explicit LoopBackRep(const CZulServer& server) : CZulConnectionRep(server, End::Client) {}

  void PutTransport(CZulCmdTransport& transport) override { m_Transport = transport; }

  void GetTransport(CZulCmdTransport& transport) override {
    if (IsClient()) Serve();
    transport = m_Transport;
    m_Transport = CZulCmdTransport::NoTransport;
  }

  CZulConnection::ClientConnectionType GetType() const override { return CZulConnection::LoopBack; }

 private:
  void Serve() {
    struct Turn {
      End& end;
      ~Turn() { end = End::Client; }
    } turn{m_End = End::Server};
    CZulCmd::HandleCommand(CZulConnection(this));
  }

  CZulCmdTransport m_Transport;
};

}  // namespace

CZulLoopBackConnection::CZulLoopBackConnection(const CZulServer& server) : CZulConnection(new LoopBackRep(server)) {}
