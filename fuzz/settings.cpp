// The settings file, as a hand may have edited it.

#include "Harness.h"
#include "platform/SettingsStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = zul::fuzz::Text(data, size);
  zul::fuzz::Examine([&] {
    zul::SettingsStore store(text);
    for (const char* name : {"Heap size", "Server Path", "ODBC Data Source", "Admin Password"}) {
      static_cast<void>(store.Get("", name));
      static_cast<void>(store.GetInt("", name));
      static_cast<void>(store.GetBytes("", name));
    }
    // Rewriting keeps what it does not touch, and the result reads the same again.
    store.Set("", "Heap size", "300");
    store.Set("Servers", "Trusted", "10.0.0.0/8");
    store.Remove("", "Server Path");
    const std::string rewritten = store.Text();
    const zul::SettingsStore again(rewritten);
    if (again.Text() != rewritten) std::abort();
  });
  return 0;
}
