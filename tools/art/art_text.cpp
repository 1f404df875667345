// Text textures rendered with FreeType (glyph sheet and title logo), and the icon.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "textures.h"

namespace art {

std::string gMonoFontPath;
std::string gBoldFontPath;

namespace {

// Coverage of text, one float per pixel of the target canvas.
struct Mask {
  int w, h;
  std::vector<float> v;
  Mask(int w_, int h_) : w(w_), h(h_), v(static_cast<size_t>(w_) * h_, 0.0f) {}
  float At(int x, int y) const {
    if (x < 0 || y < 0 || x >= w || y >= h) return 0;
    return v[static_cast<size_t>(y) * w + x];
  }
};

class Face {
 public:
  explicit Face(const std::string& path) {
    if (FT_Init_FreeType(&lib_) != 0) throw std::runtime_error("FreeType does not start");
    if (FT_New_Face(lib_, path.c_str(), 0, &face_) != 0)
      throw std::runtime_error("cannot open the font " + path);
  }
  ~Face() {
    if (face_) FT_Done_Face(face_);
    FT_Done_FreeType(lib_);
  }
  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;

  void SetSize(int px) { FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(px)); }
  void SetSize(int w, int h) {
    FT_Set_Pixel_Sizes(face_, static_cast<FT_UInt>(w), static_cast<FT_UInt>(h));
  }
  // Height of a character's ink above the baseline, in pixels.
  int Top(uint32_t code) {
    if (FT_Load_Char(face_, code, FT_LOAD_RENDER) != 0) return 0;
    return face_->glyph->bitmap_top;
  }
  // Advance of a character in pixels.
  float Advance(uint32_t code) {
    if (FT_Load_Char(face_, code, FT_LOAD_DEFAULT) != 0) return 0;
    return face_->glyph->advance.x / 64.0f;
  }
  // Adds a character's coverage with its pen at (penX, baseline); returns the advance.
  float Draw(Mask& m, uint32_t code, int penX, int baseline, int clipX0, int clipX1) {
    if (FT_Load_Char(face_, code, FT_LOAD_RENDER) != 0) return 0;
    FT_GlyphSlot g = face_->glyph;
    const FT_Bitmap& bm = g->bitmap;
    for (unsigned y = 0; y < bm.rows; ++y) {
      for (unsigned x = 0; x < bm.width; ++x) {
        int tx = penX + g->bitmap_left + static_cast<int>(x);
        int ty = baseline - g->bitmap_top + static_cast<int>(y);
        if (tx < clipX0 || tx >= clipX1 || ty < 0 || ty >= m.h) continue;
        float cov = bm.buffer[y * bm.pitch + x] / 255.0f;
        float& d = m.v[static_cast<size_t>(ty) * m.w + tx];
        d = std::max(d, cov);
      }
    }
    return g->advance.x / 64.0f;
  }

