#include <algorithm>
#include <memory>

#include <zul/servers/CZulLongOperation.h>
#include <zul/servers/CZulNotifyData.h>

#include "servers/Notice.h"

using namespace zul;

namespace {

constexpr int kDone = 100;

}  // namespace

/// One link of the thread's stack of operations. It is in the heap because a command's operations nest in its caller's.
class CZulLongOperationRep : public InSharedHeap {
 public:
  explicit CZulLongOperationRep(const CZulString& title) : m_Title(title) {
    if (m_Parent) {
      m_Base = m_Parent->m_Current;
      m_Range = m_Parent->m_StepEnd - m_Base;
    }
    Innermost() = this;
  }
  ~CZulLongOperationRep() { Innermost() = m_Parent; }

  void Start(int stepEnd) { m_Parent ? Advance(0, stepEnd) : Report(0, stepEnd); }
  void Advance(int percent, int stepEnd) { Report(std::clamp(Scaled(percent), 1, kDone - 1), stepEnd); }
  void Finish() { m_Parent ? Advance(kDone, kDone) : Report(kDone, kDone); }

 private:
  static CZulLongOperationRep*& Innermost() { return CZulThreadData::Get()->LongOperation(); }

  int Scaled(int percent) const { return static_cast<int>(m_Base + int64_t{percent} * m_Range / kDone); }

  void Report(int scaled, int stepEnd) {
    m_Current = scaled;
    m_StepEnd = Scaled(stepEnd);
    CZulNotifyLongOperationData::NotifyEveryone(m_Title, m_Current);
  }

  CZulLongOperationRep* m_Parent = Innermost();
  CZulString m_Title;
  // All on the scale of the outermost operation.
  int m_Base = 0;
  int m_Range = kDone;
  int m_Current = 0;
  int m_StepEnd = 0;
};

CZulLongOperation::CZulLongOperation(const CZulString& title, int firstStepEnd) {
  auto rep = std::make_unique<CZulLongOperationRep>(title);
  rep->Start(firstStepEnd);
  m_Rep = rep.release();
}

CZulLongOperation::~CZulLongOperation() {
  PostQuietly([this] { m_Rep->Finish(); });
  delete m_Rep;
}

void CZulLongOperation::SetPercentComplete(int percent, int stepEnd) { m_Rep->Advance(percent, stepEnd); }

CZulSuspendLongOperation::CZulSuspendLongOperation(bool suspend) {
  if (suspend) Suspend();
}

CZulSuspendLongOperation::~CZulSuspendLongOperation() {
  PostQuietly([this] { Unsuspend(); });
}

void CZulSuspendLongOperation::Suspend() {
  if (!std::exchange(m_Suspended, true)) CZulNotifyLongOperationData::NotifyEveryone(/*suspend=*/true);
}

void CZulSuspendLongOperation::Unsuspend() {
  if (std::exchange(m_Suspended, false)) CZulNotifyLongOperationData::NotifyEveryone(/*suspend=*/false);
}
