/*
 * Reports fixed platform names, along with a system version and security attributes that are
 * determined on first use and then kept.
 */
#include <zul/foundation/CZulPlatform.h>

#include "platform/Instance.h"
#include "platform/Process.h"

using namespace zul;

CZulPlatform::PlatformType CZulPlatform::GetPlatform() { return WindowsNT; }

const char* CZulPlatform::GetPlatformName() { return "Windows NT"; }

const char* CZulPlatform::GetVersion() {
  // Static because the caller receives a pointer into the string.
  static const std::string version = SystemVersion();
  return version.c_str();
}

const CZulPlatform::SecurityAttributes* CZulPlatform::GetSecurityAttrs() {
  static const SecurityAttributes attributes{.sharedWithGroup = Instance::IsSharedWithGroup()};
  return &attributes;
}
