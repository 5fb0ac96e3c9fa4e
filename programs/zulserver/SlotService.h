#pragma once

#include <cstdint>
#include <list>
#include <optional>

#include "Client.h"
#include "SlotThread.h"

namespace zul {

/// Serves the clients of the instance: one thread for registration, and one for each slot. There is only one.
class SlotService {
 public:
  SlotService();
  SlotService(const SlotService&) = delete;
  ~SlotService();

  void Open();
  void StopRegistration();
  /// Lets the running commands end, and takes no more.
  void Close();

 private:
  CZulString CreateSlot(uint32_t process);

  /// While the registration thread runs, it alone uses these two.
  std::list<Client> m_Clients;
  uint64_t m_SlotsMade = 0;
  std::optional<SlotThread> m_Registration;
};

}  // namespace zul
