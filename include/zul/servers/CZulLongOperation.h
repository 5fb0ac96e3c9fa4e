#pragma once

#include <cstdint>

class CZulLongOperationRep;
class CZulString;

/// Reports progress to the listeners, from its construction to its end. One that is made while another runs on the
/// thread fills that one's current step, so listeners see a single scale, on which only the outermost operation's start
/// is 0 and only its end is 100.
class CZulLongOperation {
 public:
  enum MODE : int32_t { Progress = 0, Suspended = 1, Resumed = 2 };

  CZulLongOperation(const CZulString& title, int firstStepEnd);
  CZulLongOperation(const CZulLongOperation&) = delete;
  CZulLongOperation& operator=(const CZulLongOperation&) = delete;
  ~CZulLongOperation();

  /// Both are percentages of this operation: what is done, and where the step that now begins will end.
  void SetPercentComplete(int percent, int stepEnd);

 private:
  CZulLongOperationRep* m_Rep;
};

/// Tells the listeners that progress has paused, as while a question is put to the user. Its end resumes.
class CZulSuspendLongOperation {
 public:
  explicit CZulSuspendLongOperation(bool suspend = true);
  CZulSuspendLongOperation(const CZulSuspendLongOperation&) = delete;
  CZulSuspendLongOperation& operator=(const CZulSuspendLongOperation&) = delete;
  ~CZulSuspendLongOperation();

  /// Neither counts.
  void Suspend();
  void Unsuspend();
  bool IsSuspended() const { return m_Suspended; }

 private:
  bool m_Suspended = false;
};
