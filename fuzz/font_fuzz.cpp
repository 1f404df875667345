// Fonts: LoadFont over any file, then a strip of glyphs from it.
#include "fuzz_support.h"

QUARLO_FUZZ_RUNTIME(false)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quarlo::fuzz;
  Text text(u"Ag漢\U0001F600 ");
  WithResource("in.ttf", data, size, [&](quarlo::Str* name) {
    Held font(LoadFont(nullptr, name));
    if (font) Drop(MakeFontTex(font.get(), nullptr, 24, text, 1));
  });
  return 0;
}
