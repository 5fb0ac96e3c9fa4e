#pragma once

#include <cstdint>

#include <zul/foundation/CZulDiagObject.h>
#include <zul/foundation/CZulStream.h>

/// The 13 bytes with which every stream begins. The defaults are what this library sends.
class CZulStreamInfo final : public CZulDiagObject {
 public:
  static constexpr uint16_t kTag = 0x00D1;
  static constexpr uint32_t kMajorVersion = 12;
  static constexpr uint32_t kMinorVersion = 0;

  void SendTo(CZulStream& stream) const;
  /// Leaves the numbers in the byte order of their sender.
  void ReceiveFrom(CZulStream& stream);
  void Dump(CZulDump& dump) const override;

  uint16_t m_Tag = kTag;
  uint32_t m_MajorVersion = kMajorVersion;
  uint32_t m_MinorVersion = kMinorVersion;
  bool m_BigEndian = false;
  bool m_Unicode = true;
  CZulStream::LineStyle m_LineStyle = CZulStream::CRLF;

 private:
  void Fields(auto& wire) { wire(m_Tag, m_MajorVersion, m_MinorVersion, m_BigEndian, m_Unicode, m_LineStyle); }
};
