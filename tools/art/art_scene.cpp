// The field: ground tile, distant view and the four trees.
#include <algorithm>
#include <cmath>

#include "textures.h"

namespace art {

namespace {

constexpr float kPi = 3.14159265f;
const Col kGrassTop = Rgb(0xA6D862);
const Col kGrassBottom = Rgb(0x5E9E3C);

// Draws a shape at x, x - period and x + period so the tile wraps without a seam.
void Wrapped(Canvas& c, float period, float x0, float y0, float x1, float y1,
             const std::function<float(V2)>& sd, const Paint& paint) {
  for (float k : {-period, 0.0f, period}) {
    c.Fill(x0 + k, y0, x1 + k, y1, [&](V2 p) { return sd(p - V2{k, 0}); },
           [&](V2 p, float d) { return paint(p - V2{k, 0}, d); });
  }
}

}  // namespace

void DrawGround(Canvas& c) {
  // World units: the tile is 2000 x 500 units over 512 x 256 texels.
  const float W = 2000, H = 500;
  c.SetView({0, 0, 512 / W, 256 / H});
  for (int y = 0; y < c.H(); ++y) {
    for (int x = 0; x < c.W(); ++x) {
      float u = (x + 0.5f) / c.W(), v = (y + 0.5f) / c.H();
      // Only whole periods across the tile, so the left and right edges meet.
      float wave = 0.5f * std::sin(2 * kPi * (u * 2 + v * 1.5f)) + 0.3f * std::sin(2 * kPi * (u * 5 - v * 3)) +
                   0.2f * std::sin(2 * kPi * (u * 11 + v * 7));
      Col col = Mix(kGrassTop, kGrassBottom, Smooth(0, 1, v));
      col = Shade(col, 1 + 0.05f * wave);
      c.At(x, y) = col;
    }
  }
  Rng rng(11);
  // Soft mowing stripes of lighter grass.
  for (int i = 0; i < 18; ++i) {
    V2 p{rng.Uni(0, W), rng.Uni(30, H - 20)};
    float len = rng.Uni(120, 300), th = rng.Uni(5, 10);
    Wrapped(c, W, p.x - len, p.y - th, p.x + len, p.y + th,
            [=](V2 q) { return SdEllipse(q, p, len, th); },
            [=](V2, float d) { return Col{0.8f, 0.95f, 0.55f, 0.16f * Smooth(0, th * 0.8f, -d)}; });
  }
  // Grass tufts, pebbles and small flowers; bigger toward the front.
  for (int i = 0; i < 260; ++i) {
    float y = rng.Uni(12, H - 8);
    V2 p{rng.Uni(0, W), y};
    float s = 0.6f + 0.9f * (y / H);
    uint32_t kind = rng.Next() % 10;
    if (kind < 6) {
      Col g = Mix(Rgb(0x4E8A2E), Rgb(0x3B7028), Clamp01(y / H));
      for (int b = -1; b <= 1; ++b) {
        V2 top = p + V2{b * 7 * s + rng.Uni(-2, 2), -rng.Uni(14, 22) * s};
        Wrapped(c, W, p.x - 30, p.y - 30, p.x + 30, p.y + 4,
                [=](V2 q) { return SdSegment(q, p + V2{b * 3 * s, 0}, top, 2.6f * s, 0.3f); },
                Solid(g));
      }
    } else if (kind < 8) {
      Col petal = (rng.Next() % 2) ? Rgb(0xFFFFFF) : Rgb(0xFFE066);
      if (rng.Next() % 3 == 0) petal = Rgb(0xFF9EC4);
      for (int k = 0; k < 5; ++k) {
        float a = k * 2 * kPi / 5;
        V2 pp = p + V2{std::cos(a) * 4.5f * s, std::sin(a) * 4.5f * s};
        Wrapped(c, W, p.x - 20, p.y - 20, p.x + 20, p.y + 20,
                [=](V2 q) { return SdCircle(q, pp, 3.4f * s); }, Solid(petal));
      }
      Wrapped(c, W, p.x - 10, p.y - 10, p.x + 10, p.y + 10,
              [=](V2 q) { return SdCircle(q, p, 2.6f * s); }, Solid(Rgb(0xF0A020)));
    } else {
      float r = rng.Uni(5, 9) * s;
      Wrapped(c, W, p.x - 20, p.y - 15, p.x + 20, p.y + 15,
              [=](V2 q) { return SdEllipse(q, p, r * 1.4f, r * 0.8f); },
              [=](V2 q, float d) {
                Col col = Mix(Rgb(0xD8D2C4), Rgb(0x8F887A), Clamp01((q.y - p.y + r) / (2 * r)));
                return Shade(col, 1 - 0.2f * Smooth(-2, 0, d));
              });
    }
  }
}

void DrawDistantView(Canvas& c) {
  // Screen units: 1600 x 400 over 512 x 256 texels.
  c.SetView({0, 0, 512.0f / 1600, 256.0f / 400});
  for (int y = 0; y < c.H(); ++y) {
    float v = (y + 0.5f) / c.H();
    Col sky = Mix(Rgb(0x5FA8EE), Rgb(0xD4F0FF), Smooth(0, 0.85f, v));
    for (int x = 0; x < c.W(); ++x) c.At(x, y) = sky;
  }
  // Sun glow.
  c.Fill(1000, -100, 1500, 300, [](V2 p) { return SdCircle(p, {1250, 90}, 170); }, [](V2 p, float) {
    float r = std::sqrt((p.x - 1250) * (p.x - 1250) + (p.y - 90) * (p.y - 90)) / 170;
    return Col{1, 0.98f, 0.85f, 0.55f * (1 - Smooth(0, 1, r))};
  });
  c.Fill(1200, 40, 1300, 140, [](V2 p) { return SdCircle(p, {1250, 90}, 34); },
         Solid(Rgb(0xFFFBE6)));
  // Clouds: rows of puffs with a flat base.
  Rng rng(5);
  const float clouds[][3] = {{230, 80, 1.0f}, {700, 50, 0.8f}, {1480, 150, 0.9f}, {980, 170, 0.6f}};
  for (auto& cl : clouds) {
    V2 cc{cl[0], cl[1]};
    float s = cl[2];
    std::vector<std::pair<V2, float>> puffs;
    for (int i = 0; i < 6; ++i)
      puffs.push_back({cc + V2{(i - 2.5f) * 42 * s, -rng.Uni(0, 30) * s}, rng.Uni(34, 52) * s});
    auto sd = [=](V2 p) {
      float m = 1e9f;
      for (auto& pf : puffs) m = std::min(m, SdCircle(p, pf.first, pf.second));
      return std::max(m, p.y - cc.y - 18 * s);
    };
    c.Fill(cc.x - 200 * s, cc.y - 100 * s, cc.x + 200 * s, cc.y + 30 * s, sd, [=](V2 p, float) {
      float t = Clamp01((p.y - (cc.y - 60 * s)) / (80 * s));
      return Mix(Rgb(0xFFFFFF), Rgb(0xDCE4F4), t);
    });
  }
  // Far mountains with snow, then two rows of hills.
  std::vector<V2> mount = {{-50, 400}, {-50, 250}, {120, 170}, {260, 240}, {420, 140},
                           {560, 230}, {700, 190}, {860, 260}, {1040, 150}, {1200, 240},
                           {1340, 180}, {1500, 250}, {1650, 200}, {1650, 400}};
  c.Fill(-60, 100, 1660, 400, [&](V2 p) { return SdPolygon(p, mount); }, [](V2 p, float) {
    Col col = Mix(Rgb(0x8AA6D6), Rgb(0xB7CBEA), Clamp01((p.y - 150) / 200));
    return col;
  });
  c.Fill(-60, 100, 1660, 400,
         [&](V2 p) { return std::max(SdPolygon(p, mount), p.y - 190 - 10 * std::sin(p.x * 0.05f)); },
         Solid(Rgb(0xF4F8FF)));
  auto hills = [](float base, float amp, float f, float ph) {
    return [=](V2 p) {
      return (base - amp * (0.6f * std::sin(p.x * f + ph) + 0.4f * std::sin(p.x * f * 2.3f + ph * 2))) - p.y;
    };
  };
  c.Fill(-10, 200, 1610, 400, hills(320, 35, 0.006f, 1.0f), [](V2 p, float) {
    return Mix(Rgb(0x7FB6A0), Rgb(0x8FC39A), Clamp01((p.y - 280) / 100));
  });
  // Distant tree line on the near hills.
  for (int i = 0; i < 60; ++i) {
    float x = rng.Uni(0, 1600);
    float base = 350 - 22 * (0.6f * std::sin(x * 0.004f + 2.5f) + 0.4f * std::sin(x * 0.0092f + 5.0f));
    float r = rng.Uni(14, 24);
    c.Fill(x - r, base - 3 * r, x + r, base + r,
           [=](V2 p) { return SdEllipse(p, {x, base - r}, r * 0.7f, r * 1.2f); },
           Solid(Mix(Rgb(0x5E9A6A), Rgb(0x4F8A5C), rng.Uni(0, 1))));
  }
  c.Fill(-10, 280, 1610, 400, hills(350, 22, 0.004f, 2.5f), [](V2 p, float) {
    return Mix(Rgb(0x8CC65E), kGrassTop, Clamp01((p.y - 330) / 70));
  });
}

namespace {

// Where the trees meet the meadow: a few texels above the cell's bottom edge, so that the
// base, its roots and its tuft end inside the cell instead of being cut by it.
constexpr float kTreeFoot = 494;

// A soft shadow on the grass where the tree stands, drawn first so that everything covers it.
void ContactShadow(Canvas& c, float x, float rx) {
  const float ry = 10, cy = kTreeFoot + 1;
  c.Fill(x - rx, cy - ry, x + rx, cy + ry, [=](V2 p) { return SdEllipse(p, {x, cy}, rx, ry); },
         [=](V2 p, float) {
           float nx = (p.x - x) / rx, ny = (p.y - cy) / ry;
           float r = std::sqrt(nx * nx + ny * ny);
           return Rgb(0x24461A, 0.6f * (1 - Smooth(0.25f, 1.0f, r)));
         });
}

// The trunk from its foot up to `top`, flaring into roots that reach into the grass.
void Trunk(Canvas& c, float x, float top, float w0, float w1, Col bark) {
  const float foot = kTreeFoot;
  ContactShadow(c, x, w0 * 2.2f + 34);
  auto sd = [=](V2 p) {
    float m = SdSegment(p, {x, foot - w0}, {x, top}, w0, w1);
    // Two roots to the sides and a short one to the front, widening the foot.
    m = std::min(m, SdSegment(p, {x - w0 * 0.4f, foot - w0 * 1.6f}, {x - w0 - 15, foot + 3}, w0 * 0.55f, 2.2f));
    m = std::min(m, SdSegment(p, {x + w0 * 0.4f, foot - w0 * 1.6f}, {x + w0 + 17, foot + 4}, w0 * 0.55f, 2.2f));
    m = std::min(m, SdSegment(p, {x + 2, foot - w0}, {x + w0 * 0.5f, foot + 6}, w0 * 0.5f, 3));
    return m;
  };
  c.FillOutlined(x - w0 - 40, top - 10, x + w0 + 40, foot + 12, sd, [=](V2 p, float d) {
    Col col = Lit(bark, {x, p.y}, w0, 0.5f)(p, d);
    float grain = 0.5f + 0.5f * std::sin(p.x * 0.9f + std::sin(p.y * 0.05f) * 3);
    // The foot darkens toward the soil.
    return Shade(col, (0.92f + 0.1f * grain) * (1 - 0.22f * Smooth(foot - 28, foot + 4, p.y)));
  }, kInk, 2.5f);
}

// Blades of meadow grass in front of the foot, the same greens as the ground's tufts, so the
// trunk grows out of the grass rather than standing on it.
void GrassTuft(Canvas& c, float x, float halfW, uint64_t seed) {
  Rng rng(seed);
  const int blades = 15;
  for (int i = 0; i < blades; ++i) {
    float u = rng.Uni(-1, 1);  // across the tuft
    V2 root{x + u * halfW, kTreeFoot + 8 - 3 * (1 - u * u)};
    float h = (8 + 14 * (1 - u * u)) * rng.Uni(0.7f, 1.2f);
    V2 tip = root + V2{u * 10 + rng.Uni(-5, 5), -h};
    Col g = Mix(Rgb(0x6AAE42), Rgb(0x3B7028), rng.Uni(0, 1));
    c.FillOutlined(root.x - 24, tip.y - 4, root.x + 24, root.y + 4,
                   [=](V2 p) { return SdSegment(p, root, tip, 2.8f, 0.3f); },
                   [=](V2 p, float) { return Shade(g, 1 + 0.25f * Clamp01((root.y - p.y) / h)); },
                   Rgb(0x2C5A1E), 0.8f);
  }
}

void Branch(Canvas& c, V2 a, V2 b, float w, Col bark) {
  c.FillOutlined(std::min(a.x, b.x) - w, std::min(a.y, b.y) - w, std::max(a.x, b.x) + w,
                 std::max(a.y, b.y) + w, [=](V2 p) { return SdSegment(p, a, b, w, w * 0.5f); },
                 Lit(bark, a, 20), kInk, 2.5f);
}

// A canopy of overlapping round clumps: dark outline first, then shaded clumps.
void Canopy(Canvas& c, const std::vector<V2>& centres, const std::vector<float>& radii, Col leaf,
            V2 light) {
  auto all = [&](V2 p) {
    float m = 1e9f;
    for (size_t i = 0; i < centres.size(); ++i) m = std::min(m, SdCircle(p, centres[i], radii[i]));
    return m;
  };
  c.Fill(light.x - 140, 0, light.x + 140, 512, [&](V2 p) { return all(p) - 2.5f; }, Solid(kInk));
  for (size_t i = 0; i < centres.size(); ++i) {
    V2 cc = centres[i];
    float r = radii[i];
    c.Fill(cc.x - r, cc.y - r, cc.x + r, cc.y + r, [=](V2 p) { return SdCircle(p, cc, r); },
           [=](V2 p, float d) {
             float t = (-(p.x - cc.x) * 0.55f - (p.y - cc.y) * 0.85f) / r;
             Col col = Shade(leaf, 1 + 0.3f * std::max(-1.0f, std::min(1.0f, t)));
             // Darker where the clump sinks under its neighbours.
             return Shade(col, 1 - 0.18f * Smooth(-4, 0, d));
           });
  }
}

}  // namespace

void DrawWood(Canvas& c) {
  c.SetView({0, 0, 1, 1});
  Rng rng(23);
  const Col bark = Rgb(0x7A5234);
  // 100: a round broad-leaved tree.
  c.SetClip(3, 3, 253, 509);
  Trunk(c, 128, 250, 18, 11, bark);
  Branch(c, {128, 330}, {80, 250}, 8, bark);
  Branch(c, {128, 300}, {180, 230}, 8, bark);
  {
    std::vector<V2> cs;
    std::vector<float> rs;
    const float pts[][3] = {{128, 110, 62}, {70, 170, 52}, {186, 165, 54}, {100, 230, 48},
                            {160, 235, 50}, {128, 180, 58}, {56, 230, 36}, {204, 226, 36},
                            {100, 70, 40},  {160, 72, 40}};
    for (auto& p : pts) {
      cs.push_back({p[0], p[1]});
      rs.push_back(p[2]);
    }
    Canopy(c, cs, rs, Rgb(0x4F9A3A), {128, 0});
  }
  GrassTuft(c, 128, 34, 101);
  // 200: a fir of stacked tiers.
  c.SetClip(259, 3, 509, 509);
  Trunk(c, 384, 380, 14, 10, Rgb(0x6A4429));
  for (int t = 0; t < 5; ++t) {
    float top = 40 + t * 70.0f, bottom = top + 140, half = 46 + t * 19.0f;
    std::vector<V2> tri = {{384, top}, {384 + half, bottom}, {384 + half * 0.55f, bottom - 12},
                           {384, bottom + 4}, {384 - half * 0.55f, bottom - 12}, {384 - half, bottom}};
    c.FillOutlined(384 - half - 4, top - 4, 384 + half + 4, bottom + 8,
                   [=](V2 p) { return SdPolygon(p, tri) - 3; },
                   [=](V2 p, float d) {
                     float t2 = Clamp01((p.x - 384) / half * 0.5f + 0.5f);
                     Col col = Mix(Rgb(0x3F8A52), Rgb(0x24603A), t2);
                     return Shade(col, 1 - 0.15f * Smooth(-4, 0, d));
                   },
                   kInk, 2.5f);
  }
  GrassTuft(c, 384, 30, 102);
  // 300: a slender birch with a light crown.
  c.SetClip(515, 3, 765, 509);
  Trunk(c, 640, 120, 12, 7, Rgb(0xEDE8DC));
  for (int i = 0; i < 9; ++i) {
    float y = 180 + i * 36.0f + rng.Uni(-8, 8);
    float x = 640 + rng.Uni(-5, 5);
    float hw = rng.Uni(5, 9);
    c.Fill(x - 14, y - 4, x + 14, y + 4, [=](V2 p) { return SdBox(p, {x, y}, hw, 2, 1.5f); },
           Solid(Rgb(0x2E2A26)));
  }
  Branch(c, {640, 260}, {590, 190}, 5, Rgb(0xEDE8DC));
  Branch(c, {640, 230}, {695, 170}, 5, Rgb(0xEDE8DC));
  {
    std::vector<V2> cs;
    std::vector<float> rs;
    const float pts[][3] = {{640, 80, 44}, {596, 130, 40}, {688, 124, 42}, {610, 190, 36},
                            {674, 186, 38}, {640, 140, 46}, {570, 180, 26}, {712, 174, 26}};
    for (auto& p : pts) {
      cs.push_back({p[0], p[1]});
      rs.push_back(p[2]);
    }
    Canopy(c, cs, rs, Rgb(0x9CCB4E), {640, 0});
  }
  GrassTuft(c, 640, 26, 103);
  // 400: a blossoming tree.
  c.SetClip(771, 3, 1021, 509);
  Trunk(c, 896, 260, 17, 10, Rgb(0x6B4A3A));
  Branch(c, {896, 320}, {840, 240}, 8, Rgb(0x6B4A3A));
  Branch(c, {896, 300}, {956, 236}, 8, Rgb(0x6B4A3A));
  {
    std::vector<V2> cs;
    std::vector<float> rs;
    const float pts[][3] = {{896, 120, 56}, {840, 170, 50}, {952, 168, 52}, {870, 232, 44},
                            {926, 234, 46}, {896, 185, 54}, {820, 226, 32}, {972, 222, 32}};
    for (auto& p : pts) {
      cs.push_back({p[0], p[1]});
      rs.push_back(p[2]);
    }
    Canopy(c, cs, rs, Rgb(0xF3A6C4), {896, 0});
    for (int i = 0; i < 40; ++i) {
      V2 b{rng.Uni(820, 972), rng.Uni(80, 260)};
      float r = rng.Uni(3, 5);
      c.Fill(b.x - r, b.y - r, b.x + r, b.y + r, [=](V2 p) {
        float m = 1e9f;
        for (size_t k = 0; k < cs.size(); ++k) m = std::min(m, SdCircle(p, cs[k], rs[k] - 6));
        return std::max(SdCircle(p, b, r), m);
      }, Solid(i % 3 ? Rgb(0xFFF0F6) : Rgb(0xD9668E)));
    }
  }
  GrassTuft(c, 896, 33, 104);
  c.ResetClip();
}

}  // namespace art
