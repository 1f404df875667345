// Mesh files as LoadObj reads them from a resource.
#include "fuzz_support.h"

using namespace quarlo;
using namespace quarlo::fuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartRuntime(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PutFile("Res/in.lmobj", data, size);
  Text name(u"in.lmobj");
  Try([&] { Drop(LoadObj(nullptr, name)); });
  return 0;
}
