// Start and stop of the graphics device, the frame's presentation and clearing, and the
// render states the drawing exports select.
#include "draw/device.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "draw/draw3d.h"
#include "draw/font.h"
#include "platform/failure.h"
#include "platform/fp.h"
#include "platform/window.h"
#include "quarlo/utf8.h"
#include "quarlo/exports_decl.h"
#include "system/debug_log.h"
#include "system/runtime.h"

namespace quarlo {
namespace {

namespace gpu = platform::gpu;

DrawDevice gfx;

constexpr const char16_t* kInitFailText = u"グラフィックスデバイスの初期化に失敗しました。";

// The platform notes why, where it knows.
[[noreturn]] void InitFail(std::string_view reason = {}) {
  const std::string noted = platform::TakeFailure();
  ThrowExplained(ErrCode::InitFail, kInitFailText, "the graphics device could not be started",
                 noted.empty() ? reason : noted);
}

// A new device object, owned; a failed creation fails the start.
template <typename T>
gpu::Ref<T> Made(T* object) {
  if (!object) InitFail("a device object could not be made");
  return gpu::Attach(object);
}

// The conversions of the viewport, as the processor makes them: a value out of range
// (or not a number) becomes the lowest integer instead of a trap.
int64_t TruncI64(double v) {
  if (std::isless(v, 0x1p63) && std::isgreaterequal(v, -0x1p63)) {
    return static_cast<int64_t>(v);
  }
  return std::numeric_limits<int64_t>::min();
}
int32_t TruncI32(double v) {
  if (std::isless(v, 0x1p31) && std::isgreater(v, -0x1p31 - 1.0)) return static_cast<int32_t>(v);
  return std::numeric_limits<int32_t>::min();
}

struct Vertex4 {
  float x, y, z, w;
};
struct Vertex6 {
  float x, y, z, w, u, v;
};
constexpr Vertex4 kRectQuad[4] = {{0, 0, 0, 1}, {0, 1, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}};
constexpr Vertex6 kScreenQuad[4] = {
    {1, -1, 0, 1, 1, 1}, {-1, -1, 0, 1, 0, 1}, {1, 1, 0, 1, 1, 0}, {-1, 1, 0, 1, 0, 0}};

const gpu::InputElement kRectLayout[] = {{"POSITION", 0, gpu::Format::Float4, 0}};
const gpu::InputElement kTexLayout[] = {
    {"POSITION", 0, gpu::Format::Float4, 0},
    {"TEXCOORD", 0, gpu::Format::Float2, gpu::kAppendAligned}};
const gpu::InputElement kSpriteLayout[] = {
    {"POSITION", 0, gpu::Format::Float2, 0},
    {"TEXCOORD", 0, gpu::Format::Float2, gpu::kAppendAligned},
    {"TEXCOORD", 1, gpu::Format::Float4, gpu::kAppendAligned},
    {"TEXCOORD", 2, gpu::Format::Float4, gpu::kAppendAligned},
    {"COLOR", 0, gpu::Format::Float4, gpu::kAppendAligned},
    {"TEXCOORD", 3, gpu::Format::Float4, gpu::kAppendAligned}};
static_assert(sizeof(SpriteVertex) == 20 * sizeof(float));
const gpu::InputElement kObjLayout[] = {
    {"POSITION", 0, gpu::Format::Float4, 0},
    {"TEXCOORD", 0, gpu::Format::Float2, gpu::kAppendAligned},
    {"NORMAL", 0, gpu::Format::Float4, gpu::kAppendAligned}};

// A resource name as the file module takes it.
struct NameStr {
  Str header;
  char16_t units[16];
};

template <int P, int V, size_t N>
void LoadEffect(DrawEffect<P, V>& e, const char16_t* name, int passes,
                const gpu::InputElement (&layout)[N]) {
  NameStr str{};
  str.header.len = static_cast<int64_t>(std::char_traits<char16_t>::length(name));
  std::memcpy(str.units, name, static_cast<size_t>(str.header.len) * sizeof(char16_t));
  {
    const HeldBlock<Array> bytes(ReadPackAll(&str.header));
    if (!bytes.block) {
      ThrowExplained(ErrCode::NoFile, name, "a built-in effect is missing from the resources",
                     ToUtf8(name));
    }
    e.effect = gpu::Attach(gfx.device->CreateEffect(ArrayItems<uint8_t>(bytes.block),
                                                    static_cast<size_t>(bytes.block->len)));
  }
  if (!e.effect) {
    // The start only fails with 3006; the compiler's or reader's reasons are for the developer.
    const std::string& why = gfx.device->LastError();
    WriteDbgLines(why);
    InitFail(std::string_view(why).substr(0, why.find('\n')));
  }
  for (int p = 0; p < passes; ++p) {
    e.pass[p] = e.effect->GetPass(0, static_cast<uint32_t>(p));
    gpu::PassDesc desc;
    if (!e.pass[p]->GetDesc(&desc)) InitFail("an effect pass has no input signature");
    e.layout[p] = Made(gfx.device->CreateInputLayout(layout, N, desc));
  }
  for (int v = 0; v < V; ++v) e.var[v] = e.effect->GetVariableByIndex(static_cast<uint32_t>(v));
}

void MakeStates() {
  using gpu::BlendFactor;
  using gpu::BlendOp;
  const gpu::DepthStencilDesc depth[ZBufKind::Count] = {
      {false, false, gpu::Compare::LessEqual},
      {true, true, gpu::Compare::LessEqual},
      {true, false, gpu::Compare::LessEqual}};
  for (int k = 0; k < ZBufKind::Count; ++k) {
    gfx.depthStates[k] = Made(gfx.device->CreateDepthStencilState(depth[k]));
  }
  // The alpha channel is the same for every kind: one, inverse source alpha, add.
  struct Colour {
    bool enable;
    BlendFactor src, dst;
    BlendOp op;
  };
  const Colour colour[BlendKind::Count] = {
      {true, BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha, BlendOp::Add},
      {false, BlendFactor::One, BlendFactor::Zero, BlendOp::Add},
      {true, BlendFactor::SrcAlpha, BlendFactor::One, BlendOp::Add},
      {true, BlendFactor::SrcAlpha, BlendFactor::One, BlendOp::RevSubtract},
      {true, BlendFactor::DestColor, BlendFactor::Zero, BlendOp::Add}};
  for (int k = 0; k < BlendKind::Count; ++k) {
    gpu::BlendDesc d;
    d.enable = colour[k].enable;
    d.srcColor = colour[k].src;
    d.dstColor = colour[k].dst;
    d.opColor = colour[k].op;
    d.srcAlpha = BlendFactor::One;
    d.dstAlpha = BlendFactor::InvSrcAlpha;
    d.opAlpha = BlendOp::Add;
    d.writeMask = 0xF;
    gfx.blendStates[k] = Made(gfx.device->CreateBlendState(d));
  }
}

void ApplyBlend(int64_t kind) { gfx.device->SetBlendState(gfx.blendStates[kind]); }

// The start-up filter shows the frame unchanged, so under the whole viewport the frame can
// be presented as it is, without the pass over the back buffer.
bool LeanFlip() {
  const float* c = gfx.filterColor;
  return gfx.filterKind == 0 && c[0] == 0.0f && c[1] == 0.0f && c[2] == 0.0f && c[3] == 0.0f &&
         gfx.wholeViewport;
}

// Flip's and Clear's way back to the kinds in force before them.
void RestoreStates(int64_t blend, int64_t zbuf) {
  gfx.curBlend = -1;
  if (blend != -1) SetBlend(blend);
  gfx.curZBuf = -1;
  if (zbuf != -1) SelectZBuf(zbuf);
}

}  // namespace

DrawDevice& Gfx() { return gfx; }

int64_t ChooseDisplayMode(const gpu::DisplayMode* modes, uint32_t count) {
  double bestDiff = 10000.0;
  uint32_t bestW = 0;
  int64_t best = -1;
  for (uint32_t i = 0; i < count; ++i) {
    const gpu::DisplayMode& m = modes[i];
    // A mode of 0 by 0 has no ratio at all; it can never be nearer than another.
    if (m.width == 0 && m.height == 0) continue;
    const double d = std::fabs(static_cast<double>(m.width) / static_cast<double>(m.height) - platform::kWide);
    if (std::isless(d, bestDiff) || (d == bestDiff && m.width > bestW)) {
      bestDiff = d;
      bestW = m.width;
      best = i;
    }
  }
  return bestW == 0 ? -1 : best;
}

void SelectZBuf(int64_t kind) {
  if (kind != ZBufKind::Off) gfx.depthUsed = true;
  if (gfx.curZBuf == kind) return;
  FlushSprites();
  gfx.device->SetDepthStencilState(gfx.depthStates[kind]);
  gfx.device->SetRenderTargets(gfx.frameView, gfx.depthView);
  gfx.curZBuf = kind;
}

void ShowFlipped() {
  if (gfx.swapChain) gfx.swapChain->ShowPending();
}

bool ReadPresentedFrame(std::vector<uint8_t>& rgba, uint32_t& width, uint32_t& height) {
  return gfx.swapChain && gfx.swapChain->ReadPresented(rgba, &width, &height);
}

void InitDraw() {
  gfx.device = Made(gpu::Device::Create(MainWindow()));

  // The display's modes, into a block of the library's memory for the time of the choice.
  uint32_t count = 0;
  if (!gpu::GetDisplayModeList(MainWindow(), &count, nullptr) || count == 0) {
    InitFail("the display lists no modes");
  }
  auto* modes = static_cast<gpu::DisplayMode*>(AllocTagged(uint64_t{count} * sizeof(gpu::DisplayMode), nullptr));
  const bool listed = gpu::GetDisplayModeList(MainWindow(), &count, modes);
  const int64_t chosen = listed ? ChooseDisplayMode(modes, count) : -1;
  const gpu::DisplayMode mode = chosen >= 0 ? modes[chosen] : gpu::DisplayMode{};
  FreeBlock(modes);
  if (chosen < 0) InitFail("the display lists no usable mode");

  gfx.screenW = mode.width;
  gfx.screenH = mode.height;
  gfx.scaleX = static_cast<double>(gfx.screenW) / static_cast<double>(platform::kSpaceW);
  gfx.scaleY = static_cast<double>(gfx.screenH) / static_cast<double>(platform::kSpaceH);

  gfx.sampleCount = 1;
  gfx.sampleQuality = 0;
  for (uint32_t samples : {2u, 4u}) {
    uint32_t levels = 0;
    if (gfx.device->CheckMultisampleQualityLevels(gpu::Format::Rgba8, samples, &levels) && levels > 0) {
      gfx.sampleCount = samples;
      gfx.sampleQuality = levels - 1;
    }
  }

  gfx.swapChain = Made(gfx.device->CreateSwapChain(mode));
  {
    gpu::Ref<gpu::Texture> back = Made(gfx.swapChain->GetBuffer());
    gfx.backView = Made(gfx.device->CreateRenderTargetView(back));
  }

  const auto w = static_cast<uint32_t>(gfx.screenW), h = static_cast<uint32_t>(gfx.screenH);
  {
    gpu::TextureDesc desc{w, h, gpu::Format::Depth32F, gfx.sampleCount, gfx.sampleQuality,
                          gpu::kBindDepthStencil};
    gpu::Ref<gpu::Texture> depth = Made(gfx.device->CreateTexture2D(desc, nullptr, 0));
    gfx.depthView = Made(gfx.device->CreateDepthStencilView(depth));
    gfx.device->SetRenderTargets(gfx.backView, gfx.depthView);
  }
  {
    gpu::TextureDesc desc{w, h, gpu::Format::Rgba8, gfx.sampleCount, gfx.sampleQuality,
                          gpu::kBindRenderTarget | gpu::kBindShaderResource};
    gfx.frameTex = Made(gfx.device->CreateTexture2D(desc, nullptr, 0));
    gfx.frameView = Made(gfx.device->CreateRenderTargetView(gfx.frameTex));
    gfx.frameSrv = Made(gfx.device->CreateShaderResourceView(gfx.frameTex));
  }

  gfx.rectQuad = Made(gfx.device->CreateBuffer(sizeof kRectQuad, kRectQuad));
  LoadEffect(gfx.rect, u"Tavu/0000.lmd", 1, kRectLayout);
  // The batch's vertices and their buffer at their most from the start: drawing then
  // allocates nothing.
  gfx.sprites.vertices.resize(SpriteBatch::kMaxVertices);
  gfx.spriteVertices = Made(gfx.device->CreateBuffer(
      SpriteBatch::kMaxVertices * sizeof(SpriteVertex), gfx.sprites.vertices.data()));
  gfx.sprites.vertices.clear();
  LoadEffect(gfx.tex, u"Tavu/0001.lmd", 2, kSpriteLayout);
  LoadEffect(gfx.obj, u"Tavu/0002.lmd", 1, kObjLayout);
  gfx.screenQuad = Made(gfx.device->CreateBuffer(sizeof kScreenQuad, kScreenQuad));
  LoadEffect(gfx.screen, u"Tavu/0003.lmd", 2, kTexLayout);
  InitDraw3D();

  MakeStates();

  if (!StartFontLibrary()) InitFail("FreeType could not be started");

  ResetViewport();
  SelectZBuf(ZBufKind::Off);
  SetBlend(BlendKind::Alpha);

  Clear();
  Flip();
  ShowFlipped();  // the window is black from the start, not from the first frame's tick
  Clear();
}

void FreeDraw() {
  {
    // The record made goes here as a whole, in the order DrawDevice declares. The device
    // goes last and takes its context along while the window is still there: what the
    // program still holds (textures, meshes) is released later without it.
    DrawDevice made = std::exchange(gfx, DrawDevice{});
  }
  StopFontLibrary();
}

}  // namespace quarlo

