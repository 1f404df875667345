// The sword fighter: body sheet, sword swings, trail, dust puff and bullet.
#include <algorithm>
#include <cmath>

#include "textures.h"

namespace art {

namespace {

const Col kSkin = Rgb(0xF4C9A2);
const Col kHair = Rgb(0x3B2F63);
const Col kTunic = Rgb(0x2F73C0);
const Col kTunicDark = Rgb(0x24528C);
const Col kPants = Rgb(0x2B3049);
const Col kBoot = Rgb(0x7A4A2A);
const Col kBelt = Rgb(0x5B3A22);
const Col kScarf = Rgb(0xE0392E);
const Col kGold = Rgb(0xE8B84A);
const Col kSteel = Rgb(0xDCE6F2);
const Col kEye = Rgb(0x1C1A2C);
constexpr float kOut = 2.2f;  // outline width in units

struct Pose {
  float lean = 0, bob = 0;
  float hipF = 0, kneeF = 0, hipB = 0, kneeB = 0;  // legs: forward swing, knee bend
  float shF = 0, elF = 0, shB = 0, elB = 0;        // arms: forward raise, elbow bend
  float scarf = 0;                                 // 0 hanging .. 1 flying straight back
  // False in the cell the game also shows during a strike: the sword sprite then holds the
  // blade, so the scabbard on his back is empty.
  bool sheathed = true;
};

V2 Dir(float a) { return {std::sin(a), std::cos(a)}; }  // 0 points down, positive forward

struct Leg {
  V2 hip, knee, ankle;
};

Leg MakeLeg(V2 hip, float swing, float bend) {
  Leg l;
  l.hip = hip;
  l.knee = hip + Dir(swing) * 22;
  l.ankle = l.knee + Dir(swing - bend) * 21;
  return l;
}

void DrawLeg(Canvas& c, const Leg& l, float dark) {
  Col pants = Shade(kPants, dark), boot = Shade(kBoot, dark);
  auto thigh = [&](V2 p) { return SdSegment(p, l.hip, l.knee, 7.5f, 6.5f); };
  auto shin = [&](V2 p) { return SdSegment(p, l.knee, l.ankle, 6.5f, 6.0f); };
  auto foot = [&](V2 p) { return SdBox(p, l.ankle + V2{5, 2.5f}, 10, 5.5f, 4.5f); };
  auto leg = [&](V2 p) { return std::min({thigh(p), shin(p), foot(p)}); };
  c.FillOutlined(-100, -100, 100, 100, leg, Lit(pants, l.knee, 25), kInk, kOut);
  // Boot over the lower shin.
  V2 cuff = l.knee + (l.ankle - l.knee) * 0.45f;
  auto bootSd = [&](V2 p) {
    return std::min(SdSegment(p, cuff, l.ankle, 7.2f, 6.5f), foot(p));
  };
  c.Fill(-100, -100, 100, 100, bootSd, Lit(boot, l.ankle, 14));
  // Turned-down top of the boot.
  V2 sd = l.ankle - l.knee;
  V2 n = V2{-sd.y, sd.x} * (1.0f / std::max(1.0f, std::sqrt(sd.x * sd.x + sd.y * sd.y)));
  c.FillOutlined(-100, -100, 100, 100,
                 [&](V2 p) { return SdSegment(p, cuff + n * 7.5f, cuff - n * 7.5f, 2.6f, 2.6f); },
                 Solid(Shade(boot, 1.15f)), kInk, 1.2f);
}

void DrawArm(Canvas& c, V2 sh, float raise, float bend, float dark) {
  V2 el = sh + Dir(raise) * 17;
  V2 hand = el + Dir(raise + bend) * 16;
  Col sleeve = Shade(kTunic, dark), skin = Shade(kSkin, dark);
  auto upper = [&](V2 p) { return SdSegment(p, sh, el, 6.5f, 5.5f); };
  auto fore = [&](V2 p) { return SdSegment(p, el, hand, 5.0f, 4.5f); };
  auto handSd = [&](V2 p) { return SdCircle(p, hand, 6.2f); };
  c.FillOutlined(-100, -100, 100, 100,
                 [&](V2 p) { return std::min({upper(p), fore(p), handSd(p)}); },
                 Lit(sleeve, el, 20), kInk, kOut);
  c.Fill(-100, -100, 100, 100, [&](V2 p) { return std::min(fore(p), handSd(p)); },
         Lit(skin, hand, 12));
  // Glove cuff.
  V2 cuff = el + (hand - el) * 0.55f;
  c.Fill(-100, -100, 100, 100, [&](V2 p) { return SdSegment(p, cuff, hand, 5.4f, 5.2f); },
         Lit(Shade(kBoot, dark), hand, 10));
}

// Draws the fighter facing right, feet on y = 50 of a cell whose centre is (0, 0).
void DrawFighter(Canvas& c, const Pose& ps) {
  V2 hip{0, 6 + ps.bob};
  Leg front = MakeLeg(hip + V2{3, 0}, ps.hipF, ps.kneeF);
  Leg back = MakeLeg(hip + V2{-3, 0}, ps.hipB, ps.kneeB);
  // Stand on the lower foot.
  float low = std::max(front.ankle.y, back.ankle.y) + 8;
  V2 shift{0, 50 - low};
  for (Leg* l : {&front, &back}) {
    l->hip = l->hip + shift;
    l->knee = l->knee + shift;
    l->ankle = l->ankle + shift;
  }
  hip = hip + shift;
  V2 up{std::sin(ps.lean), -std::cos(ps.lean)};
  V2 neck = hip + up * 31;
  V2 shoulder = hip + up * 25;
  V2 head = neck + up * 19 + V2{3, 0};

  // The sword sheathed across the back, the blade he swings: the scabbard runs down behind
  // the torso; its hilt stands out over the near shoulder, behind the head, and is drawn
  // after the head (below). It turns with the body's lean.
  V2 fwd{-up.y, up.x};
  V2 tip = hip + fwd * 8 - up * 16;
  V2 guard = hip - fwd * 31 + up * 41;
  V2 d = guard - tip;
  d = d * (1.0f / std::sqrt(d.x * d.x + d.y * d.y));  // toward the hilt
  V2 n{-d.y, d.x};
  {
    // Dark lacquer with gold fittings at its mouth and chape.
    V2 throat = guard - d * 4;
    c.FillOutlined(-100, -100, 100, 100, [&](V2 p) { return SdSegment(p, tip, throat, 4.0f, 5.2f); },
                   Lit(Rgb(0x4A3A5E), throat, 30), kInk, kOut);
    c.Fill(-100, -100, 100, 100,
           [&](V2 p) { return SdSegment(p, throat - d * 9, throat - d * 3, 5.2f, 5.2f); },
           Lit(kGold, throat, 8));
    c.Fill(-100, -100, 100, 100, [&](V2 p) { return SdSegment(p, tip + d * 6, tip, 4.0f, 3.6f); },
           Lit(kGold, tip, 6));
  }

  // Scarf tails behind the neck, drawn first so the body covers their roots.
  {
    float f = ps.scarf;
    V2 root = neck + V2{-3, 2};
    V2 mid = root + V2{-16 - 8 * f, 6 - 10 * f};
    V2 end = root + V2{-30 - 16 * f, 16 - 18 * f + 4 * std::sin(f * 5)};
    V2 end2 = root + V2{-26 - 12 * f, 22 - 14 * f};
    auto sd = [&](V2 p) {
      return std::min({SdSegment(p, root, mid, 6, 5), SdSegment(p, mid, end, 5, 2.5f),
                       SdSegment(p, mid, end2, 4.5f, 2.0f)});
    };
    c.FillOutlined(-100, -100, 100, 100, sd, Lit(Shade(kScarf, 0.85f), mid, 20), kInk, kOut);
  }
  DrawArm(c, shoulder + V2{-4, 1}, ps.shB, ps.elB, 0.72f);
  DrawLeg(c, back, 0.72f);

  // Torso: tunic, skirt flaps and belt.
  {
    auto torso = [&](V2 p) { return SdSegment(p, hip, neck, 12.5f, 11.0f); };
    V2 skirtC = hip + V2{0, 6};
    auto skirt = [&](V2 p) {
      return SdPolygon(p, {hip + V2{-13, -4}, hip + V2{13, -4}, skirtC + V2{16, 12},
                           skirtC + V2{-15, 12}});
    };
    auto body = [&](V2 p) { return std::min(torso(p), skirt(p) - 1.5f); };
    c.FillOutlined(-100, -100, 100, 100, body, Lit(kTunic, neck, 30), kInk, kOut);
    c.Fill(-100, -100, 100, 100,
           [&](V2 p) { return std::max(skirt(p) - 1.5f, -(p.y - (skirtC.y + 5))); },
           Solid(kTunicDark));
    V2 bl = hip + up * 1;
    c.FillOutlined(-100, -100, 100, 100,
                   [&](V2 p) { return SdBox(p, bl, 13.5f, 3.4f, 1.5f, ps.lean); },
                   Lit(kBelt, bl, 14), kInk, 1.4f);
    c.Fill(-100, -100, 100, 100, [&](V2 p) { return SdBox(p, bl + V2{4, 0}, 3.5f, 3.6f, 1, ps.lean); },
           Solid(kGold));
    // Collar of the scarf.
    c.FillOutlined(-100, -100, 100, 100,
                   [&](V2 p) { return SdEllipse(p, neck + V2{1, 1}, 11, 5.5f); },
                   Lit(kScarf, neck, 12), kInk, kOut);
  }
  DrawLeg(c, front, 1.0f);

  // Head: face, eye, hair, headband.
  {
    auto face = [&](V2 p) { return SdCircle(p, head, 20); };
    auto hairMass = [&](V2 p) {
      float cap = SdCircle(p, head + V2{-3, -4}, 21.5f);
      // The fringe line leaves the face open below and in front.
      float fringe = (p.y - (head.y - 5)) + (p.x - head.x) * 0.55f;
      float m = std::max(cap, fringe);
      m = std::min(m, SdCircle(p, head + V2{-11, 2}, 14));
      const V2 tips[] = {{-34, -14}, {-30, -28}, {-14, -33}, {4, -31}, {-36, 2}};
      for (V2 t : tips) m = std::min(m, SdSegment(p, head + V2{-6, -10}, head + t, 10, 0.5f));
      return m;
    };
    auto whole = [&](V2 p) { return std::min(face(p), hairMass(p)); };
    c.Fill(-100, -100, 100, 100, [&](V2 p) { return whole(p) - kOut; }, Solid(kInk));
    c.Fill(-100, -100, 100, 100, face, Lit(kSkin, head, 22, 0.18f));
    // Cheek blush and the eye.
    c.Fill(-100, -100, 100, 100, [&](V2 p) { return SdEllipse(p, head + V2{9, 9}, 4, 2.5f); },
           Solid(Rgb(0xF29A8A, 0.7f)));
    V2 eye = head + V2{11, 1};
    c.Fill(-100, -100, 100, 100, [&](V2 p) { return SdEllipse(p, eye, 2.8f, 5.0f); },
           Solid(kEye));
    c.Fill(-100, -100, 100, 100, [&](V2 p) { return SdCircle(p, eye + V2{0.6f, -2}, 1.2f); },
           Solid(Rgb(0xFFFFFF)));
    c.Fill(-100, -100, 100, 100, hairMass, Lit(kHair, head + V2{-4, -8}, 26, 0.35f));
    // Headband across the forehead, knot tails behind.
    V2 k = head + V2{-17, -7};
    auto band = [&](V2 p) {
      return std::max(SdCircle(p, head + V2{-3, -4}, 22.5f),
                      std::fabs((p.y - (head.y - 6)) + (p.x - head.x) * 0.55f) - 3.2f);
    };
    c.FillOutlined(-100, -100, 100, 100, band, Solid(kScarf), kInk, 1.4f);
    float f = ps.scarf;
    auto tails = [&](V2 p) {
      return std::min(SdSegment(p, k, k + V2{-14 - 6 * f, 6 - 8 * f}, 3.2f, 1.4f),
                      SdSegment(p, k, k + V2{-10 - 8 * f, 13 - 8 * f}, 3.0f, 1.2f));
    };
    c.FillOutlined(-100, -100, 100, 100, tails, Solid(kScarf), kInk, 1.4f);
  }
  // The hilt of the sheathed sword: wrapped grip, gold cross guard and pommel.
  if (ps.sheathed) {
    V2 pommel = guard + d * 17;
    c.FillOutlined(-100, -100, 100, 100, [&](V2 p) { return SdSegment(p, guard, pommel, 3.2f, 3.2f); },
                   Solid(Rgb(0x5A3524)), kInk, 1.8f);
    for (int k = 1; k <= 3; ++k) {
      V2 w = guard + d * (k * 4.0f);
      c.Fill(-100, -100, 100, 100, [&](V2 p) { return SdSegment(p, w - n * 3, w + n * 3, 0.7f, 0.7f); },
             Solid(Rgb(0x3A2216)));
    }
    c.FillOutlined(-100, -100, 100, 100,
                   [&](V2 p) { return SdSegment(p, guard + n * 10, guard - n * 10, 3, 3); },
                   Lit(kGold, guard, 10), kInk, 1.8f);
    c.FillOutlined(-100, -100, 100, 100, [&](V2 p) { return SdCircle(p, pommel, 4); },
                   Lit(kGold, pommel, 4), kInk, 1.6f);
  }
  DrawArm(c, shoulder + V2{3, 1}, ps.shF, ps.elF, 1.0f);
}

void Cell(Canvas& c, int col, int row, const Pose& p) {
  c.SetView({col * 256.0f + 128, row * 256.0f + 128, 1.28f, 1.28f});
  c.SetClip(col * 256 + 2, row * 256 + 2, col * 256 + 254, row * 256 + 254);
  DrawFighter(c, p);
  c.ResetClip();
}

}  // namespace

void DrawPlayer(Canvas& c) {
  Pose stand;
  stand.lean = 0.04f;
  stand.hipF = 0.14f, stand.kneeF = 0.06f, stand.hipB = -0.12f, stand.kneeB = 0.04f;
  stand.shF = 0.2f, stand.elF = 0.35f, stand.shB = -0.15f, stand.elB = 0.3f;
  stand.scarf = 0.1f;
  Pose walkA = stand;
  walkA.bob = -2;
  walkA.lean = 0.08f;
  walkA.hipF = 0.48f, walkA.kneeF = 0.12f, walkA.hipB = -0.42f, walkA.kneeB = 0.38f;
  walkA.shF = -0.45f, walkA.elF = 0.4f, walkA.shB = 0.5f, walkA.elB = 0.5f;
  walkA.scarf = 0.35f;
  Pose walkB = walkA;
  walkB.hipF = -0.42f, walkB.kneeF = 0.38f, walkB.hipB = 0.48f, walkB.kneeB = 0.12f;
  walkB.shF = 0.5f, walkB.elF = 0.5f, walkB.shB = -0.45f, walkB.elB = 0.4f;
  walkB.scarf = 0.45f;

  Pose runMid;
  runMid.lean = 0.32f, runMid.bob = -3;
  runMid.hipF = 0.35f, runMid.kneeF = 1.5f, runMid.hipB = -0.15f, runMid.kneeB = 0.5f;
  runMid.shF = 0.3f, runMid.elF = 1.5f, runMid.shB = -0.5f, runMid.elB = 1.3f;
  runMid.scarf = 0.8f;
  Pose runA;
  runA.lean = 0.36f;
  runA.hipF = 1.0f, runA.kneeF = 0.45f, runA.hipB = -0.75f, runA.kneeB = 0.9f;
  runA.shF = 1.35f, runA.elF = 0.25f, runA.shB = -0.9f, runA.elB = 0.6f;
  runA.scarf = 1.0f;
  Pose runB = runA;
  runB.hipF = -0.75f, runB.kneeF = 1.0f, runB.hipB = 0.95f, runB.kneeB = 0.45f;
  runB.shF = -0.8f, runB.elF = 0.9f, runB.shB = 1.0f, runB.elB = 0.8f;
  runB.scarf = 0.9f;
  // The game shows runA's cell while attacking as well, beside the swung sword.
  runA.sheathed = false;

  Cell(c, 0, 0, stand);
  Cell(c, 1, 0, walkA);
  Cell(c, 2, 0, walkB);
  Cell(c, 0, 2, runMid);
  Cell(c, 1, 2, runA);
  Cell(c, 2, 2, runB);
  // Facing left is the same picture mirrored, cell by cell.
  for (int row : {0, 2})
    for (int col = 0; col < 3; ++col) c.CopyMirrored(col * 256, row * 256, 256, 256, col * 256, (row + 1) * 256);
}

// ---- Sword swings ----

namespace {

struct Swing {
  V2 pivot;        // the hand, in sprite units (sprite centre at 0, 0)
  float bladeRx, bladeRy;
  float arcRx, arcRy;
  float angle;     // blade direction in degrees on the ellipse, y down
  float tail, head;  // trail from tail to head angle (degrees); tail == head: none
  float fade;      // 1 fresh .. 0 gone
  float width;     // trail thickness as a part of the radius
};

constexpr float kDeg = 3.14159265f / 180.0f;

void DrawTrail(Canvas& c, const Swing& s) {
  if (s.head - s.tail < 1 || s.fade <= 0) return;
  float a0 = s.tail * kDeg, a1 = s.head * kDeg;
  auto polar = [&](V2 p, float& rho, float& phi) {
    V2 q = p - s.pivot;
    float nx = q.x / s.arcRx, ny = q.y / s.arcRy;
    rho = std::sqrt(nx * nx + ny * ny);
    phi = std::atan2(ny, nx);
    // Unwrap toward the trail's range.
    while (phi < a0 - 3.14159265f) phi += 6.2831853f;
    while (phi > a1 + 3.14159265f) phi -= 6.2831853f;
  };
  float scale = std::min(s.arcRx, s.arcRy);
  auto sd = [&](V2 p) {
    float rho, phi;
    polar(p, rho, phi);
    float t = Clamp01((phi - a0) / (a1 - a0));
    float inner = 1 - s.width * (0.25f + 0.75f * std::pow(t, 0.6f));
    float radial = std::max(rho - 1, inner - rho) * scale;
    float ang = std::max(a0 - phi, phi - a1) * scale;
    return std::max(radial, ang);
  };
  Paint paint = [&](V2 p, float) {
    float rho, phi;
    polar(p, rho, phi);
    float t = Clamp01((phi - a0) / (a1 - a0));
    float inner = 1 - s.width * (0.25f + 0.75f * std::pow(t, 0.6f));
    float across = Clamp01((rho - inner) / std::max(1 - inner, 1e-3f));  // 0 inner, 1 outer
    Col col = Mix(Rgb(0x3FA8FF), Rgb(0xBFF4FF), across);
    col = Mix(col, Rgb(0xFFFFFF), Smooth(0.75f, 0.97f, across) * (0.4f + 0.6f * t));
    col.a = (0.25f + 0.75f * t) * (0.5f + 0.5f * across) * s.fade;
    return col;
  };
  c.Fill(-300, -100, 300, 100, sd, paint);
}

void DrawBlade(Canvas& c, const Swing& s) {
  float a = s.angle * kDeg;
  V2 tip = s.pivot + V2{s.bladeRx * std::cos(a), s.bladeRy * std::sin(a)};
  V2 d = tip - s.pivot;
  float len = std::sqrt(d.x * d.x + d.y * d.y);
  d = d * (1.0f / len);
  V2 n{-d.y, d.x};
  V2 guard = s.pivot + d * 9;
  V2 pommel = s.pivot - d * 9;
  auto blade = [&](V2 p) {
    return SdPolygon(p, {guard + n * 5, tip - d * 12 + n * 4.2f, tip, tip - d * 12 - n * 4.2f,
                         guard - n * 5});
  };
  c.FillOutlined(-300, -100, 300, 100, blade,
                 [&](V2 p, float) {
                   float side = (p - s.pivot).x * n.x + (p - s.pivot).y * n.y;
                   return side > 0 ? Shade(kSteel, 1.25f) : Shade(kSteel, 0.85f);
                 },
                 kInk, 2.0f);
  // Fuller line down the blade.
  c.Fill(-300, -100, 300, 100, [&](V2 p) { return SdSegment(p, guard + d * 4, tip - d * 16, 1.1f, 0.6f); },
         Solid(Rgb(0x9DB3CF)));
  c.FillOutlined(-300, -100, 300, 100,
                 [&](V2 p) { return SdSegment(p, pommel, guard, 3.2f, 3.2f); },
                 Solid(Rgb(0x5A3524)), kInk, 1.8f);
  c.FillOutlined(-300, -100, 300, 100,
                 [&](V2 p) { return SdSegment(p, guard + n * 10, guard - n * 10, 3, 3); },
                 Lit(kGold, guard, 10), kInk, 1.8f);
  c.FillOutlined(-300, -100, 300, 100, [&](V2 p) { return SdCircle(p, pommel, 4); },
                 Lit(kGold, pommel, 4), kInk, 1.6f);
  // The gloved hand on the grip.
  c.FillOutlined(-300, -100, 300, 100, [&](V2 p) { return SdCircle(p, s.pivot, 6.5f); },
                 Lit(kBoot, s.pivot, 6), kInk, 1.8f);
}

void SwordCell(Canvas& c, int col, int row, const Swing& s) {
  c.SetView({col * 512.0f + 256, row * 256.0f + 128, 512.0f / 600, 256.0f / 200});
  c.SetClip(col * 512 + 2, row * 256 + 2, col * 512 + 510, row * 256 + 254);
  DrawTrail(c, s);
  DrawBlade(c, s);
  c.ResetClip();
}

}  // namespace

void DrawSword(Canvas& c) {
  // Column 0: a downward cut from over the shoulder to low in front (shown upside down for
  // the rising first cut). The hand sits at y - 15 of the sprite so both cuts share it.
  const V2 p1{-15, -15};
  const float seq1[6][4] = {
      // angle, tail, head, fade
      {-130, -130, -130, 1}, {-90, -135, -90, 1}, {-45, -135, -45, 1},
      {0, -130, 0, 1},       {35, -125, 35, 1},   {55, -115, 55, 0.85f}};
  for (int k = 0; k < 6; ++k) {
    Swing s{p1, 150, 80, 200, 92, seq1[k][0], seq1[k][1], seq1[k][2], seq1[k][3], 0.55f};
    SwordCell(c, 0, k, s);
  }
  // Column 1: the finishing sweep, a wide horizontal wave that reaches far ahead.
  const V2 p2{-85, -15};
  const float seq2[6][5] = {
      // angle, tail, head, fade, reach
      {160, 160, 160, 1, 1},    {-120, -170, -120, 1, 1}, {-65, -170, -65, 1, 1},
      {-15, -165, -15, 1, 1.1f}, {15, -150, 15, 1, 1.3f}, {25, -120, 25, 0.6f, 1.3f}};
  for (int k = 0; k < 6; ++k) {
    float reach = seq2[k][4];
    Swing s{p2, 160, 78, 210 * reach, 88, seq2[k][0], seq2[k][1], seq2[k][2], seq2[k][3],
            0.5f + 0.1f * reach};
    SwordCell(c, 1, k, s);
  }
}

void DrawSwordTrail(Canvas& c) {
  // A horizontal streak, bright at its head (right) and thinning to nothing at the left.
  c.SetView({0, 64, 1, 1});
  auto sd = [](V2 p) {
    float t = Clamp01(p.x / 512);
    float half = 4 + 52 * std::pow(t, 1.4f) * (1 - std::pow(t, 8.0f) * 0.6f);
    return std::max(std::fabs(p.y) - half, std::max(-p.x + 4, p.x - 508));
  };
  c.Fill(0, -64, 512, 64, sd, [](V2 p, float d) {
    float t = Clamp01(p.x / 512);
    Col col = Mix(Rgb(0x3FA8FF), Rgb(0xE8FCFF), Smooth(-18, -2, -std::fabs(d)) * 0 + Smooth(0, 30, -d));
    col.a = (0.2f + 0.8f * t) * Smooth(0, 10, -d + 3);
    return col;
  });
}

void DrawBullet(Canvas& c) {
  c.SetView({32, 32, 1, 1});
  c.Fill(-32, -32, 32, 32, [](V2 p) { return SdCircle(p, {0, 0}, 29); }, [](V2 p, float) {
    float r = std::sqrt(p.x * p.x + p.y * p.y) / 29;
    Col col = Mix(Rgb(0xFFFFFF), Rgb(0x47B8FF), Smooth(0.1f, 0.7f, r));
    col.a = 1 - Smooth(0.45f, 1.0f, r);
    return col;
  });
  c.FillOutlined(-20, -20, 20, 20, [](V2 p) { return SdCircle(p, {0, 0}, 11); },
                 Lit(Rgb(0xCFF2FF), {0, 0}, 11), Rgb(0x2A6FD6), 2);
}

void DrawSmog(Canvas& c) {
  // A soft dust cloud of overlapping puffs, lighter on top.
  c.SetView({64, 64, 1, 1});
  const float puffs[][3] = {{-22, 10, 26}, {20, 12, 25}, {0, -8, 30}, {-30, -12, 18},
                            {30, -10, 19}, {4, 22, 22},  {-10, -30, 17}, {18, -30, 15}};
  for (auto& pf : puffs) {
    V2 cc{pf[0], pf[1]};
    float r = pf[2];
    c.Fill(-64, -64, 64, 64, [cc, r](V2 p) { return SdCircle(p, cc, r); }, [cc, r](V2 p, float d) {
      float t = Clamp01((p.y - (cc.y - r)) / (2 * r));
      Col col = Mix(Rgb(0xF3EBDD), Rgb(0xB7A78F), t);
      col.a = 0.8f * Smooth(0, r * 0.5f, -d);
      return col;
    });
  }
}

}  // namespace art
