// Effect containers as the device builds them.
#include "draw/device.h"
#include "fuzz_support.h"
#include "platform/gpu.h"

QUARLO_FUZZ_RUNTIME(false)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quarlo::fuzz::Try([&] {
    quarlo::platform::gpu::Effect* effect = quarlo::Gfx().device->CreateEffect(data, size);
    if (effect) effect->Release();
  });
  return 0;
}
