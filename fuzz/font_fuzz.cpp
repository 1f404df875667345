// Fonts: LoadFont over any file, then a strip of glyphs from it.
#include "fuzz_support.h"

using namespace quarlo;
using namespace quarlo::fuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartRuntime(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PutFile("Res/in.ttf", data, size);
  Text name(u"in.ttf"), text(u"Ag漢\U0001F600 ");
  Try([&] {
    Font* font = LoadFont(nullptr, name);
    if (!font) return;
    try {
      Drop(MakeFontTex(font, nullptr, 24, text, 1));
    } catch (...) {
      Drop(font);
      throw;
    }
    Drop(font);
  });
  return 0;
}
