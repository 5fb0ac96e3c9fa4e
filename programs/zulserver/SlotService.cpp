/*
 * Hands out slots to client processes: the registration thread calls back into CreateSlot, which
 * finds or adds the process's client and gives it a newly named slot.
 */
#include "SlotService.h"

#include <algorithm>
#include <string>

namespace zul {
namespace {

SlotService* theService = nullptr;

}  // namespace

SlotService::SlotService() {
  theService = this;
  CZulSlotConnection::SetCreateServiceCallback([](uint32_t process) { return theService->CreateSlot(process); });
}

SlotService::~SlotService() {
  Close();
  CZulSlotConnection::SetCreateServiceCallback(nullptr);
}

void SlotService::Open() { m_Registration.emplace(CZulSlotConnection::kRegistrationSlot, /*clientProcess=*/0); }

void SlotService::StopRegistration() { m_Registration.reset(); }

void SlotService::Close() {
  // Registration must end first, since its thread changes m_Clients without a lock.
  StopRegistration();
  // All are interrupted before any is waited for, so they wind down side by side.
  for (Client& client : m_Clients) client.Interrupt();
  for (Client& client : m_Clients) client.WaitUntilIdle();
}

CZulString SlotService::CreateSlot(uint32_t process) {
  m_Clients.remove_if([](const Client& client) { return client.IsGone(); });
  const auto known = std::ranges::find_if(m_Clients, [&](const Client& client) { return client.IsProcess(process); });
  Client& client = known != m_Clients.end() ? *known : m_Clients.emplace_back(process);

  // The counter spans all processes: process 40 may get CLIENT_40_1, then process 52 CLIENT_52_2.
  CZulString name = "CLIENT_" + std::to_string(process) + "_" + std::to_string(++m_SlotsMade);
  client.AddSlot(name);
  return name;
}

}  // namespace zul
