// DDS textures as LoadTex reads them from a resource.
#include "fuzz_support.h"

QUARLO_FUZZ_RUNTIME(false)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quarlo::fuzz;
  Input([&] {
    WithResource("in.dds", data, size, [](quarlo::Str* name) { Drop(LoadTex(nullptr, name)); });
  });
  return 0;
}
