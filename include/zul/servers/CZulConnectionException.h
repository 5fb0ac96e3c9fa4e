#pragma once

#include <zul/foundation/CZulOSException.h>
#include <zul/servers/CZulServer.h>

/// A remote server could not be reached. Making one for a server, or receiving one in a reply, takes that server off
/// line; copying does not.
class CZulConnectionException : public CZulExceptionT<CZulConnectionException, CZulOSException> {
 public:
  static constexpr const char* kClassName = "CZulConnectionException";

  explicit CZulConnectionException(TYPE type = TYPE::Unknown, const CZulServer& server = CZulServer::NoServer,
                                   int32_t osError = 0, std::source_location where = std::source_location::current());
  CZulConnectionException(TYPE type, const CZulServer& server, int32_t osError, const char* file, int line);

  const CZulServer& GetServer() const { return m_Server; }

  void SendTo(CZulStream& stream) const override;
  void ReceiveFrom(CZulStream& stream) override;

 protected:
  void BreakConnection() const;

 private:
  CZulServer m_Server;
};

extern template class CZulExceptionT<CZulConnectionException, CZulOSException>;
