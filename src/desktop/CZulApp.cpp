#include <cxxabi.h>

#include <new>
#include <source_location>

#include <zul/desktop/CZulApp.h>
#include <zul/foundation/CZulException.h>
#include <zul/foundation/CZulString.h>

#include "foundation/Messages.h"
#include "foundation/StringTable.h"

using namespace zul;

namespace {

void RaiseOutOfMemory() { throw CZulException(Error::OutOfMemory); }

}  // namespace

CZulMessageLoop::CZulMessageLoop() = default;

CZulMessageLoop::~CZulMessageLoop() = default;

void CZulMessageLoop::PostMessage(std::function<void()> message) {
  const std::lock_guard lock(m_Mutex);
  m_Messages.push_back(std::move(message));
  m_Posted.notify_one();
}

void CZulMessageLoop::PostQuitMessage(int exitCode) {
  const std::lock_guard lock(m_Mutex);
  if (!m_ExitCode) m_ExitCode = exitCode;
  m_Posted.notify_one();
}

void CZulMessageLoop::SetIdleHandler(std::function<bool(int count)> handler) {
  const std::lock_guard lock(m_Mutex);
  m_IdleHandler = std::move(handler);
}

int CZulMessageLoop::Run() {
  for (;;) {
    for (int count = 0; !HasMessage() && OnIdle(count); ++count) continue;
    if (!PumpMessage()) break;
  }
  const std::lock_guard lock(m_Mutex);
  m_Messages.clear();
  return *std::exchange(m_ExitCode, std::nullopt);
}

bool CZulMessageLoop::OnIdle(int count) {
  std::function<bool(int count)> handler;
  {
    const std::lock_guard lock(m_Mutex);
    handler = m_IdleHandler;
  }
  return handler && handler(count);
}

bool CZulMessageLoop::PumpMessage() {
  std::function<void()> message;
  {
    std::unique_lock lock(m_Mutex);
    m_Posted.wait(lock, [&] { return m_ExitCode || !m_Messages.empty(); });
    if (m_ExitCode) return false;
    message = std::move(m_Messages.front());
    m_Messages.pop_front();
  }
  message();
  return true;
}

bool CZulMessageLoop::HasMessage() {
  const std::lock_guard lock(m_Mutex);
  return m_ExitCode || !m_Messages.empty();
}

bool CZulApp::InitInstance() {
  std::set_new_handler(RaiseOutOfMemory);
  return true;
}

bool CZulApp::OnIdle(int count) {
  bool more = false;
  return Guard([&] { more = CZulMessageLoop::OnIdle(count); }) && more;
}

bool CZulApp::PumpMessage() {
  bool more = true;
  Guard([&] { more = CZulMessageLoop::PumpMessage(); });
  return more;
}

bool CZulApp::Guard(const std::function<void()>& step) {
  const std::source_location guard = std::source_location::current();
  try {
    step();
    return true;
  } catch (const CZulException& failure) {
    if (failure.GetType() == Error::LocalConnectionBroken) PostQuitMessage(kServerLostExitCode);
    failure.ShowMessage(CZulString(guard.file_name()), static_cast<int>(guard.line()));
  } catch (const abi::__forced_unwind&) {
    throw;
  } catch (...) {
    ShowMessage({.title = "Tolvex Kindrel Error", .text = FindString(StringId::UnexpectedError)});
    PostQuitMessage(kFailedExitCode);
  }
  return false;
}
