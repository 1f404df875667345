// A small RGBA canvas that draws anti-aliased shapes from signed distance functions.
// Shapes are given in a local unit space (see View); a paint callback colours each covered
// pixel, so gradients and shading come from the same place as the shape.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace art {

struct Col {
  float r = 0, g = 0, b = 0, a = 0;
};

Col Rgb(int hex, float a = 1.0f);
Col Mix(Col x, Col y, float t);
Col Shade(Col c, float k);  // k > 1 lightens toward white, k < 1 darkens
float Clamp01(float v);
float Smooth(float e0, float e1, float x);

struct V2 {
  float x = 0, y = 0;
};
inline V2 operator+(V2 a, V2 b) { return {a.x + b.x, a.y + b.y}; }
inline V2 operator-(V2 a, V2 b) { return {a.x - b.x, a.y - b.y}; }
inline V2 operator*(V2 a, float k) { return {a.x * k, a.y * k}; }
V2 Rot(V2 p, float ang);  // turns p by ang radians (y grows downward, so positive is clockwise)

// Signed distances in local units: negative inside.
float SdCircle(V2 p, V2 c, float r);
float SdEllipse(V2 p, V2 c, float rx, float ry);
float SdBox(V2 p, V2 c, float hw, float hh, float round = 0, float ang = 0);
float SdSegment(V2 p, V2 a, V2 b, float ra, float rb);  // tapered capsule
float SdPolygon(V2 p, const std::vector<V2>& pts);

// Maps local units to pixels: pixel = origin + local * scale (scale may differ per axis).
struct View {
  float ox = 0, oy = 0, sx = 1, sy = 1;
};

using Sdf = std::function<float(V2)>;
// Colour of a covered point; d is the signed distance in local units (negative inside).
using Paint = std::function<Col(V2 p, float d)>;

Paint Solid(Col c);

class Canvas {
 public:
  Canvas(int w, int h);
  int W() const { return w_; }
  int H() const { return h_; }
  Col& At(int x, int y) { return px_[static_cast<size_t>(y) * w_ + x]; }
  const Col& At(int x, int y) const { return px_[static_cast<size_t>(y) * w_ + x]; }

  void SetView(View v) { view_ = v; }
  View GetView() const { return view_; }
  // Pixels outside the clip rectangle are never touched (cells stay inside their cell).
  void SetClip(int x0, int y0, int x1, int y1);
  void ResetClip();

  // Fills the shape within the local box [x0, x1] x [y0, y1].
  void Fill(float x0, float y0, float x1, float y1, const Sdf& sdf, const Paint& paint);
  // Fill with an outline of width `ow` local units drawn around the shape.
  void FillOutlined(float x0, float y0, float x1, float y1, const Sdf& sdf, const Paint& paint,
                    Col outline, float ow);
  // Blends a colour "over" a pixel with the given coverage.
  void Blend(int x, int y, Col c, float cov);

  // Copies a rectangle mirrored left to right into another place of the canvas.
  void CopyMirrored(int sx, int sy, int w, int h, int dx, int dy);
  // Gives fully transparent pixels the colour of their nearest visible neighbours, so that
  // bilinear filtering and block compression do not pull dark fringes into edges.
  void BleedColour(int passes);
  // Straight-alpha bytes, row by row.
  std::vector<uint8_t> Bytes() const;

 private:
  int w_, h_;
  std::vector<Col> px_;
  View view_;
  int cx0_, cy0_, cx1_, cy1_;
};

// A small deterministic generator for scattering details.
class Rng {
 public:
  explicit Rng(uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 1) {}
  uint32_t Next();
  float Uni(float lo, float hi);

 private:
  uint64_t s_;
};

}  // namespace art
