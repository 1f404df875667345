/*
 * Holds the shared outline colour, the lit paint that the drawing functions share, and the list
 * pairing each resource name with its size and drawing function, which the generator walks in
 * order.
 */
#include "textures.h"

#include <algorithm>
#include <cmath>

namespace art {

const Col kInk = Rgb(0x1B1A2E);

Paint Lit(Col base, V2 centre, float radius, float strength) {
  return [=](V2 p, float d) {
    // Light from the upper left, a darker rim just inside the outline.
    float t = (-(p.x - centre.x) * 0.6f - (p.y - centre.y) * 0.8f) / std::max(radius, 1.0f);
    t = std::max(-1.0f, std::min(1.0f, t));
    float k = 1 + strength * t;
    k *= 1 - 0.12f * Smooth(-2.5f, 0, d);
    return Shade(base, k);
  };
}

std::vector<TextureDef> AllTextures() {
  return {
      {"title.lmtex", 1024, 256, DrawTitle},
      {"font_128_64.lmtex", 1024, 1024, DrawFont},
      {"ulmerdas256.lmtex", 1024, 1024, DrawPlayer},
      {"sword.lmtex", 1024, 2048, DrawSword},
      {"sword_512_128.lmtex", 512, 128, DrawSwordTrail},
      {"bullet.lmtex", 64, 64, DrawBullet},
      {"smog.lmtex", 128, 128, DrawSmog},
      {"combo.lmtex", 32, 32, DrawComboFill},
      {"gauge.lmtex", 256, 32, DrawGaugeFrame},
      {"life.lmtex", 32, 32, DrawLifeFill},
      {"generate_hole.lmtex", 512, 512, DrawHole},
      {"rock_enemy.lmtex", 1024, 512, DrawRockEnemy},
      {"ground.lmtex", 512, 256, DrawGround},
      {"distant_view.lmtex", 512, 256, DrawDistantView},
      {"wood.lmtex", 1024, 512, DrawWood},
  };
}

}  // namespace art
