// Date, time and timestamp escapes, as they stand in query texts and in the fields of requests.

#include <zul/foundation/CZulString.h>
#include <zul/values/CZulDateTime.h>

#include "Harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = zul::fuzz::Text(data, size);
  zul::fuzz::Examine([&] {
    const CZulDateTime time{CZulString(text)};
    static_cast<void>(time.GetDateTimeSortString());
    static_cast<void>(time.GetDateString());
    static_cast<void>(time.GetTimeString());
  });
  return 0;
}
