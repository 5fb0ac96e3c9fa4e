// Access lists as the database stores them and as requests carry them.

#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulUser.h>

#include "Harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = zul::fuzz::Text(data, size);
  zul::fuzz::Examine([&] {
    const CZulACL acl = CZulACL::MakeACL(CZulUser::Nobody, text, /*intern=*/false);
    // What was accepted encodes to a text that gives the same list.
    const std::string encoded = acl.Encode();
    if (CZulACL::MakeACL(CZulUser::Nobody, encoded, /*intern=*/false).Encode() != encoded) std::abort();
  });
  return 0;
}
