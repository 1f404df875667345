// The rock enemies, their generator hole, the hit-point bar and the combo gauge.
#include <algorithm>
#include <cmath>

#include "textures.h"

namespace art {

namespace {

const Col kRock = Rgb(0x9A8F80);
const Col kRockDark = Rgb(0x5E564C);
const Col kMoss = Rgb(0x6FA04A);
const Col kGlow = Rgb(0xFF9A2E);

// The rock's outline, facing left, in cell units (cell centre 0, 0; feet on y = 50).
std::vector<V2> RockShape() {
  return {{-46, 8},  {-40, -22}, {-24, -40}, {0, -47},  {24, -42}, {42, -26},
          {49, 0},   {46, 26},   {34, 42},   {-30, 42}, {-45, 30}};
}

float RockSd(V2 p) { return SdPolygon(p, RockShape()) - 6; }

struct Piece {
  float a0, a1;  // angular wedge (radians) around the break centre
  V2 move;
  float turn;
};

// Draws the rock creature. hurt: squinting and flashing; broken: pieces spread by `apart`.
void DrawRock(Canvas& c, bool hurt, float apart, float fade, float tilt) {
  const V2 crack{4, -2};
  const Piece pieces[] = {{-3.1416f, -1.7f, {-1.0f, -0.7f}, -0.5f},
                          {-1.7f, -0.2f, {0.3f, -1.0f}, 0.35f},
                          {-0.2f, 1.4f, {1.0f, 0.25f}, 0.6f},
                          {1.4f, 3.1416f, {-0.8f, 0.4f}, -0.4f}};
  // Stubby feet under the whole rock.
  if (apart == 0) {
    for (float fx : {-22.0f, 22.0f}) {
      V2 f = Rot(V2{fx, 45}, tilt);
      c.FillOutlined(-100, -100, 100, 100, [&](V2 p) { return SdEllipse(p, f, 11, 6); },
                     Lit(kRockDark, f, 10), kInk, 2.2f);
    }
  }
  const int count = apart > 0 ? 4 : 1;
  for (int i = 0; i < count; ++i) {
    const Piece& pc = pieces[i];
    V2 off = pc.move * (apart * 30) + V2{0, apart * apart * 6 + apart * 6};
    float turn = pc.turn * apart + tilt;
    // Maps a drawn point back into the whole rock's frame.
    auto local = [&](V2 p) {
      V2 q = p - off - crack;
      q = Rot(q, -turn);
      return q + crack;
    };
    auto inPiece = [&](V2 q) {
      if (count == 1) return -1000.0f;
      V2 r = q - crack;
      float ang = std::atan2(r.y, r.x);
      float mid = (pc.a0 + pc.a1) * 0.5f, half = (pc.a1 - pc.a0) * 0.5f;
      float da = std::fabs(std::remainder(ang - mid, 6.2831853f)) - half;
      float len = std::sqrt(r.x * r.x + r.y * r.y);
      return da * std::max(len, 4.0f) + 1.5f * (apart > 0);
    };
    auto sd = [&](V2 p) {
      V2 q = local(p);
      return std::max(RockSd(q), inPiece(q));
    };
    Col base = hurt ? Mix(kRock, Rgb(0xE0705A), 0.35f) : kRock;
    base.a = fade;
    Col ink = kInk;
    ink.a = fade;
    c.FillOutlined(-100, -100, 100, 100, sd,
                   [&](V2 p, float d) {
                     V2 q = local(p);
                     float t = Clamp01((q.y + 47) / 90);
                     Col col = Mix(Shade(base, 1.2f), Shade(base, 0.72f), t);
                     // Bumpy stone texture from a few soft bands.
                     float n = std::sin(q.x * 0.21f + q.y * 0.13f) * std::sin(q.y * 0.27f - q.x * 0.07f);
                     col = Shade(col, 1 + 0.06f * n);
                     col = Shade(col, 1 - 0.16f * Smooth(-5, 0, d));
                     // Moss on the crown.
                     float moss = Smooth(-30, -38, q.y + 4 * std::sin(q.x * 0.3f));
                     if (!hurt) col = Mix(col, Lit(kMoss, {-10, -45}, 30)(q, d), moss * 0.9f);
                     col.a = fade;
                     return col;
                   },
                   ink, 2.4f);
    // Cracks drawn on the surface.
    auto crackLine = [&](V2 a, V2 b, float w) {
      c.Fill(-100, -100, 100, 100, [&](V2 p) { return std::max(SdSegment(local(p), a, b, w, w * 0.4f), sd(p)); },
             Solid(Col{kRockDark.r * 0.6f, kRockDark.g * 0.6f, kRockDark.b * 0.6f, fade}));
    };
    crackLine({20, -38}, {28, -20}, 1.6f);
    crackLine({28, -20}, {36, -14}, 1.2f);
    crackLine({-34, 20}, {-22, 30}, 1.4f);
    if (hurt || apart > 0) {
      crackLine({4, -2}, {-14, -30}, 2.2f);
      crackLine({4, -2}, {30, 8}, 2.0f);
      crackLine({4, -2}, {-6, 30}, 2.0f);
    }
    // Face on the piece that holds it (the left one when broken).
    if (i == 0 || count == 1) {
      V2 eyeA{-26, -10}, eyeB{-8, -12};
      if (!hurt) {
        for (V2 e : {eyeA, eyeB}) {
          c.Fill(-100, -100, 100, 100, [&](V2 p) { return SdEllipse(local(p), e, 7.5f, 8.5f); },
                 Solid(Col{0.12f, 0.08f, 0.08f, fade}));
          c.Fill(-100, -100, 100, 100, [&](V2 p) { return SdEllipse(local(p), e + V2{-1, 1}, 5.0f, 6.0f); },
                 [&](V2 p, float) {
                   V2 q = local(p);
                   float r = std::sqrt((q.x - e.x) * (q.x - e.x) + (q.y - e.y) * (q.y - e.y)) / 5;
                   Col col = Mix(Rgb(0xFFF3B0), kGlow, Smooth(0.1f, 0.9f, r));
                   col.a = fade;
                   return col;
                 });
        }
        // An angry brow over the eyes.
        c.Fill(-100, -100, 100, 100, [&](V2 p) { return SdSegment(local(p), {-36, -24}, {0, -20}, 3.5f, 2.5f); },
               Solid(Col{kRockDark.r, kRockDark.g, kRockDark.b, fade}));
        c.Fill(-100, -100, 100, 100, [&](V2 p) { return SdBox(local(p), {-18, 10}, 9, 2.2f, 2); },
               Solid(Col{0.12f, 0.08f, 0.08f, fade}));
      } else {
        // Squeezed shut: > < with a gasping mouth.
        for (int s = 0; s < 2; ++s) {
          V2 e = s ? eyeB : eyeA;
          float dir = s ? -1.0f : 1.0f;
          auto chev = [&](V2 p) {
            V2 q = local(p);
            return std::min(SdSegment(q, e + V2{-5 * dir, -5}, e + V2{4 * dir, 0}, 2.2f, 2.2f),
                            SdSegment(q, e + V2{4 * dir, 0}, e + V2{-5 * dir, 5}, 2.2f, 2.2f));
          };
          c.Fill(-100, -100, 100, 100, chev, Solid(Col{0.12f, 0.08f, 0.08f, fade}));
        }
        c.Fill(-100, -100, 100, 100, [&](V2 p) { return SdEllipse(local(p), {-17, 11}, 6, 5); },
               Solid(Col{0.25f, 0.08f, 0.08f, fade}));
      }
    }
  }
}

void ImpactMarks(Canvas& c) {
  // Star burst and flying chips on the side the blow came from (the rock faces left).
  const float rays[][4] = {{-62, -30, -84, -44}, {-64, -8, -90, -8}, {-60, 12, -82, 24},
                           {-50, -44, -60, -66}};
  for (auto& r : rays)
    c.FillOutlined(-100, -100, 100, 100,
                   [&](V2 p) { return SdSegment(p, {r[0], r[1]}, {r[2], r[3]}, 3.2f, 1.0f); },
                   Solid(Rgb(0xFFF1A8)), Rgb(0xE07A20), 1.2f);
  const float chips[][3] = {{58, -40, 6}, {70, -18, 4.5f}, {52, -62, 4}};
  for (auto& ch : chips)
    c.FillOutlined(-100, -100, 100, 100,
                   [&](V2 p) { return SdBox(p, {ch[0], ch[1]}, ch[2], ch[2] * 0.8f, 1, 0.6f); },
                   Lit(kRock, {ch[0], ch[1]}, ch[2]), kInk, 1.5f);
}

void DustCloud(Canvas& c, float spread, float alpha) {
  const float puffs[][3] = {{-40, 36, 16}, {-12, 40, 20}, {20, 38, 18}, {44, 34, 14}, {0, 22, 16}};
  for (auto& pf : puffs) {
    V2 cc{pf[0] * spread, pf[1]};
    float r = pf[2] * (0.8f + 0.3f * spread);
    c.Fill(-100, -100, 100, 100, [&](V2 p) { return SdCircle(p, cc, r); }, [&](V2 p, float d) {
      Col col = Mix(Rgb(0xEDE4D3), Rgb(0xB0A18A), Clamp01((p.y - cc.y + r) / (2 * r)));
      col.a = alpha * Smooth(0, r * 0.7f, -d);
      return col;
    });
  }
}

void RockCell(Canvas& c, int col, int row) {
  // Every cell keeps 12 texels free at top and bottom: the walk bob samples 10 texels above.
  c.SetView({col * 256.0f + 128, row * 256.0f + 128, 1.28f, 1.28f});
  c.SetClip(col * 256 + 2, row * 256 + 14, col * 256 + 254, row * 256 + 242);
}

}  // namespace

void DrawRockEnemy(Canvas& c) {
  // Row 0: hurt, then breaking apart in three steps. Row 1: standing.
  RockCell(c, 0, 0);
  DrawRock(c, true, 0, 1, 0.18f);
  ImpactMarks(c);
  RockCell(c, 1, 0);
  DrawRock(c, true, 0.25f, 1, 0.1f);
  DustCloud(c, 0.8f, 0.5f);
  RockCell(c, 2, 0);
  DustCloud(c, 1.1f, 0.7f);
  DrawRock(c, true, 0.8f, 0.85f, 0.2f);
  RockCell(c, 3, 0);
  DustCloud(c, 1.4f, 0.45f);
  DrawRock(c, true, 1.5f, 0.45f, 0.5f);
  RockCell(c, 0, 1);
  DrawRock(c, false, 0, 1, 0);
  c.ResetClip();
}

void DrawHole(Canvas& c) {
  // A mound of boulders around a dark, swirling portal. The sprite is 600 x 400 units
  // over the top 512 x 368 texels.
  c.SetView({256, 184, 512.0f / 600, 368.0f / 400});
  c.SetClip(2, 2, 510, 366);
  Rng rng(7);
  // Mound.
  auto mound = [](V2 p) {
    return std::max(SdEllipse(p, {0, 150}, 250, 210), p.y - 165);
  };
  c.FillOutlined(-300, -200, 300, 200, mound, [](V2 p, float d) {
    float t = Clamp01((p.y + 60) / 220);
    Col col = Mix(Rgb(0xA39482), Rgb(0x6A5E52), t);
    col = Shade(col, 1 - 0.15f * Smooth(-6, 0, d));
    return col;
  }, kInk, 2.5f);
  // Boulders over the mound.
  const float stones[][4] = {{-190, 120, 48, 38}, {-120, 40, 44, 34},  {-40, -10, 40, 30},
                             {60, -12, 42, 32},   {140, 40, 46, 36},   {200, 120, 50, 40},
                             {-230, 150, 34, 24}, {240, 152, 34, 24},  {-80, 140, 30, 20},
                             {90, 145, 32, 20}};
  for (auto& s : stones) {
    V2 cc{s[0], s[1]};
    float rx = s[2], ry = s[3];
    float rot = rng.Uni(-0.3f, 0.3f);
    auto sd = [=](V2 p) { return SdBox(p, cc, rx, ry, ry * 0.6f, rot); };
    c.FillOutlined(-300, -200, 300, 200, sd, [=](V2 p, float d) {
      Col col = Lit(kRock, cc, std::max(rx, ry), 0.35f)(p, d);
      float moss = Smooth(-ry * 0.5f, -ry, p.y - cc.y);
      return Mix(col, Shade(kMoss, 1.0f), moss * 0.7f);
    }, kInk, 2.5f);
  }
  // The portal.
  const V2 pc{0, 80};
  c.FillOutlined(-300, -200, 300, 200, [&](V2 p) { return SdEllipse(p, pc, 150, 95); },
                 [&](V2 p, float) {
                   V2 q = p - pc;
                   float r = std::sqrt((q.x / 150) * (q.x / 150) + (q.y / 95) * (q.y / 95));
                   float a = std::atan2(q.y / 95, q.x / 150);
                   float swirl = 0.5f + 0.5f * std::sin(a * 3 + r * 9);
                   Col col = Mix(Rgb(0x120822), Rgb(0x6A2FB0), Smooth(0.2f, 1.0f, r) * (0.5f + 0.5f * swirl));
                   col = Mix(col, Rgb(0xD08CFF), Smooth(0.82f, 1.0f, r) * 0.8f);
                   return col;
                 },
                 Rgb(0x2A1240), 3);
  // Sparks floating out of the portal.
  for (int i = 0; i < 14; ++i) {
    V2 sp{rng.Uni(-130, 130), rng.Uni(-40, 110)};
    float r = rng.Uni(2.5f, 5);
    c.Fill(-300, -200, 300, 200, [=](V2 p) { return SdCircle(p, sp, r); }, [=](V2 p, float) {
      float t = std::sqrt((p.x - sp.x) * (p.x - sp.x) + (p.y - sp.y) * (p.y - sp.y)) / r;
      Col col = Mix(Rgb(0xFFFFFF), Rgb(0xC77DFF), t);
      col.a = 1 - t * 0.7f;
      return col;
    });
  }
  c.ResetClip();
}

// The bar fills are stretched to any width: colour varies only from top to bottom.
static void BarFill(Canvas& c, Col top, Col mid, Col bottom) {
  for (int y = 0; y < c.H(); ++y) {
    float t = (y + 0.5f) / c.H();
    Col col = t < 0.5f ? Mix(top, mid, t * 2) : Mix(mid, bottom, (t - 0.5f) * 2);
    if (t < 0.3f) col = Mix(col, Rgb(0xFFFFFF), 0.35f * (1 - t / 0.3f));
    for (int x = 0; x < c.W(); ++x) c.At(x, y) = col;
  }
}

void DrawLifeFill(Canvas& c) { BarFill(c, Rgb(0xFF8A7A), Rgb(0xE5352B), Rgb(0x8E1A1A)); }

// The gauge frame's clear window, in texels of its 256 x 32 image about its centre, and the
// dark rim just inside it.
constexpr float kWindowHalfW = 120, kWindowHalfH = 8.5f, kWindowRim = 1.5f;

void DrawComboFill(Canvas& c) {
  BarFill(c, Rgb(0xFFF08A), Rgb(0xFFB52E), Rgb(0xD0601A));
  // The gauge stretches the fill to its frame's height and, when full, to its width, with
  // the frame drawn over it: clear outside the window (reaching under the rim, so no gap
  // shows), the fill never sticks out of the rounded frame, however wide it is drawn.
  const float halfW = kWindowHalfW * c.W() / 256, halfH = (kWindowHalfH + kWindowRim) * c.H() / 32;
  for (int y = 0; y < c.H(); ++y) {
    for (int x = 0; x < c.W(); ++x) {
      float across = Clamp01(halfW + 0.5f - std::fabs(x + 0.5f - c.W() * 0.5f));
      float down = Clamp01(halfH + 0.5f - std::fabs(y + 0.5f - c.H() * 0.5f));
      c.At(x, y).a *= across * down;
    }
  }
}

void DrawGaugeFrame(Canvas& c) {
  // A rounded frame with a clear window; the fill under it shows through.
  c.SetView({128, 16, 1, 1});
  auto outer = [](V2 p) { return SdBox(p, {0, 0}, 126, 14, 10); };
  auto inner = [](V2 p) { return SdBox(p, {0, 0}, kWindowHalfW, kWindowHalfH, 6); };
  c.Fill(-128, -16, 128, 16, [&](V2 p) { return std::max(outer(p), -inner(p)); },
         [](V2 p, float d) {
           Col col = Mix(Rgb(0xFFF4D0), Rgb(0xB98A36), Clamp01((p.y + 14) / 28));
           return Shade(col, 1 - 0.35f * Smooth(-1.5f, 0, d));
         });
  // Dark rim just inside the window, and a faint glass tint.
  c.Fill(-128, -16, 128, 16, [&](V2 p) { return std::max(inner(p), -(inner(p) + kWindowRim)); },
         Solid(Rgb(0x3A2A14, 0.9f)));
  c.Fill(-128, -16, 128, 16, [&](V2 p) { return std::max(inner(p) + kWindowRim, p.y + 3); },
         Solid(Rgb(0xFFFFFF, 0.18f)));
}

}  // namespace art
