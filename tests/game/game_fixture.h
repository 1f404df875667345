// What the game's tests share: the stand-in runtime, the texts that a frame drew with the
// bitmap fonts, and a pad whose buttons a test holds and lets go frame by frame.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/fake_engine.h"
#include "support/fight_pilot.h"

namespace varno::test {

// A text drawn with a glyph sheet: its characters side by side from (x, y), each w by h.
struct DrawnText {
  std::u16string text;
  double x = 0, y = 0, w = 0, h = 0;
};

// The texts in fake.draws drawn from "font_128_64.lmtex", joined character by character.
std::vector<DrawnText> DrawnTexts();
// Whether a text was drawn, anywhere.
bool Drawn(const std::u16string& text);

// The hold counts the runtime would report: a held button counts up once a frame.
class PadScript {
 public:
  void Hold(int64_t button) { held_[button] = true; }
  void Let(int64_t button) { held_[button] = false; }
  void LetAll() {
    for (auto& [b, h] : held_) h = false;
  }
  bool Held(int64_t button) const {
    auto it = held_.find(button);
    return it != held_.end() && it->second;
  }
  // The counts of the next frame, written into the stand-in.
  void Advance();

 private:
  std::map<int64_t, bool> held_;
};

class GameTest : public ToolkitTest {};

}  // namespace varno::test
