#pragma once

#include <zul/foundation/CZulStream.h>
#include <zul/foundation/CZulStreamHandleTemplate.h>

#include "foundation/CZulStreamInfo.h"

/// The state of a stream, and a stream itself. A kind of stream derives its representation from a CZulRep and from this
/// class, supplies the transport, and instantiates CZulStreamHandleTemplate.
class CZulStreamRep : public CZulStream {
 public:
  CZulStreamRep(const CZulStreamRep&) = delete;
  CZulStreamRep& operator=(const CZulStreamRep&) = delete;

  /// The handshake of a connection: a peer with a foreign tag has version 0.0, and text is wide only if both offer it.
  virtual bool Initialize();

 protected:
  explicit CZulStreamRep(Direction direction) : m_Direction(direction) {}

  /// The handshake with stored data, whose tag is not checked and whose kind of text is taken over.
  bool InitializeStored();

 private:
  friend class CZulStream;
  class ObjectInProgress;

  /// The transport. It is asked only in the stream's direction and for at least one byte, may move fewer bytes than
  /// `count`, and returns 0 when it can move no more.
  virtual size_t ReadBytes(void* buffer, size_t count) = 0;
  virtual size_t WriteBytes(const void* data, size_t count) = 0;
  virtual void FlushBytes() {}

  CZulStreamRep& StreamRep() const final { return const_cast<CZulStreamRep&>(*this); }
  bool CanRead() const { return m_Direction == In || m_Direction == InOut; }
  bool CanWrite() const { return m_Direction == Out || m_Direction == InOut; }

  void ExchangeStreamInfo();
  void ReceiveStreamInfo();
  bool VersionsMatch() const;

  const Direction m_Direction;
  bool m_Translate = false;
  bool m_Outgoing = false;
  zul::DetachedCopies* m_DetachedCopies = nullptr;
  CZulStreamInfo m_Local;
  CZulStreamInfo m_Remote;
  /// The class whose token CreateObject has read, until the new object asks for it.
  const CZulClassInfo* m_PendingClass = nullptr;
  int m_Nesting = 0;
};

template <class Base, class Rep>
CZulStreamHandleTemplate<Base, Rep>::CZulStreamHandleTemplate(Rep* rep) : Base(rep) {}

template <class Base, class Rep>
bool CZulStreamHandleTemplate<Base, Rep>::CanHold(const CZulRep& /*rep*/) const {
  return false;
}

template <class Base, class Rep>
CZulStreamRep& CZulStreamHandleTemplate<Base, Rep>::StreamRep() const {
  return *this->template RepAs<Rep>();
}
