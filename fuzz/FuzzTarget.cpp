// One libFuzzer entry for every reader; ZUNO_READER names the one a target feeds.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz/Readers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const auto* reader = [] {
    for (const auto& r : zuno::fuzz::kReaders)
      if (std::strcmp(r.name, ZUNO_READER) == 0) return &r;
    std::fprintf(stderr, "no reader named %s\n", ZUNO_READER);
    std::abort();
    return static_cast<const zuno::fuzz::Reader*>(nullptr);
  }();
  reader->read(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
