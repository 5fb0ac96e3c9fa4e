#pragma once

#include <cstdint>
#include <exception>
#include <variant>

#include <zul/foundation/CZulString.h>
#include <zul/servers/CZulLongOperation.h>
#include <zul/servers/Notification.h>
#include <zul/types/CZulType.h>

namespace zul {

/// One posted notification.
struct Notice {
  struct Thing {
    CZulOID oid;
    CZulType type;
  };
  struct Preference {
    uint32_t id;
    void* data;
  };
  struct Progress {
    CZulString title;
    int32_t percent;
    CZulLongOperation::MODE mode;
  };

  Notification code;
  std::variant<std::monostate, Thing, Preference, Progress> about = {};
};

/// For a destructor that posts: without a heap to queue it in, the notification is lost and nothing is raised.
void PostQuietly(auto post) noexcept try { post(); } catch (const std::exception&) {
  // Nobody is left to be told.
}

}  // namespace zul
