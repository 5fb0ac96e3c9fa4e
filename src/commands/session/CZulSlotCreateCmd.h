#pragma once

#include <zul/foundation/CZulString.h>

#include "commands/CZulCmdRepT.h"

/// Asks the server program for a slot, and for a thread that serves it. It travels only on the registration slot.
class CZulSlotCreateCmdRep final : public CZulCmdRepT<CZulSlotCreateCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulSlotCreateCmdRep", .inProcess = true};

  CZulSlotCreateCmdRep();

  const CZulString& SlotName() const { return m_SlotName; }
  uint32_t ServerProcessId() const { return m_ServerProcessId; }

  void Execute() override;

 private:
  CZulString m_SlotName;
  uint32_t m_ClientProcessId;
  uint32_t m_ServerProcessId = 0;
};

using CZulSlotCreateCmd = CZulCmdT<CZulSlotCreateCmdRep>;
