// DDS textures as LoadTex reads them from a resource.
#include "fuzz_support.h"

using namespace quarlo;
using namespace quarlo::fuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartRuntime(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PutFile("Res/in.dds", data, size);
  Text name(u"in.dds");
  Try([&] { Drop(LoadTex(nullptr, name)); });
  return 0;
}
