// Byte and text streams over a resource file: the text readers take whatever lies there.
#include "file/stream.h"
#include "fuzz_support.h"

using namespace quarlo;
using namespace quarlo::fuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartRuntime(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte picks the split characters and how the stream is read.
  const uint8_t how = data[0];
  PutFile("Res/in.txt", data + 1, size - 1);
  Text name(u"in.txt");
  Text split(how & 1 ? u", \t" : u";");
  Try([&] {
    Stream* s = LoadPackStream(nullptr, name);
    if (!s) return;
    try {
      if (how & 2) SetSplitChars(s, split);
      for (int i = 0; i < 64 && !ChkEndStream(s); ++i) {
        switch ((how >> 2) + i & 3) {
          case 0: DropBlock(ReadStreamStr(s)); break;
          case 1: ReadStreamInt(s); break;
          case 2: ReadStreamFloat(s); break;
          default: ReadStreamChar(s); break;
        }
      }
      SeekStream(s, 0, 0);
      DropBlock(ReadStream(s, how));
    } catch (...) {
      Drop(s);
      throw;
    }
    Drop(s);
  });
  return 0;
}