 private:
  FT_Library lib_ = nullptr;
  FT_Face face_ = nullptr;
};

// The mask grown by r pixels (soft-edged), for outlines.
Mask Dilate(const Mask& m, float r) {
  Mask out(m.w, m.h);
  int ir = static_cast<int>(std::ceil(r)) + 1;
  for (int y = 0; y < m.h; ++y) {
    for (int x = 0; x < m.w; ++x) {
      float best = 0;
      for (int dy = -ir; dy <= ir && best < 1; ++dy) {
        for (int dx = -ir; dx <= ir; ++dx) {
          float cov = m.At(x + dx, y + dy);
          if (cov <= 0) continue;
          float dist = std::sqrt(static_cast<float>(dx * dx + dy * dy));
          float k = Clamp01(r + 0.5f - dist);
          best = std::max(best, cov * k);
        }
      }
      out.v[static_cast<size_t>(y) * m.w + x] = best;
    }
  }
  return out;
}

// Paints fill, outline and shadow of a text mask onto the canvas.
void Compose(Canvas& c, const Mask& text, float outline, Col ink, V2 shadowOff, Col shadow,
             const std::function<Col(int x, int y)>& fill) {
  Mask grown = Dilate(text, outline);
  for (int y = 0; y < c.H(); ++y) {
    for (int x = 0; x < c.W(); ++x) {
      float s = grown.At(x - static_cast<int>(shadowOff.x), y - static_cast<int>(shadowOff.y));
      if (s > 0) c.Blend(x, y, shadow, s);
      float o = grown.At(x, y);
      if (o > 0) c.Blend(x, y, ink, o);
      float f = text.At(x, y);
      if (f > 0) c.Blend(x, y, fill(x, y), f);
    }
  }
}

// A sword from its pommel a to its tip b, with the guard at guardAt along it: the blade lit
// on one side, a leather grip, a gold guard and pommel, all outlined. Sizes are half widths.
struct SwordShape {
  float guardAt, bladeHalf, tipLen, gripHalf, guardHalf, guardThick, guardLight, pommel;
};
void DrawSword(Canvas& c, int w, int h, V2 a, V2 b, const SwordShape& k, float outline) {
  V2 d = (b - a) * (1.0f / std::sqrt((b - a).x * (b - a).x + (b - a).y * (b - a).y));
  V2 n{-d.y, d.x};
  V2 guard = a + d * k.guardAt;
  c.FillOutlined(0, 0, w, h,
                 [&](V2 p) {
                   return SdPolygon(p, {guard + n * k.bladeHalf, b - d * k.tipLen + n * (k.bladeHalf - 1),
                                        b, b - d * k.tipLen - n * (k.bladeHalf - 1),
                                        guard - n * k.bladeHalf});
                 },
                 [&](V2 p, float) {
                   float side = (p - a).x * n.x + (p - a).y * n.y;
                   return side < 0 ? Rgb(0xF4F8FF) : Rgb(0xB8C6DA);
                 },
                 kInk, outline);
  c.FillOutlined(0, 0, w, h, [&](V2 p) { return SdSegment(p, a, guard, k.gripHalf, k.gripHalf); },
                 Solid(Rgb(0x5A3524)), kInk, outline);
  c.FillOutlined(0, 0, w, h,
                 [&](V2 p) {
                   return SdSegment(p, guard + n * k.guardHalf, guard - n * k.guardHalf,
                                    k.guardThick, k.guardThick);
                 },
                 Lit(Rgb(0xE8B84A), guard, k.guardLight), kInk, outline);
  c.FillOutlined(0, 0, w, h, [&](V2 p) { return SdCircle(p, a, k.pommel); },
                 Lit(Rgb(0xE8B84A), a, k.pommel), kInk, outline);
}

}  // namespace

void DrawFont(Canvas& c) {
  // Sixteen 64 x 128 cells a row from code 32; glyphs centred in their cells on one baseline.
  // Capitals and digits end, shadow and all, above row 72 of their cells: the game sets
  // "COMBO!" right on top of its gauge, whose frame starts at row 77 of the label's cells.
  // The glyphs are a little shorter than wide for that, so they keep their width; the few
  // that rise above the tallest letters (the grave accent) are lowered to stay in the cell.
  Face face(gMonoFontPath);
  const int kWidth = 86, kHeight = 74, kBaseline = 63, kTopRow = 7;
  face.SetSize(kWidth, kHeight);
  Mask mask(c.W(), c.H());
  for (uint32_t code = 32; code < 128; ++code) {
    int k = static_cast<int>(code) - 32;
    int cx = (k % 16) * 64, cy = (k / 16) * 128;
    float adv = face.Advance(code);
    int pen = cx + static_cast<int>(std::lround((64 - adv) / 2));
    int drop = std::max(0, face.Top(code) - (kBaseline - kTopRow));
    face.Draw(mask, code, pen, cy + kBaseline + drop, cx + 5, cx + 59);
  }
  Compose(c, mask, 3.5f, Rgb(0x16142A), {2, 2}, Rgb(0x000000, 0.35f), [](int, int y) {
    // White at the top of the capitals, warming toward the baseline.
    float v = static_cast<float>(y % 128);
    return Mix(Rgb(0xFFFFFF), Rgb(0xFFE7A8), Smooth(kBaseline - 32, kBaseline + 3, v));
  });
}

