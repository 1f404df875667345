// Rectangles and textured quads on the logical screen (1600 by 900, y downward), each the
// unit quad placed by four values: a rectangle hands them to its effect and draws four
// vertices; textured quads are batched, their values carried by their vertices.
#include <cmath>

#include "draw/device.h"
#include "draw/texture.h"
#include "quarlo/exports_decl.h"

namespace quarlo {
namespace {

namespace gpu = platform::gpu;

constexpr uint32_t kRectStride = 16;

double Clamp01(double v) {
  if (std::isless(v, 0.0)) return 0.0;
  if (std::isgreater(v, 1.0)) return 1.0;
  return v;
}

// The steps every draw shares before its own: colours clamped, a faint opacity skipped,
// opacity at most 1, depth off. False when nothing is to be drawn.
bool Prepare(double& r, double& g, double& b, double& a) {
  r = Clamp01(r);
  g = Clamp01(g);
  b = Clamp01(b);
  if (std::islessequal(a, 0.05)) return false;
  if (std::isgreater(a, 1.0)) a = 1.0;
  SelectZBuf(ZBufKind::Off);
  return true;
}

// A negative destination size puts the rectangle on the other side and reads the source
// backwards on that axis.
void Mirror(double& dst, double& dstSize, double& src, double& srcSize) {
  if (!std::isless(dstSize, 0.0)) return;
  dst += dstSize;
  src += srcSize;
  dstSize = -dstSize;
  srcSize = -srcSize;
}

void Copy4(float (&to)[4], double x, double y, double z, double w) {
  to[0] = static_cast<float>(x);
  to[1] = static_cast<float>(y);
  to[2] = static_cast<float>(z);
  to[3] = static_cast<float>(w);
}

constexpr double kHalfW = platform::kHalfSpaceW, kHalfH = platform::kHalfSpaceH;

// (w/800, x/800 - 1, h/450, y/450 - 1) in the 1600 by 900 space: the unit quad's corner
// (u, v) lands on the logical point (x + u w, y + v h).
void Placement(float (&to)[4], double x, double y, double w, double h) {
  Copy4(to, w / kHalfW, x / kHalfW - 1.0, h / kHalfH, y / kHalfH - 1.0);
}

// The unit quad's corners in strip order, and the two triangles a strip makes of them, so
// that a quad in a batch is drawn as it would be alone.
constexpr float kCorners[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
constexpr int kTriangles[6] = {0, 1, 2, 2, 1, 3};

// DrawTex and DrawTexRot: pass 0 unturned, pass 1 turned by the rotation values. The quad
// joins the batch, drawn first if it holds another texture or pass.
void DrawTexPass(int pass, Tex* tex, double srcX, double srcY, double srcW, double srcH,
                 double dstX, double dstY, double dstW, double dstH, double centerX,
                 double centerY, double angle, double r, double g, double b, double a) {
  if (!Prepare(r, g, b, a)) return;
  Mirror(dstX, dstW, srcX, srcW);
  Mirror(dstY, dstH, srcY, srcH);
  DrawDevice& gfx = Gfx();
  // Blended by its own alpha at full opacity, a texture without a transparent texel gives
  // its colours exactly: drawn without blending, a software rasterizer reads no frame back.
  const bool opaque = a == 1.0 && gfx.curBlend == BlendKind::Alpha && tex->texture->Opaque();
  SpriteBatch& batch = gfx.sprites;
  if (batch.view.get() != tex->view || batch.pass != pass || batch.opaque != opaque ||
      batch.vertices.size() >= SpriteBatch::kMaxVertices) {
    FlushSprites();
  }
  batch.view = gpu::Ref<gpu::ShaderResourceView>::Share(tex->view);
  batch.pass = pass;
  batch.opaque = opaque;

  const auto texW = static_cast<double>(tex->texW), texH = static_cast<double>(tex->texH);
  SpriteVertex quad{};
  Placement(quad.placement, dstX, dstY, dstW, dstH);
  Copy4(quad.source, srcW / texW, srcX / texW, srcH / texH, srcY / texH);
  Copy4(quad.colour, r, g, b, a);
  if (pass == 1) Copy4(quad.rotation, angle, centerX / kHalfW, centerY / kHalfH, 0.0);
  for (int corner : kTriangles) {
    quad.x = quad.u = kCorners[corner][0];
    quad.y = quad.v = kCorners[corner][1];
    batch.vertices.push_back(quad);
  }
}

}  // namespace

void FlushSprites() {
  DrawDevice& gfx = Gfx();
  SpriteBatch& batch = gfx.sprites;
  if (batch.vertices.empty()) return;
  gpu::Device& d = *gfx.device;
  const auto count = static_cast<uint32_t>(batch.vertices.size());
  if (d.UpdateBuffer(gfx.spriteVertices, batch.vertices.data(), count * sizeof(SpriteVertex))) {
    auto& e = gfx.tex;
    e.var[0]->SetResource(batch.view);
    if (batch.opaque) d.SetBlendState(gfx.blendStates[BlendKind::Opaque]);
    d.SetVertexBuffer(gfx.spriteVertices, sizeof(SpriteVertex), 0);
    d.SetTopology(gpu::Topology::TriangleList);
    d.SetInputLayout(e.layout[batch.pass]);
    e.pass[batch.pass]->Apply();
    d.Draw(count, 0);
    if (batch.opaque) d.SetBlendState(gfx.blendStates[BlendKind::Alpha]);
  }
  batch.vertices.clear();
  batch.view.reset();
}

}  // namespace quarlo

using namespace quarlo;

extern "C" {

void DrawRect(double x, double y, double w, double h, double r, double g, double b, double a) {
  RequireStarted();
  FlushSprites();
  if (!Prepare(r, g, b, a)) return;
  double none = 0.0, noneSize = 0.0;
  Mirror(x, w, none, noneSize);
  Mirror(y, h, none, noneSize);
  DrawDevice& gfx = Gfx();
  auto& e = gfx.rect;
  float v[4];
  Placement(v, x, y, w, h);
  e.var[0]->SetFloatVector(v);
  Copy4(v, r, g, b, a);
  e.var[1]->SetFloatVector(v);
  gpu::Device& d = *gfx.device;
  d.SetVertexBuffer(gfx.rectQuad, kRectStride, 0);
  d.SetTopology(gpu::Topology::TriangleStrip);
  d.SetInputLayout(e.layout[0]);
  e.pass[0]->Apply();
  d.Draw(4, 0);
}

void DrawTex(Tex* tex, double srcX, double srcY, double srcW, double srcH, double dstX,
             double dstY, double dstW, double dstH, double r, double g, double b, double a) {
  RequireStarted();
  DrawTexPass(0, tex, srcX, srcY, srcW, srcH, dstX, dstY, dstW, dstH, 0.0, 0.0, 0.0, r, g, b, a);
}

void DrawTexRot(Tex* tex, double srcX, double srcY, double srcW, double srcH, double dstX,
                double dstY, double dstW, double dstH, double centerX, double centerY,
                double angle, double r, double g, double b, double a) {
  RequireStarted();
  DrawTexPass(1, tex, srcX, srcY, srcW, srcH, dstX, dstY, dstW, dstH, centerX, centerY, angle,
              r, g, b, a);
}

}  // extern "C"
