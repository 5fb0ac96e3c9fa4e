/*
 * Answers one slot's requests on a thread that starts with construction, and that destruction
 * interrupts and joins.
 */
#include "SlotThread.h"

#include <zul/commands/CZulCmd.h>
#include <zul/foundation/CZulException.h>

#include "Log.h"

namespace zul {

SlotThread::SlotThread(const CZulString& name, uint32_t clientProcess, std::function<void()> onDone)
    : m_Connection(name, clientProcess), m_Thread([this, onDone = std::move(onDone)] {
        Serve();
        m_Done = true;
        onDone();
      }) {}

SlotThread::~SlotThread() {
  Interrupt();
  m_Thread.join();
}

void SlotThread::Serve() {
  try {
    // Only an exception leaves this loop; a broken connection is the ordinary end and is not
    // logged.
    for (;;) CZulCmd::HandleCommand(m_Connection);
  } catch (const CZulException& failure) {
    if (failure.GetType() != Error::LocalConnectionBroken) Log("A slot was closed: " + Describe(failure));
  }
  m_Connection.Close();
}

}  // namespace zul
