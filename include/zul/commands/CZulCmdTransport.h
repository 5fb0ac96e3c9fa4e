#pragma once

#include <zul/commands/CZulCmd.h>
#include <zul/foundation/CZulMemoryBlock.h>

class CZulCmdTransportRep;

/// The envelope in which a command travels to a server and back. Within an instance it holds the command itself. On a
/// stream it holds a block of bytes, which a server can pass on without knowing the command.
class CZulCmdTransport : public CZulHandle {
 public:
  static const CZulCmdTransport NoTransport;
  static const CZulClassInfo classCZulCmdTransport;

  constexpr CZulCmdTransport() = default;
  explicit CZulCmdTransport(CZulCmdTransportRep* rep);
  explicit CZulCmdTransport(const CZulCmd& command);
  ~CZulCmdTransport() override;

  /// 0 stands for the server that receives it.
  zul::LID GetDestinationLID() const;
  void SetDestinationLID(zul::LID lid);

  /// Makes one hop and becomes the reply. A failure on the way is not thrown but stored in the command.
  void SendTransport(const CZulConnection& connection);

  /// The command, rebuilt first if it came as a block; empty when its class is unknown. A block is read only once, even
  /// if that fails. Rebuilding a request makes its users those of the calling thread's session.
  CZulCmd GetCommand();
  /// The block as it was received, while there is no command; otherwise written anew.
  CZulMemoryBlock GetMemoryBlock();

  /// As those of CZulCmd. An empty transport first gets a bare command.
  void SetException(const CZulException& exception);
  void SetStreamError(bool streamError);
  void ResetException();
  /// Throws the command's exception, except at the later hops, which only pass a reply on.
  void CheckException();

  const CZulClassInfo* GetClassInfo() const override;
  /// A reply is read into the request, or into a copy of it if another handle shares it.
  void ReceiveFrom(CZulStream& stream) override;

  /// For connections, which hand the representation itself over.
  CZulCmdTransportRep& Rep() const;

 protected:
  bool CanHold(const CZulRep& rep) const override;

 private:
  CZulCmdTransportRep& RepOrBare();
};
