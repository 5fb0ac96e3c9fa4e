#pragma once

#include <zul/foundation/CZulClassInfo.h>
#include <zul/foundation/CZulStreamable.h>

/// A marker that travels as its class token alone.
class CZulEndOfStream : public CZulStreamable {
 public:
  static const CZulClassInfo classCZulEndOfStream;

  const CZulClassInfo* GetClassInfo() const override;
};
