// The number readers and the formats: text from files and from the program.
#include "fuzz_support.h"

QUARLO_FUZZ_RUNTIME(false)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quarlo::fuzz;
  if (size < 8) return 0;
  // The first eight bytes are the number to format; the rest is text and format.
  int64_t value = 0;
  for (int i = 0; i < 8; ++i) value |= static_cast<int64_t>(data[i]) << (8 * i);
  Input([&] {
    Text text(Units(data + 8, size - 8));
    Try([&] { SToI(text); });
    Try([&] { DropBlock(FToS(SToF(text))); });
    Try([&] { DropBlock(IToSF(value, text)); });
    Try([&] { DropBlock(FToSF(static_cast<double>(value) / 7.0, text)); });
    Try([&] { DropBlock(IToS(value, value & 3)); });
  });
  return 0;
}
