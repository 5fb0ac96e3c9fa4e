#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

/// A small message loop for a program without a toolkit of its own: messages are functions, posted from any thread
/// and run in turn by the thread that calls Run, which does idle work whenever none is waiting.
class CZulMessageLoop {
 public:
  CZulMessageLoop();
  CZulMessageLoop(const CZulMessageLoop&) = delete;
  CZulMessageLoop& operator=(const CZulMessageLoop&) = delete;
  virtual ~CZulMessageLoop();

  void PostMessage(std::function<void()> message);
  /// Ends Run with `exitCode`, once the message that runs has returned. Messages still waiting are dropped.
  void PostQuitMessage(int exitCode);
  /// Called with 0, 1, ... while no message waits, until it returns false; then again after the next message.
  void SetIdleHandler(std::function<bool(int count)> handler);
  /// Returns the exit code of the quit message.
  int Run();

 protected:
  /// Runs the idle handler; false when there is no more idle work.
  virtual bool OnIdle(int count);
  /// Waits for a message and runs it; false when the quit message has come.
  virtual bool PumpMessage();

 private:
  bool HasMessage();

  std::mutex m_Mutex;
  std::condition_variable m_Posted;
  std::deque<std::function<void()>> m_Messages;
  std::optional<int> m_ExitCode;
  std::function<bool(int count)> m_IdleHandler;
};

/// The library's application object. What escapes the messages and the idle work is shown: a CZulException in the
/// error dialog, where LocalConnectionBroken also quits with the exit code 15, since the server of the heap is gone;
/// anything else in a message box, and it quits with 255.
class CZulApp : public CZulMessageLoop {
 public:
  static constexpr int kServerLostExitCode = 15;
  static constexpr int kFailedExitCode = 255;

  /// Installs the new-handler of the process, by which an allocation that cannot be satisfied raises OutOfMemory.
  virtual bool InitInstance();

 protected:
  bool OnIdle(int count) override;
  bool PumpMessage() override;

 private:
  /// Whether `step` returned normally.
  bool Guard(const std::function<void()>& step);
};
