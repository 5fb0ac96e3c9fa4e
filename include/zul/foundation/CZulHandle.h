#pragma once

#include <utility>

#include <zul/foundation/CZulClassInfo.h>
#include <zul/foundation/CZulRep.h>

/// One counted reference to a representation, or none. Copies share the representation until one of them changes it.
/// Threads and processes may share a representation, but each needs a handle of its own.
class CZulHandle : public CZulStreamable {
 public:
  static const CZulHandle NoHandle;
  static const CZulClassInfo classCZulHandle;

  constexpr CZulHandle() = default;
  explicit CZulHandle(CZulRep* rep) : m_Rep(rep) {
    if (m_Rep) m_Rep->AddReference();
  }
  CZulHandle(const CZulHandle& other) : CZulHandle(other.m_Rep) {}
  CZulHandle(CZulHandle&& other) noexcept : m_Rep(std::exchange(other.m_Rep, nullptr)) {}
  CZulHandle& operator=(const CZulHandle& other) {
    Rebind(other);
    return *this;
  }
  ~CZulHandle() override {
    if (m_Rep) m_Rep->RemoveReference();
  }

  /// Makes this handle refer to what `other` refers to, and does nothing else. For objects and blobs `=` may do more.
  void Rebind(const CZulHandle& other) { SetRep(other.m_Rep); }
  void SetRep(CZulRep* rep);

  /// True without a representation, as for NoHandle, NoDate and NoOID.
  bool IsNull() const { return m_Rep == nullptr; }
  /// Identity; most derived classes compare their values instead.
  bool operator==(const CZulHandle& other) const { return m_Rep == other.m_Rep; }

  virtual int get_size() const;
  void Dump(CZulDump& dump) const;

  const CZulClassInfo* GetClassInfo() const override;
  /// A handle travels as its representation. Receiving one that it cannot hold raises StreamRead and changes nothing.
  void SendTo(CZulStream& stream) const override;
  void ReceiveFrom(CZulStream& stream) override;

 protected:
  /// A static representation that does not count its references. A handle on it is ready before any code runs.
  struct Immortal {
    CZulRep* rep;
  };
  constexpr explicit CZulHandle(Immortal immortal) : m_Rep(immortal.rep) {}

  /// Whether a stream may give this handle such a representation. It is asked before the fields are read.
  virtual bool CanHold(const CZulRep& rep) const;

  void SwapReps(CZulHandle& other) noexcept { std::swap(m_Rep, other.m_Rep); }

  /// Makes the representation this handle's own, by cloning it if it is shared.
  void SplitRep();

  template <class Rep = CZulRep>
  Rep* RepAs() const {
    return static_cast<Rep*>(m_Rep);
  }
  /// The representation, split so that it may be changed.
  template <class Rep>
  Rep* OwnRepAs() {
    SplitRep();
    return RepAs<Rep>();
  }

 private:
  CZulRep* m_Rep = nullptr;
};

CZulDump& operator<<(CZulDump& dump, const CZulHandle& handle);
