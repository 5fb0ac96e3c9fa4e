#include "servers/CZulDBConnection.h"

#include "commands/CZulCmdRep.h"
#include "database/CZulODBCConnection.h"
#include "servers/CZulConnectionRep.h"
#include "servers/CommandQueue.h"

using namespace zul;

class CZulDBConnectionRep final : public CZulConnectionRep {
 public:
  explicit CZulDBConnectionRep(const CZulServer& server) : CZulConnectionRep(server, End::Client) {}

  void PutTransport(CZulCmdTransport& transport) override {
    const CZulCmd command = transport.GetCommand();
    if (command.IsNull()) throw CZulException(Error::InvalidCommand);
    // Inside a transaction the writer could not get on, and whoever began it has waited already.
    if (command.Rep().Traits().afterQueue && !CZulODBCConnection::ThreadIsInTransaction()) {
      CommandQueue::WaitUntilWritten();
    }
    CZulODBCConnection database;
    command.Rep().Execute(database);
  }

  /// The reply is in the transport already.
  void GetTransport(CZulCmdTransport& /*transport*/) override {}

  CZulConnection::ClientConnectionType GetType() const override { return CZulConnection::ODBC; }
};

CZulDBConnection::CZulDBConnection(const CZulServer& server) : CZulConnection(new CZulDBConnectionRep(server)) {}
