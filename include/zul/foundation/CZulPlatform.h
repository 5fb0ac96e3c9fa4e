#pragma once

#include <cstdint>

/// What the process runs on.
class CZulPlatform {
 public:
  CZulPlatform() = delete;

  enum PlatformType : uint32_t { Windows95, Windows98, WindowsNT, Win32s };

  /// Who besides their owner may use the instance's files and shared memory.
  struct SecurityAttributes {
    bool sharedWithGroup;
  };

  /// Callers choose by this what the system can do, and Linux can do all that the ablest of these can: always
  /// WindowsNT.
  static PlatformType GetPlatform();
  static const char* GetPlatformName();
  /// The kernel's major and minor version, as "6.1".
  static const char* GetVersion();
  static const SecurityAttributes* GetSecurityAttrs();
};
