// Byte and text streams over a resource file: the text readers take whatever lies there.
#include "file/stream.h"
#include "fuzz_support.h"

QUARLO_FUZZ_RUNTIME(false)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quarlo;
  using namespace quarlo::fuzz;
  if (size < 1) return 0;
  // The first byte picks the split characters and how the stream is read.
  const uint8_t how = data[0];
  Input([&] {
    Text split(how & 1 ? u", \t" : u";");
    WithResource("in.txt", data + 1, size - 1, [&](Str* name) {
      Held stream(LoadPackStream(nullptr, name));
      Stream* s = stream.get();
      if (!s) return;
      if (how & 2) SetSplitChars(s, split);
      for (int i = 0; i < 64 && !ChkEndStream(s); ++i) {
        switch (((how >> 2) + i) & 3) {
          case 0: DropBlock(ReadStreamStr(s)); break;
          case 1: ReadStreamInt(s); break;
          case 2: ReadStreamFloat(s); break;
          default: ReadStreamChar(s); break;
        }
      }
      SeekStream(s, 0, SeekOrigin::Begin);
      DropBlock(ReadStream(s, how));
    });
  });
  return 0;
}