using namespace quarlo;

extern "C" {

void Flip() {
  RequireStarted();
  FlushSprites();
  if (LeanFlip()) {
    gfx.swapChain->PresentTarget(gfx.frameTex, 1);
    return;
  }
  gpu::Device& d = *gfx.device;
  // Only this pass draws into the back buffer; under a part of the window the rest of it
  // shows black.
  if (!gfx.wholeViewport) {
    static constexpr float kNone[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    d.ClearRenderTarget(gfx.backView, kNone);
  }
  d.SetDepthStencilState(gfx.depthStates[ZBufKind::Off]);
  d.SetBlendState(gfx.blendStates[BlendKind::Opaque]);
  d.SetRenderTargets(gfx.backView, gfx.depthView);

  gfx.screen.var[1]->SetResource(gfx.frameSrv);
  gfx.screen.var[0]->SetFloatVector(gfx.filterColor);
  d.SetVertexBuffer(gfx.screenQuad, sizeof(Vertex6), 0);
  d.SetTopology(gpu::Topology::TriangleStrip);
  d.SetInputLayout(gfx.screen.layout[0]);
  gfx.screen.pass[gfx.filterKind]->Apply();
  d.Draw(4, 0);

  gfx.swapChain->Present(1);

  if (gfx.viewportX == -1.0) {
    ResetViewport();
  } else {
    SetViewport(gfx.viewportX, gfx.viewportY, gfx.viewportW, gfx.viewportH);
  }
  RestoreStates(gfx.curBlend, gfx.curZBuf);
}

// Under the whole viewport the opaque black rectangle covers the frame: one clear to opaque
// black does the same. The back buffer is cleared by Flip, the only pass that draws there.
void Clear() {
  RequireStarted();
  static constexpr float kNone[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  static constexpr float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  FlushSprites();
  if (gfx.depthUsed) {
    gfx.device->ClearDepth(gfx.depthView, 1.0f);
    gfx.depthUsed = false;
  }
  if (gfx.wholeViewport) {
    gfx.device->ClearRenderTarget(gfx.frameView, kBlack);
    return;
  }
  gfx.device->ClearRenderTarget(gfx.frameView, kNone);
  const int64_t blend = gfx.curBlend, zbuf = gfx.curZBuf;
  ApplyBlend(BlendKind::Opaque);
  DrawRect(0, 0, platform::kSpaceW, platform::kSpaceH, 0, 0, 0, 1);
  RestoreStates(blend, zbuf);
}

void SetViewport(double x, double y, double w, double h) {
  RequireStarted();
  FlushSprites();
  gfx.viewportX = x;
  gfx.viewportY = y;
  gfx.viewportW = w;
  gfx.viewportH = h;
  gfx.wholeViewport = false;
  gpu::Viewport v;
  v.x = TruncI32(x * gfx.scaleX);
  v.y = TruncI32(y * gfx.scaleY);
  v.width = static_cast<uint32_t>(TruncI64(w * gfx.scaleX));
  v.height = static_cast<uint32_t>(TruncI64(h * gfx.scaleY));
  gfx.device->SetViewport(v);
}

void ResetViewport() {
  RequireStarted();
  FlushSprites();
  gpu::Viewport v;
  v.width = static_cast<uint32_t>(gfx.screenW);
  v.height = static_cast<uint32_t>(gfx.screenH);
  gfx.device->SetViewport(v);
  gfx.viewportX = -1.0;
  gfx.wholeViewport = true;
}

// Kinds outside their tables are refused rather than looked up past the end.
void SetZBuf(int64_t kind) {
  RequireStarted();
  if (kind < 0 || kind >= ZBufKind::Count) ThrowErr(ErrCode::BadArg);
  SelectZBuf(kind);
}

void SetBlend(int64_t kind) {
  RequireStarted();
  if (kind < 0 || kind >= BlendKind::Count) ThrowErr(ErrCode::BadArg);
  if (gfx.curBlend == kind) return;
  FlushSprites();
  ApplyBlend(kind);
  gfx.curBlend = kind;
}

void SetFilter(int64_t kind, double r, double g, double b, double a) {
  RequireStarted();
  if (kind < 0 || kind > 1) ThrowErr(ErrCode::BadArg);
  gfx.filterKind = kind;
  gfx.filterColor[0] = static_cast<float>(r);
  gfx.filterColor[1] = static_cast<float>(g);
  gfx.filterColor[2] = static_cast<float>(b);
  gfx.filterColor[3] = static_cast<float>(a);
}

}  // extern "C"