void DrawTitle(Canvas& c) {
  // The logo in the top-left 600 x 160 texels: the name over a drawn sword and its arc.
  c.SetView({0, 0, 1, 1});
  c.SetClip(2, 2, 598, 158);
  // Slash arc behind everything: a crescent that swells toward its bright head on the right
  // and tapers to a point at both ends, well inside the logo's texels.
  {
    const V2 centre{300, 166};
    const float rx = 286, ry = 138;
    const float a0 = -2.95f, a1 = -0.2f;  // from the left end over the top to the right end
    auto polar = [=](V2 p, float& rho, float& t) {
      float nx = (p.x - centre.x) / rx, ny = (p.y - centre.y) / ry;
      rho = std::sqrt(nx * nx + ny * ny);
      float ang = std::atan2(ny, nx);
      if (ang > 1.2f) ang -= 6.2831853f;
      t = (ang - a0) / (a1 - a0);
    };
    // Thickness as a part of the radius: nothing at the ends, widest two thirds along.
    auto width = [](float t) {
      float s = Clamp01(t);
      return 0.25f * std::pow(std::sin(3.14159265f * std::pow(s, 1.45f)), 0.8f);
    };
    auto sd = [=](V2 p) {
      float rho, t;
      polar(p, rho, t);
      if (t <= 0 || t >= 1) return 40.0f;
      float w = width(t);
      return (std::fabs(rho - (1 - w * 0.5f)) - w * 0.5f) * ry;
    };
    c.Fill(0, 0, 600, 160, sd, [=](V2 p, float) {
      float rho, t;
      polar(p, rho, t);
      Col col = Mix(Rgb(0x3FA8FF), Rgb(0xE8FCFF), Clamp01(t));
      col.a = 0.3f + 0.65f * Clamp01(t);
      return col;
    });
  }
  // A sword lying across behind the letters.
  DrawSword(c, 600, 160, {40, 128}, {560, 52}, {70, 8, 22, 5, 22, 6, 20, 9}, 3);
  c.ResetClip();
  // The name.
  Face face(gBoldFontPath);
  const int kSize = 124;
  face.SetSize(kSize);
  const char* name = "VARNO";
  float width = 0;
  for (const char* p = name; *p; ++p) width += face.Advance(static_cast<uint8_t>(*p)) + 6;
  Mask mask(c.W(), c.H());
  float pen = (600 - width) / 2;
  for (const char* p = name; *p; ++p)
    pen += face.Draw(mask, static_cast<uint8_t>(*p), static_cast<int>(pen), 122, 0, 600) + 6;
  Compose(c, mask, 6, kInk, {4, 6}, Rgb(0x000000, 0.45f), [](int, int y) {
    float v = Clamp01((y - 30) / 95.0f);
    Col col = Mix(Rgb(0xFFF6C8), Rgb(0xF2A024), Smooth(0.2f, 0.8f, v));
    return Mix(col, Rgb(0xD0501A), Smooth(0.8f, 1.0f, v));
  });
}

void DrawIcon(Canvas& c) {
  // The same emblem at every size: a blue badge, a gold rim and a sword across it.
  float s = c.W() / 256.0f;
  c.SetView({0, 0, s, s});
  const float ow = std::max(4.0f, 1.0f / s);
  c.Fill(0, 0, 256, 256, [](V2 p) { return SdCircle(p, {128, 128}, 120); }, Solid(kInk));
  c.Fill(0, 0, 256, 256, [&](V2 p) { return SdCircle(p, {128, 128}, 120 - ow); },
         Lit(Rgb(0xE8B84A), {128, 128}, 110));
  c.Fill(0, 0, 256, 256, [&](V2 p) { return SdCircle(p, {128, 128}, 104 - ow); },
         [](V2 p, float) {
           float t = Clamp01((p.y - 30) / 200);
           return Mix(Rgb(0x4A9BE8), Rgb(0x1E4F96), t);
         });
  DrawSword(c, 256, 256, {62, 194}, {204, 52}, {40, 13, 30, 9, 34, 10, 30, 14}, ow);
}

}  // namespace art
