#include "game_fixture.h"

namespace varno::test {

std::vector<DrawnText> DrawnTexts() {
  std::vector<DrawnText> out;
  for (const DrawCall& d : fake.draws) {
    if (d.name != "DrawTex" || !d.tex || d.texName != u"font_128_64.lmtex") continue;
    // Cells of 64 by 128 texels, sixteen a row from code 32.
    const auto code =
        static_cast<char16_t>(32 + static_cast<int>(d.args[0] / 64) + 16 * static_cast<int>(d.args[1] / 128));
    const double x = d.args[4], y = d.args[5], w = d.args[6], h = d.args[7];
    if (!out.empty()) {
      DrawnText& last = out.back();
      // A glyph continues the last text only on the same row, at the same size and exactly where
      // the next character falls: text "AB" at x 100 with w 20 takes a glyph at x 140.
      if (last.y == y && last.w == w && last.h == h &&
          last.x + last.w * static_cast<double>(last.text.size()) == x) {
        last.text += code;
        continue;
      }
    }
    out.push_back({std::u16string(1, code), x, y, w, h});
  }
  return out;
}

bool Drawn(const std::u16string& text) {
  for (const DrawnText& t : DrawnTexts()) {
    if (t.text == text) return true;
  }
  return false;
}

void PadScript::Advance() {
  for (const auto& [b, h] : held_) fake.pad[b] = h ? fake.pad[b] + 1 : 0;
}

}  // namespace varno::test
