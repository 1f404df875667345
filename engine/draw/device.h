// The graphics device on the main window: the frame every draw paints into, its
// presentation, the render states the drawing exports select, and the built-in effects.
#pragma once


#include <cstdint>
#include <utility>
#include <vector>

#include "platform/gpu.h"

namespace quarlo {

namespace ZBufKind {
inline constexpr int64_t Off = 0, Write = 1, Test = 2, Count = 3;
}
namespace BlendKind {
inline constexpr int64_t Alpha = 0, Opaque = 1, Add = 2, Sub = 3, Mul = 4, Count = 5;
}

// An effect's passes with the layouts made from them, and its variables by index. The
// passes and variables belong to the effect.
template <int Passes, int Vars>
struct DrawEffect {
  platform::gpu::Ref<platform::gpu::Effect> effect;
  platform::gpu::EffectPass* pass[Passes] = {};
  platform::gpu::Ref<platform::gpu::InputLayout> layout[Passes];
  platform::gpu::EffectVariable* var[Vars] = {};
};

// One vertex of a batched textured quad: the corner as the unit quad has it, then the
// quad's own values (the tex effect's inputs, in its order).
struct SpriteVertex {
  float x, y, u, v;
  float placement[4], source[4], colour[4], rotation[4];
};

// DrawTex calls waiting to be drawn as one: consecutive quads of one texture and pass, the
// device's states unchanged since the first. FlushSprites draws them.
struct SpriteBatch {
  // Vertices a batch takes before it is drawn anyway: 512 quads of six. Reserved at the
  // start, so that drawing allocates nothing.
  static constexpr size_t kMaxVertices = 512 * 6;
  platform::gpu::Ref<platform::gpu::ShaderResourceView> view;
  int pass = 0;
  bool opaque = false;  // drawn without blending (see DrawTex)
  std::vector<SpriteVertex> vertices;
};

// Members go in the reverse order of their declaration (FreeDraw lets the whole record go):
// the device is declared first so that it goes last, after everything made on it.
struct DrawDevice {
  platform::gpu::Ref<platform::gpu::Device> device;
  platform::gpu::Ref<platform::gpu::SwapChain> swapChain;
  platform::gpu::Ref<platform::gpu::RenderTargetView> backView;
  platform::gpu::Ref<platform::gpu::Texture> frameTex;  // FrameTarget
  platform::gpu::Ref<platform::gpu::RenderTargetView> frameView;
  platform::gpu::Ref<platform::gpu::ShaderResourceView> frameSrv;
  platform::gpu::Ref<platform::gpu::DepthStencilView> depthView;  // DepthBuffer
  platform::gpu::Ref<platform::gpu::Buffer> rectQuad;
  platform::gpu::Ref<platform::gpu::Buffer> spriteVertices;  // the batch's, rewritten each draw
  platform::gpu::Ref<platform::gpu::Buffer> screenQuad;
  DrawEffect<1, 2> rect;    // RectEffect
  DrawEffect<2, 1> tex;     // TexEffect
  DrawEffect<1, 12> obj;    // ObjEffect
  DrawEffect<2, 2> screen;  // ScreenEffect
  platform::gpu::Ref<platform::gpu::DepthStencilState> depthStates[ZBufKind::Count];
  platform::gpu::Ref<platform::gpu::BlendState> blendStates[BlendKind::Count];
  SpriteBatch sprites;  // holds its texture: goes before the device

  int64_t screenW = 0, screenH = 0;
  double scaleX = 0.0, scaleY = 0.0;
  uint32_t sampleCount = 1, sampleQuality = 0;
  int64_t curZBuf = -1, curBlend = -1;
  double viewportX = -1.0, viewportY = 0.0, viewportW = 0.0, viewportH = 0.0;
  int64_t filterKind = 0;
  float filterColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  // The device viewport covers the whole target: ResetViewport's, not SetViewport's.
  bool wholeViewport = false;
  // The depth buffer may hold more than the cleared depth: a draw with depth on ran since.
  bool depthUsed = true;
};

DrawDevice& Gfx();

void InitDraw();  // raises 3005 or 3006
void FreeDraw();  // lets go whatever InitDraw made, in any state of completion

// The mode nearest 16:9, a tie going to the wider; among equals the first listed.
// -1 when none can be chosen (no modes, or the chosen one is 0 wide).
int64_t ChooseDisplayMode(const platform::gpu::DisplayMode* modes, uint32_t count);

// Draws the DrawTex calls still waiting. Whatever else draws, or changes what a draw uses,
// calls it first, so that everything lands in the order it was asked for.
void FlushSprites();

// Depth selection of the drawing exports: applies kind k and binds the frame with the
// depth buffer, unless k is already in force.
void SelectZBuf(int64_t kind);

// At the frame's tick: shows the picture Flip left waiting where no vertical blank paces the
// window; nothing otherwise.
void ShowFlipped();

// The frame last presented, RGBA rows top first, at the display mode's size (tests).
bool ReadPresentedFrame(std::vector<uint8_t>& rgba, uint32_t& width, uint32_t& height);

}  // namespace quarlo
