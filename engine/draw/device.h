// The graphics device on the main window: the frame every draw paints into, its
// presentation, the render states the drawing exports select, and the built-in effects.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <vector>

#include "platform/gpu.h"

namespace quarlo {

namespace ZBufKind {
inline constexpr int64_t Off = 0, Write = 1, Test = 2, Count = 3;
}
namespace BlendKind {
inline constexpr int64_t Alpha = 0, Opaque = 1, Add = 2, Sub = 3, Mul = 4, Count = 5;
}

// An effect's passes with the layouts made from them, and its variables by index.
template <int Passes, int Vars>
struct DrawEffect {
  platform::gpu::Effect* effect = nullptr;
  platform::gpu::EffectPass* pass[Passes] = {};
  platform::gpu::InputLayout* layout[Passes] = {};
  platform::gpu::EffectVariable* var[Vars] = {};
};

struct DrawDevice {
  platform::gpu::Device* device = nullptr;
  platform::gpu::SwapChain* swapChain = nullptr;
  platform::gpu::RenderTargetView* backView = nullptr;
  platform::gpu::Texture* frameTex = nullptr;  // FrameTarget
  platform::gpu::RenderTargetView* frameView = nullptr;
  platform::gpu::ShaderResourceView* frameSrv = nullptr;
  platform::gpu::DepthStencilView* depthView = nullptr;  // DepthBuffer
  platform::gpu::Buffer* rectQuad = nullptr;
  platform::gpu::Buffer* texQuad = nullptr;
  platform::gpu::Buffer* screenQuad = nullptr;
  DrawEffect<1, 2> rect;    // RectEffect
  DrawEffect<2, 5> tex;     // TexEffect
  DrawEffect<1, 12> obj;    // ObjEffect
  DrawEffect<2, 2> screen;  // ScreenEffect
  platform::gpu::DepthStencilState* depthStates[ZBufKind::Count] = {};
  platform::gpu::BlendState* blendStates[BlendKind::Count] = {};
  FT_Library freeType = nullptr;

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
void FreeDraw();  // releases whatever InitDraw made, in any state of completion

// The mode nearest 16:9, a tie going to the wider; among equals the first listed.
// -1 when none can be chosen (no modes, or the chosen one is 0 wide).
int64_t ChooseDisplayMode(const platform::gpu::DisplayMode* modes, uint32_t count);

// Depth selection of the drawing exports: applies kind k and binds the frame with the
// depth buffer, unless k is already in force.
void SelectZBuf(int64_t kind);

// At the frame's tick: shows the picture Flip left waiting where no vertical blank paces the
// window; nothing otherwise.
void ShowFlipped();

// The frame last presented, RGBA rows top first, at the display mode's size (tests).
bool ReadPresentedFrame(std::vector<uint8_t>& rgba, uint32_t& width, uint32_t& height);

}  // namespace quarlo
