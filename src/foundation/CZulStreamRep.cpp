/*
 * Carries out the opening handshake, which compares versions, settles the kind of text and decides
 * whether later numbers are swapped.
 */
#include "foundation/CZulStreamRep.h"

bool CZulStreamRep::Initialize() {
  ExchangeStreamInfo();
  if (m_Remote.m_Tag != CZulStreamInfo::kTag) m_Remote.m_MajorVersion = m_Remote.m_MinorVersion = 0;
  m_Local.m_Unicode = m_Local.m_Unicode && m_Remote.m_Unicode;
  return VersionsMatch();
}

bool CZulStreamRep::InitializeStored() {
  ExchangeStreamInfo();
  m_Local.m_Unicode = m_Remote.m_Unicode;
  return VersionsMatch();
}

void CZulStreamRep::ExchangeStreamInfo() {
  // Sending first keeps two connected peers from each waiting for the other's header.
  if (CanWrite()) m_Local.SendTo(*this);
  if (CanRead()) {
    ReceiveStreamInfo();
  } else {
    // A stream that is only written has no peer's header, so the versions match by definition.
    m_Remote = m_Local;
  }
}

void CZulStreamRep::ReceiveStreamInfo() {
  // The byte order is unknown until the header is in, so it is read raw and swapped afterwards: a
  // 12 of the other order arrives as 0x0C000000.
  m_Translate = false;
  m_Remote.ReceiveFrom(*this);
  m_Translate = m_Remote.m_BigEndian != m_Local.m_BigEndian;
  if (!m_Translate) return;
  m_Remote.m_Tag = SwapBytes(m_Remote.m_Tag);
  m_Remote.m_MajorVersion = SwapBytes(m_Remote.m_MajorVersion);
  m_Remote.m_MinorVersion = SwapBytes(m_Remote.m_MinorVersion);
}

bool CZulStreamRep::VersionsMatch() const {
  return m_Remote.m_MajorVersion == m_Local.m_MajorVersion && m_Remote.m_MinorVersion == m_Local.m_MinorVersion;
}
