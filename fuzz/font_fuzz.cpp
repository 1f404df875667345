// Fonts: LoadFont over any file, then a strip of glyphs from it, with the text, pixel size
// and spacing the input gives (see font_input.h).
#include "font_input.h"
#include "fuzz_support.h"

QUARLO_FUZZ_RUNTIME(false)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quarlo::fuzz;
  const std::optional<FontInput> in = ReadFontInput(data, size);
  if (!in) return 0;
  Input([&] {
    Text text(in->text);
    WithResource("in.ttf", in->font, in->fontSize, [&](quarlo::Str* name) {
      Held font(LoadFont(nullptr, name));
      if (font) Drop(MakeFontTex(font.get(), nullptr, in->pixelSize, text, in->spacing));
    });
  });
  return 0;
}
