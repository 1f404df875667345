// The save envelope: any file may lie where a save is read from.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "savedata/envelope.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < quarlo::kEnvelopeExtra) return 0;
  quarlo::fuzz::Input([&] {
    std::vector<uint8_t> buf(data, data + size);
    quarlo::OpenEnvelope(buf.data(), size - quarlo::kEnvelopeExtra, 0x1234);
  });
  return 0;
}
