// Query texts, parsed and made into SQL as the server does before it runs them.

#include <zul/foundation/CZulIString.h>
#include <zul/servers/CZulAPI.h>
#include <zul/servers/CZulServer.h>

#include "Harness.h"
#include "query/CZulQueryParseTree.h"

/// Names in a query are types of the local server, which its tables know.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  CZulAPI::EnsureLocalServerStarted();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = zul::fuzz::Text(data, size);
  zul::fuzz::Examine([&] {
    CZulQueryParseTree tree(CZulServer::LocalServer, CZulIString(CZulString(text)));
    CZulQueryParseError error;
    if (tree.Parse(error)) static_cast<void>(tree.GenerateSQL());
  });
  return 0;
}
