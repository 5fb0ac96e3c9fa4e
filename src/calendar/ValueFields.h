#pragma once

#include <zul/foundation/CZulException.h>
#include <zul/objects/CZulObject.h>
#include <zul/servers/CZulServer.h>
#include <zul/types/Keywords.h>
#include <zul/types/Predefined.h>

namespace zul {

// The single-valued fields of the calendar's objects: each a predefined keyword of the object's own server.

inline CZulServer ServerOf(const CZulObject& object) {
  CZulServer server = object.GetServer();
  if (server.IsNull()) throw CZulException(Error::InvalidServer);
  return server;
}

inline CZulString ReadText(const CZulObject& object, Predefined id) { return object.GetStringKeywordValue(id); }

inline void WriteText(const CZulObject& object, Predefined id, const CZulString& text) {
  object.ReplaceKeyword(CZulStringKeyword(id, text, ServerOf(object)));
}

/// 0 when the object has no value.
inline int ReadInt(const CZulObject& object, Predefined id) {
  const CZulKeyword found = object.GetFirstKeyword(CZulIntKeyword(id, 0, ServerOf(object)));
  return found.IsNull() ? 0 : CZulIntKeyword(found).GetValue();
}

inline void WriteInt(const CZulObject& object, Predefined id, int value) {
  object.ReplaceKeyword(CZulIntKeyword(id, value, ServerOf(object)));
}

}  // namespace zul
