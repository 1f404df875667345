// The resource pack: its index at start-up, then whole entries and streams over them.
#include "file/pack.h"
#include "file/stream.h"
#include "fuzz_support.h"

using namespace quarlo;
using namespace quarlo::fuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartRuntime(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FreePack();
  PutFile("Data/Res.lmd", data, size);
  bool open = false;
  Try([&] {
    InitPack();
    open = true;
  });
  if (!open) return 0;
  // The seeds' entries are named a, b and c.
  for (const char16_t* name : {u"a", u"b", u"c"}) {
    Text n(name);
    Try([&] { DropBlock(ReadPackAll(n)); });
    Try([&] {
      Stream* s = LoadPackStream(nullptr, n);
      if (!s) return;
      try {
        DropBlock(ReadStream(s, 3));
        SeekStream(s, -1, 2);
        DropBlock(ReadStream(s, 1));
        ChkEndStream(s);
        ReadStreamStr(s);
      } catch (...) {
        Drop(s);
        throw;
      }
      Drop(s);
    });
  }
  return 0;
}
