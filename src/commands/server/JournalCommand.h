#pragma once

#include "commands/CZulCmdRepT.h"

/// Runs an operation of a server's command cache or log in the server process, which alone has them. It is only ever
/// sent to the local server, so its fields have no stream form.
class CZulServerJournalCmdRep final : public CZulCmdRepT<CZulServerJournalCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulServerJournalCmdRep", .inProcess = true};

  enum class Operation { Load, Length, Queue, Clear, FlushOne, Flush, Save, Log, SaveLog, Replay };

  /// Does it at once in the server process, and has it done from any other. Gives the length where that is asked for.
  static int Perform(Operation operation, zul::LID lid, const CZulLogEntry& entry = {});

  CZulServerJournalCmdRep() = default;
  CZulServerJournalCmdRep(Operation operation, zul::LID lid, const CZulLogEntry& entry)
      : m_Operation(operation), m_LID(lid), m_Entry(entry) {}

  void Execute() override;

 private:
  Operation m_Operation{};
  zul::LID m_LID = 0;
  CZulLogEntry m_Entry;
  int m_Length = 0;
};
using CZulServerJournalCmd = CZulCmdT<CZulServerJournalCmdRep>;
