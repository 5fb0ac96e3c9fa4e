#pragma once

#include <zul/commands/CZulCmdTransport.h>

#include "commands/CZulCmdRep.h"
#include "values/DetachedCopies.h"

class CZulCmdTransportRep final : public CZulSharedRep {
 public:
  static const CZulClassInfo classCZulCmdTransportRep;

  CZulCmdTransportRep();
  explicit CZulCmdTransportRep(const CZulCmd& command);

  /// Like GetCommand, but never reads the block.
  const CZulCmd& HeldCommand();
  CZulCmd GetCommand();
  CZulMemoryBlock GetMemoryBlock();
  /// Takes over the outcome of a copy that made the trip in its place.
  void TakeReply(const CZulCmdTransportRep& reply);

  /// The references that a caller's handles hold on a transport and on its command, beside the transport's own.
  struct CallersHold {
    CZulCmdRep* command = nullptr;
    int32_t commandReferences = 0;
    int32_t transportReferences = 0;
  };
  /// Counted by a caller that hands the transport over, while all of its references are its handles'.
  CallersHold CountCallersHold() const;
  /// For a caller that has died waiting: lets go of what it held. Both may be gone on return.
  static void ReleaseCallersHold(CZulCmdTransportRep* transport, const CallersHold& hold);

  CZulCmdTransportRep* Clone() const override;
  const CZulClassInfo* GetClassInfo() const override;
  void SendTo(CZulStream& stream) const override;
  void ReceiveFrom(CZulStream& stream) override;

 private:
  friend class CZulCmdTransport;
  friend class zul::Dispatch;

  void Header(auto wire);
  void WriteBlock();
  void ReadBlock();
  void ReadRequest(CZulStream& stream);

  zul::LID m_DestinationLID = 0;
  /// The connections that it is passing through now, and the most that it has; the database counts as one.
  int32_t m_Hops = 0;
  int32_t m_MaxHops = 0;
  uint32_t m_ClassToken = 0;
  /// Whether it was a request when it last passed a stream.
  bool m_Outgoing = false;
  /// Servers on the way rebuild the command and run its phases, where they would only relay it.
  bool m_AlwaysExecute = false;
  /// The block was received and has not been read.
  bool m_BlockPending = false;
  /// It arrived on a socket.
  bool m_FromPeer = false;
  /// What a peer's request carries in full, until the request has passed its checks.
  zul::DetachedCopies m_Copies;
  CZulCmd m_Command;
  CZulMemoryBlock m_Block{static_cast<CZulMemoryBlockRep*>(nullptr)};
};
