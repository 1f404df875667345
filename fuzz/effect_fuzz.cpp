// Effect containers as the device builds them.
#include "draw/device.h"
#include "fuzz_support.h"
#include "platform/gpu.h"

using namespace quarlo;
using namespace quarlo::fuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartRuntime(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Try([&] {
    platform::gpu::Effect* effect = Gfx().device->CreateEffect(data, size);
    if (effect) effect->Release();
  });
  return 0;
}
