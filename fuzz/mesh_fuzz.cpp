// Mesh files as LoadObj reads them from a resource.
#include "fuzz_support.h"

QUARLO_FUZZ_RUNTIME(false)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quarlo::fuzz;
  WithResource("in.lmobj", data, size, [](quarlo::Str* name) { Drop(LoadObj(nullptr, name)); });
  return 0;
}
