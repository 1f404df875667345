/*
 * Implements the colour helpers, signed-distance shapes, pixel compositing and the random
 * generator declared in canvas.h. Fill walks the pixels of a shape's box, maps each pixel centre
 * back to local units through the current View, turns the distance function's value into coverage
 * and hands the paint's colour to Blend. Blend refuses any pixel outside the rectangle last set by
 * SetClip. FillOutlined depends on drawing order: a grown outline pass first, then the shape over
 * it. BleedColour and Bytes work on the whole pixel buffer, ignoring view and clip.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>

namespace art {

Col Rgb(int hex, float a) {
  return {((hex >> 16) & 255) / 255.0f, ((hex >> 8) & 255) / 255.0f, (hex & 255) / 255.0f, a};
}

Col Mix(Col x, Col y, float t) {
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
          x.a + (y.a - x.a) * t};
}

Col Shade(Col c, float k) {
  // Above 1 the excess blends toward white and alpha is kept: k = 1.3 mixes in 30% white, and any
  // k of 2 or more gives white.
  if (k >= 1) return Mix(c, Col{1, 1, 1, c.a}, std::min(1.0f, k - 1));
  return {c.r * k, c.g * k, c.b * k, c.a};
}

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

float Smooth(float e0, float e1, float x) {
  float t = Clamp01((x - e0) / (e1 - e0));
  // Hermite smoothstep: t = 0.25 gives 0.15625, t = 0.5 gives 0.5.
  return t * t * (3 - 2 * t);
}

V2 Rot(V2 p, float ang) {
  float c = std::cos(ang), s = std::sin(ang);
  return {p.x * c - p.y * s, p.x * s + p.y * c};
}

static float Len(V2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }
static float Dot(V2 a, V2 b) { return a.x * b.x + a.y * b.y; }

float SdCircle(V2 p, V2 c, float r) { return Len(p - c) - r; }

float SdEllipse(V2 p, V2 c, float rx, float ry) {
  // Distance scaled by the gradient length: good near the edge, which is all AA needs.
  V2 q = p - c;
  float nx = q.x / rx, ny = q.y / ry;
  float k = std::sqrt(nx * nx + ny * ny);
  float gx = nx / rx, gy = ny / ry;
  float g = std::sqrt(gx * gx + gy * gy);
  // At the centre the gradient vanishes, so a fixed inside value is returned instead of dividing
  // by zero.
  if (g < 1e-6f) return -std::min(rx, ry);
  // For a circle of radius 10 and p 20 units away: k = 2, g = 0.2, so (2 - 1) * 2 / 0.2 = 10, the
  // exact distance.
  return (k - 1) * k / g;
}

float SdBox(V2 p, V2 c, float hw, float hh, float round, float ang) {
  V2 q = Rot(p - c, -ang);
  // The box is shrunk by `round` and the result grown back by it, which rounds the corners with
  // that radius.
  float dx = std::fabs(q.x) - (hw - round), dy = std::fabs(q.y) - (hh - round);
  float ox = std::max(dx, 0.0f), oy = std::max(dy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(dx, dy), 0.0f) - round;
}

float SdSegment(V2 p, V2 a, V2 b, float ra, float rb) {
  V2 ab = b - a, ap = p - a;
  float l2 = Dot(ab, ab);
  // When a equals b the segment collapses to a circle of radius ra at a.
  float t = l2 > 0 ? Clamp01(Dot(ap, ab) / l2) : 0;
  // The radius moves linearly from ra at a to rb at b, giving the taper.
  return Len(ap - ab * t) - (ra + (rb - ra) * t);
}

float SdPolygon(V2 p, const std::vector<V2>& v) {
  // Starts from the squared distance to the first vertex, so the list needs at least one point.
  float d = Dot(p - v[0], p - v[0]);
  float s = 1;
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    V2 e = v[j] - v[i], w = p - v[i];
    float t = Clamp01(Dot(w, e) / Dot(e, e));
    V2 b = w - e * t;
    d = std::min(d, Dot(b, b));
    bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
    // Each edge that straddles p's row with p on the matching side flips the sign; an odd count of
    // flips (inside) ends negative.
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}

Paint Solid(Col c) {
  return [c](V2, float) { return c; };
}

// Pixels start as all-zero Cols, transparent black, and the clip covers the whole canvas.
Canvas::Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * h) { ResetClip(); }

// Bounds are clamped to the canvas only; if x1 <= x0 or y1 <= y0 nothing is drawn.
void Canvas::SetClip(int x0, int y0, int x1, int y1) {
  cx0_ = std::max(0, x0);
  cy0_ = std::max(0, y0);
  cx1_ = std::min(w_, x1);
  cy1_ = std::min(h_, y1);
}

void Canvas::ResetClip() { SetClip(0, 0, w_, h_); }

void Canvas::Blend(int x, int y, Col c, float cov) {
  if (x < cx0_ || y < cy0_ || x >= cx1_ || y >= cy1_) return;
  float a = Clamp01(c.a) * Clamp01(cov);
  if (a <= 0) return;
  Col& d = At(x, y);
  // Straight-alpha "over": colours are weighted by their alphas and divided by the result alpha.
  // Half-opaque red over opaque blue gives alpha 1 and colour (0.5, 0, 0.5).
  float oa = a + d.a * (1 - a);
  if (oa <= 0) return;
  d.r = (c.r * a + d.r * d.a * (1 - a)) / oa;
  d.g = (c.g * a + d.g * d.a * (1 - a)) / oa;
  d.b = (c.b * a + d.b * d.a * (1 - a)) / oa;
  d.a = oa;
}

void Canvas::Fill(float x0, float y0, float x1, float y1, const Sdf& sdf, const Paint& paint) {
  const View v = view_;
  float px0 = v.ox + x0 * v.sx, px1 = v.ox + x1 * v.sx;
  float py0 = v.oy + y0 * v.sy, py1 = v.oy + y1 * v.sy;
  // Two pixels of padding reach the anti-aliased fringe just outside the nominal box.
  int ix0 = std::max(cx0_, static_cast<int>(std::floor(std::min(px0, px1))) - 2);
  int ix1 = std::min(cx1_, static_cast<int>(std::ceil(std::max(px0, px1))) + 2);
  int iy0 = std::max(cy0_, static_cast<int>(std::floor(std::min(py0, py1))) - 2);
  int iy1 = std::min(cy1_, static_cast<int>(std::ceil(std::max(py0, py1))) + 2);
  // Pixels per local unit, for turning distances into coverage.
  float k = std::min(std::fabs(v.sx), std::fabs(v.sy));
  for (int y = iy0; y < iy1; ++y) {
    for (int x = ix0; x < ix1; ++x) {
      V2 p{(x + 0.5f - v.ox) / v.sx, (y + 0.5f - v.oy) / v.sy};
      float d = sdf(p);
      // d * k is the distance in pixels; d = 0 gives coverage 0.5, half a pixel inside gives 1.
      float cov = Clamp01(0.5f - d * k);
      if (cov <= 0) continue;
      Blend(x, y, paint(p, d), cov);
    }
  }
}

void Canvas::FillOutlined(float x0, float y0, float x1, float y1, const Sdf& sdf,
                          const Paint& paint, Col outline, float ow) {
  // The same shape grown by ow, painted first, leaves a rim ow wide once the shape is drawn over
  // it.
  Fill(x0 - ow, y0 - ow, x1 + ow, y1 + ow, [&](V2 p) { return sdf(p) - ow; }, Solid(outline));
  Fill(x0, y0, x1, y1, sdf, paint);
}

void Canvas::CopyMirrored(int sx, int sy, int w, int h, int dx, int dy) {
  // Column x of the source lands at dx + w - 1 - x, so the rectangle flips left to right.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) At(dx + w - 1 - x, dy + y) = At(sx + x, sy + y);
}

void Canvas::BleedColour(int passes) {
  std::vector<Col> next = px_;
  std::vector<uint8_t> known(px_.size());
  // Pixels with alpha above 0.02 count as known.
  for (size_t i = 0; i < px_.size(); ++i) known[i] = px_[i].a > 0.02f;
  for (int pass = 0; pass < passes; ++pass) {
    // Reads come from the previous pass and writes go to copies, so each pass grows the known area
    // by one pixel ring whatever the scan order.
    std::vector<uint8_t> nk = known;
    for (int y = 0; y < h_; ++y) {
      for (int x = 0; x < w_; ++x) {
        size_t i = static_cast<size_t>(y) * w_ + x;
        if (known[i]) continue;
        float r = 0, g = 0, b = 0;
        int n = 0;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= w_ || ny >= h_) continue;
            size_t j = static_cast<size_t>(ny) * w_ + nx;
            if (!known[j]) continue;
            r += px_[j].r;
            g += px_[j].g;
            b += px_[j].b;
            ++n;
          }
        }
        if (n == 0) continue;
        // Only colour is set; alpha stays as it was, so bled pixels stay transparent.
        next[i].r = r / n;
        next[i].g = g / n;
        next[i].b = b / n;
        nk[i] = 1;
      }
    }
    px_ = next;
    known.swap(nk);
  }
}

std::vector<uint8_t> Canvas::Bytes() const {
  std::vector<uint8_t> out(px_.size() * 4);
  for (size_t i = 0; i < px_.size(); ++i) {
    const Col& c = px_[i];
    out[i * 4 + 0] = static_cast<uint8_t>(std::lround(Clamp01(c.r) * 255));
    out[i * 4 + 1] = static_cast<uint8_t>(std::lround(Clamp01(c.g) * 255));
    out[i * 4 + 2] = static_cast<uint8_t>(std::lround(Clamp01(c.b) * 255));
    out[i * 4 + 3] = static_cast<uint8_t>(std::lround(Clamp01(c.a) * 255));
  }
  return out;
}

uint32_t Rng::Next() {
  // One xorshift64* step: three shift-xors, then a multiply whose top 32 bits are returned.
  s_ ^= s_ >> 12;
  s_ ^= s_ << 25;
  s_ ^= s_ >> 27;
  return static_cast<uint32_t>((s_ * 0x2545F4914F6CDD1Dull) >> 32);
}

// Next() scaled by 2^-32 gives a fraction between 0 and 1, which is stretched to [lo, hi].
float Rng::Uni(float lo, float hi) { return lo + (hi - lo) * (Next() / 4294967296.0f); }

}  // namespace art
