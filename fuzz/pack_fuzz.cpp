// The resource pack: its index at start-up, then whole entries and streams over them.
#include "file/pack.h"
#include "file/stream.h"
#include "fuzz_support.h"

QUARLO_FUZZ_RUNTIME(true)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quarlo;
  using namespace quarlo::fuzz;
  Input([&] {
    FreePack();
    PutFile("Data/Res.lmd", data, size);
    bool open = false;
    Try([&] {
      InitPack();
      open = true;
    });
    if (!open) return;
    // The seeds' entries are named a, b and c.
    for (const char16_t* entry : {u"a", u"b", u"c"}) {
      Text name(entry);
      Try([&] { DropBlock(ReadPackAll(name)); });
      Try([&] {
        Held stream(LoadPackStream(nullptr, name));
        Stream* s = stream.get();
        if (!s) return;
        DropBlock(ReadStream(s, 3));
        SeekStream(s, -1, SeekOrigin::End);
        DropBlock(ReadStream(s, 1));
        ChkEndStream(s);
        DropBlock(ReadStreamStr(s));
      });
    }
  });
  return 0;
}
