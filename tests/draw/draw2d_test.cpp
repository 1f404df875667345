// Rectangles, sprites and turned sprites as they land in the presented frame, read back
// at a 1600 by 900 mode: one pixel per logical unit.
#include <cmath>
#include <numbers>

#include "draw_fixture.h"
#include "misc/fp_mode.h"
#include "support/fake_displays.h"

namespace quarlo::test {
namespace {

// Everything runs under the program's floating-point mode, as the game calls it.
class Draw2D : public ::testing::Test {
 protected:
  GameFpScope fp;
  Runtime rt;
};

TEST_F(Draw2D, TheFrameIsTheModesSizeAndStartsBlack) {
  Frame f = Present();
  ASSERT_EQ(f.width, 1600u);
  ASSERT_EQ(f.height, 900u);
  for (uint32_t y = 0; y < 900; y += 50) {
    for (uint32_t x = 0; x < 1600; x += 50) ASSERT_EQ(f.At(x, y), Black()) << x << ", " << y;
  }
}

TEST_F(Draw2D, RectanglesLandOnExactPixels) {
  DrawRect(100, 50, 200, 100, 1, 0, 0, 1);
  DrawRect(500, 100, -100, 50, 0, 1, 0, 1);  // x 400 to 500
  DrawRect(700, 300, 10, -20, 0, 0, 1, 1);   // y 280 to 300
  Frame f = Present();
  const struct {
    uint32_t x, y;
    Rgb colour;
  } cases[] = {
      {100, 50, Red()},   {299, 149, Red()},  {99, 50, Black()},  {300, 50, Black()},
      {100, 49, Black()}, {100, 150, Black()}, {400, 100, Green()}, {499, 149, Green()},
      {399, 100, Black()}, {500, 100, Black()}, {400, 150, Black()}, {700, 280, Blue()},
      {709, 299, Blue()}, {700, 279, Black()}, {700, 300, Black()}, {710, 290, Black()},
  };
  for (const auto& c : cases) EXPECT_EQ(f.At(c.x, c.y), c.colour) << c.x << ", " << c.y;
}

TEST_F(Draw2D, TheStartUpFilterShowsTheFrameUnchanged) {
  DrawRect(0, 0, 100, 100, 0.2, 0.4, 0.6, 1);
  DrawRect(100, 0, 100, 100, 1, 0.5, 0, 1);
  DrawRect(200, 0, 100, 100, 0.0039215686, 0.9960784, 0.5019608, 1);  // 1, 254, 128
  Frame f = Present();
  EXPECT_EQ(f.At(50, 50), (Rgb{51, 102, 153}));
  EXPECT_EQ(f.At(150, 50), (Rgb{255, 128, 0}));
  EXPECT_EQ(f.At(250, 50), (Rgb{1, 254, 128}));
}

TEST_F(Draw2D, EachBlendKindOverAKnownBackground) {
  // Background (0.2, 0.4, 0.6), source (0.8, 0.4, 0.2) at opacity 0.5.
  const double bg[3] = {0.2, 0.4, 0.6}, src[3] = {0.8, 0.4, 0.2}, a = 0.5;
  struct Case {
    int64_t kind;
    double (*mix)(double s, double d, double a);
  };
  const Case cases[] = {
      {BlendKind::Alpha, [](double s, double d, double a) { return s * a + d * (1 - a); }},
      {BlendKind::Opaque, [](double s, double, double) { return s; }},
      {BlendKind::Add, [](double s, double d, double a) { return std::min(1.0, s * a + d); }},
      {BlendKind::Sub, [](double s, double d, double a) { return std::max(0.0, d - s * a); }},
      {BlendKind::Mul, [](double s, double d, double) { return s * d; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    SetBlend(BlendKind::Opaque);
    DrawRect(0, 0, 1600, 900, bg[0], bg[1], bg[2], 1);
    SetBlend(c.kind);
    DrawRect(100, 100, 100, 100, src[0], src[1], src[2], a);
    Frame f = Present();
    Rgb want{};
    int* channel[3] = {&want.r, &want.g, &want.b};
    for (int i = 0; i < 3; ++i) *channel[i] = static_cast<int>(std::lround(255 * c.mix(src[i], bg[i], a)));
    EXPECT_TRUE(Near(f.At(150, 150), want)) << f.At(150, 150) << " wanted " << want;
    EXPECT_EQ(f.At(50, 50), (Rgb{51, 102, 153}));
  }
  SetBlend(BlendKind::Alpha);
}

TEST_F(Draw2D, OpacityAtOrBelowTheThresholdDrawsNothingAndChangesNoState) {
  SetZBuf(ZBufKind::Test);
  DrawRect(0, 0, 100, 100, 1, 1, 1, 0.05);
  DrawRect(100, 0, 100, 100, 1, 1, 1, 0);
  DrawRect(200, 0, 100, 100, 1, 1, 1, -3);
  EXPECT_EQ(Gfx().curZBuf, ZBufKind::Test);
  DrawRect(300, 0, 100, 100, 1, 1, 1, 0.0500001);
  EXPECT_EQ(Gfx().curZBuf, ZBufKind::Off);
  Frame f = Present();
  EXPECT_EQ(f.At(50, 50), Black());
  EXPECT_EQ(f.At(150, 50), Black());
  EXPECT_EQ(f.At(250, 50), Black());
  EXPECT_TRUE(Near(f.At(350, 50), (Rgb{13, 13, 13}))) << f.At(350, 50);
}

TEST_F(Draw2D, ColoursAndOpacityAreClamped) {
  DrawRect(0, 0, 100, 100, -0.5, 7, 0.5, 2);
  Frame f = Present();
  EXPECT_EQ(f.At(50, 50), (Rgb{0, 255, 128}));
}

// Which colour each quadrant of a 64 by 64 sprite drawn at (100, 100) shows.
struct Quadrants {
  Rgb topLeft, topRight, bottomLeft, bottomRight;
};

void ExpectQuadrants(const Frame& f, uint32_t x, uint32_t y, const Quadrants& q) {
  EXPECT_EQ(f.At(x + 16, y + 16), q.topLeft);
  EXPECT_EQ(f.At(x + 48, y + 16), q.topRight);
  EXPECT_EQ(f.At(x + 16, y + 48), q.bottomLeft);
  EXPECT_EQ(f.At(x + 48, y + 48), q.bottomRight);
}

const Quadrants kUpright{Red(), Green(), Blue(), White()};
const Quadrants kMirroredX{Green(), Red(), White(), Blue()};
const Quadrants kMirroredY{Blue(), White(), Red(), Green()};
const Quadrants kHalfTurn{White(), Blue(), Green(), Red()};

TEST_F(Draw2D, NegativeSourceOrDestinationSizesMirror) {
  TexRef t = LoadTestTex(rt, "quad.lmtex", QuadrantDds());
  struct Case {
    const char* what;
    double srcX, srcY, srcW, srcH, dstX, dstY, dstW, dstH;
    Quadrants shows;
  };
  const Case cases[] = {
      {"upright", 0, 0, 64, 64, 100, 100, 64, 64, kUpright},
      {"source read backwards", 64, 0, -64, 64, 100, 100, 64, 64, kMirroredX},
      {"destination flipped", 0, 0, 64, 64, 164, 100, -64, 64, kMirroredX},
      {"both negative: unmirrored", 64, 0, -64, 64, 164, 100, -64, 64, kUpright},
      {"source upside down", 0, 64, 64, -64, 100, 100, 64, 64, kMirroredY},
      {"destination upside down", 0, 0, 64, 64, 100, 164, 64, -64, kMirroredY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrawTex(t.get(), c.srcX, c.srcY, c.srcW, c.srcH, c.dstX, c.dstY, c.dstW, c.dstH, 1, 1, 1, 1);
    Frame f = Present();
    ExpectQuadrants(f, 100, 100, c.shows);
    EXPECT_EQ(f.At(99, 116), Black());
    EXPECT_EQ(f.At(164, 116), Black());
  }
}

TEST_F(Draw2D, SpritesAreTintedAndFadedByTheirColour) {
  TexRef t = LoadTestTex(rt, "white.lmtex", SolidDds(8, 8));
  DrawTex(t.get(), 0, 0, 8, 8, 0, 0, 100, 100, 1, 0.5, 0, 1);
  DrawTex(t.get(), 0, 0, 8, 8, 100, 0, 100, 100, 1, 1, 1, 0.5);
  Frame f = Present();
  EXPECT_TRUE(Near(f.At(50, 50), (Rgb{255, 128, 0}))) << f.At(50, 50);
  EXPECT_TRUE(Near(f.At(150, 50), (Rgb{128, 128, 128}))) << f.At(150, 50);
}

// Sprites wait to be drawn together; whatever comes between them must still land in the
// order it was asked for.
TEST_F(Draw2D, SpritesLandInCallOrderWhateverComesBetween) {
  TexRef white = LoadTestTex(rt, "white.lmtex", SolidDds(8, 8));
  TexRef quad = LoadTestTex(rt, "quad.lmtex", QuadrantDds());
  // Another texture, a rectangle and a turned sprite between sprites.
  DrawTex(white.get(), 0, 0, 8, 8, 0, 0, 100, 100, 1, 0, 0, 1);
  DrawTex(quad.get(), 0, 0, 64, 64, 50, 0, 64, 64, 1, 1, 1, 1);
  DrawTex(white.get(), 0, 0, 8, 8, 60, 0, 20, 20, 0, 0, 1, 1);
  DrawTex(white.get(), 0, 0, 8, 8, 0, 50, 40, 50, 0, 0, 1, 1);
  DrawRect(0, 60, 40, 40, 0, 1, 0, 1);
  DrawTex(white.get(), 0, 0, 8, 8, 0, 90, 20, 10, 1, 0, 0, 1);
  DrawTexRot(quad.get(), 0, 0, 64, 64, 200, 0, 64, 64, 0, 0, 0, 1, 1, 1, 1);
  DrawTex(white.get(), 0, 0, 8, 8, 210, 10, 10, 10, 0, 0, 1, 1);
  // A change of blend between two sprites of one texture: the first blends by alpha over
  // grey, the second adds.
  SetBlend(BlendKind::Opaque);
  DrawRect(300, 0, 200, 100, 0.4, 0.4, 0.4, 1);
  SetBlend(BlendKind::Alpha);
  DrawTex(white.get(), 0, 0, 8, 8, 300, 0, 100, 100, 1, 0, 0, 0.5);
  SetBlend(BlendKind::Add);
  DrawTex(white.get(), 0, 0, 8, 8, 400, 0, 100, 100, 1, 0, 0, 0.5);
  SetBlend(BlendKind::Alpha);
  // More sprites on one spot than a batch takes: the last drawn is on top.
  for (int i = 0; i <= 1200; ++i) {
    const double r = i % 2 == 0 ? 1.0 : 0.0;
    DrawTex(white.get(), 0, 0, 8, 8, 600, 0, 50, 50, r, 0, 1 - r, 1);
  }
  Frame f = Present();
  EXPECT_EQ(f.At(10, 10), Red());
  EXPECT_EQ(f.At(55, 10), Red());     // the quadrant sprite's red corner, over the red
  EXPECT_EQ(f.At(70, 10), Blue());    // the small sprite over the quadrant sprite
  EXPECT_EQ(f.At(105, 10), Green());  // the quadrant sprite's green corner
  EXPECT_EQ(f.At(20, 55), Blue());    // the sprite before the rectangle
  EXPECT_EQ(f.At(30, 80), Green());   // the rectangle over it
  EXPECT_EQ(f.At(10, 95), Red());     // the sprite after it, over the rectangle
  EXPECT_EQ(f.At(205, 5), Red());     // the turned sprite (no turn)
  EXPECT_EQ(f.At(215, 15), Blue());   // the sprite after it, on top
  EXPECT_TRUE(Near(f.At(350, 50), (Rgb{179, 51, 51}))) << f.At(350, 50);    // alpha
  EXPECT_TRUE(Near(f.At(450, 50), (Rgb{230, 102, 102}))) << f.At(450, 50);  // added
  EXPECT_EQ(f.At(625, 25), Red());
}

TEST_F(Draw2D, TurnedSprites) {
  TexRef t = LoadTestTex(rt, "quad.lmtex", QuadrantDds());
  DrawTex(t.get(), 0, 0, 64, 64, 100, 100, 64, 64, 1, 1, 1, 1);
  DrawTex(t.get(), 64, 0, -64, 64, 300, 100, 64, 64, 1, 1, 1, 1);
  Frame plain = Present();
  DrawTexRot(t.get(), 0, 0, 64, 64, 100, 100, 64, 64, 32, 32, 0, 1, 1, 1, 1);
  DrawTexRot(t.get(), 64, 0, -64, 64, 300, 100, 64, 64, 32, 32, 0, 1, 1, 1, 1);
  Frame turned = Present();
  ASSERT_EQ(plain.rgba.size(), turned.rgba.size());
  for (uint32_t y = 90; y < 175; ++y) {
    for (uint32_t x = 90; x < 375; ++x) {
      ASSERT_TRUE(Near(plain.At(x, y), turned.At(x, y))) << x << ", " << y;
    }
  }

  DrawTexRot(t.get(), 0, 0, 64, 64, 100, 100, 64, 64, 32, 32, std::numbers::pi, 1, 1, 1, 1);
  ExpectQuadrants(Present(), 100, 100, kHalfTurn);

  // A quarter turn goes clockwise on screen (from +x toward +y): the top left quadrant
  // moves to the top right. About the top-left corner, the sprite swings to its left.
  DrawTexRot(t.get(), 0, 0, 64, 64, 100, 100, 64, 64, 32, 32, std::numbers::pi / 2, 1, 1, 1, 1);
  DrawTexRot(t.get(), 0, 0, 64, 64, 400, 100, 64, 64, 0, 0, std::numbers::pi / 2, 1, 1, 1, 1);
  Frame q = Present();
  ExpectQuadrants(q, 100, 100, {Blue(), Red(), White(), Green()});
  EXPECT_EQ(q.At(400 - 16, 100 + 16), Red());
  EXPECT_EQ(q.At(400 - 48, 100 + 48), White());
  EXPECT_EQ(q.At(400 + 16, 100 + 16), Black());
}

TEST_F(Draw2D, AViewportSqueezesTheFrameUntilReset) {
  SetViewport(0, 0, 800, 450);
  DrawRect(0, 0, 1600, 900, 1, 0, 0, 1);  // fills the viewport only
  Frame squeezed = Present();
  // The frame (red in its top-left quarter) is shown in the same quarter of the window.
  EXPECT_EQ(squeezed.At(100, 100), Red());
  EXPECT_EQ(squeezed.At(399, 224), Red());
  EXPECT_EQ(squeezed.At(401, 100), Black());
  EXPECT_EQ(squeezed.At(100, 226), Black());
  EXPECT_EQ(squeezed.At(1000, 100), Black());

  ResetViewport();
  EXPECT_EQ(Gfx().viewportX, -1.0);
  DrawRect(0, 0, 1600, 900, 1, 0, 0, 1);
  Frame whole = Present();
  EXPECT_EQ(whole.At(0, 0), Red());
  EXPECT_EQ(whole.At(1599, 899), Red());
}

TEST_F(Draw2D, AViewportAtXMinusOneIsTakenForTheWholeTargetAtTheNextFlip) {
  SetViewport(-1, 0, 800, 450);
  Present();
  DrawRect(0, 0, 1600, 900, 0, 1, 0, 1);
  Frame f = Present();
  EXPECT_EQ(f.At(1599, 899), Green());
}

TEST_F(Draw2D, TheFilterTakesEffectAtTheNextFlip) {
  DrawRect(0, 0, 1600, 900, 0, 0, 1, 1);
  SetFilter(1, 1, 0, 0, 0.5);
  Frame tinted = Present();
  EXPECT_TRUE(Near(tinted.At(10, 10), (Rgb{128, 0, 128}))) << tinted.At(10, 10);
  SetFilter(0, 1, 0, 0, 0.5);
  DrawRect(0, 0, 1600, 900, 0, 0, 1, 1);
  EXPECT_EQ(Present().At(10, 10), Blue());
}

// The picture read back is the one presented, whatever is drawn or cleared after it, and a
// frame presented twice, or drawn on after presenting, is shown with all it holds.
TEST_F(Draw2D, ThePresentedPictureStaysWhatWasPresented) {
  auto read = [] {
    Frame f;
    EXPECT_TRUE(ReadPresentedFrame(f.rgba, f.width, f.height));
    return f;
  };
  DrawRect(0, 0, 100, 100, 1, 0, 0, 1);
  ::Flip();
  DrawRect(0, 0, 50, 50, 0, 1, 0, 1);  // after the present: not in the picture
  EXPECT_EQ(read().At(10, 10), Red());
  ::Clear();
  EXPECT_EQ(read().At(10, 10), Red());
  EXPECT_EQ(read().At(60, 60), Red());

  DrawRect(0, 0, 100, 100, 0, 0, 1, 1);
  ::Flip();
  ::Flip();
  EXPECT_EQ(read().At(10, 10), Blue());
  DrawRect(0, 0, 50, 50, 0, 1, 0, 1);
  ::Flip();  // the same frame with one more rectangle
  Frame both = read();
  EXPECT_EQ(both.At(10, 10), Green());
  EXPECT_EQ(both.At(60, 60), Blue());
  ::Clear();

  // Through the filter pass and back.
  DrawRect(0, 0, 100, 100, 1, 1, 1, 1);
  SetFilter(1, 0, 0, 0, 0);
  ::Flip();
  ::Clear();
  EXPECT_EQ(read().At(10, 10), White());
  SetFilter(0, 0, 0, 0, 0);
  EXPECT_EQ(Present().At(10, 10), Black());
}

// Once a picture has been read back, a frame presented through the back buffer stays the
// picture when the back buffer is drawn into before the next present.
TEST_F(Draw2D, AFrameReadBackOnceIsKeptApartFromTheBackBuffer) {
  SetFilter(1, 0, 0, 0, 0);  // every frame through the back buffer, unchanged
  Present();
  DrawRect(0, 0, 100, 100, 1, 0, 0, 1);
  ::Flip();
  static constexpr float kGreen[4] = {0, 1, 0, 1};
  Gfx().device->ClearRenderTarget(Gfx().backView, kGreen);
  Frame f;
  EXPECT_TRUE(ReadPresentedFrame(f.rgba, f.width, f.height));
  EXPECT_EQ(f.At(10, 10), Red());
  EXPECT_EQ(f.At(200, 200), Black());
  SetFilter(0, 0, 0, 0, 0);
}

// A present into a window leaves the viewport and the blend as they were, whether it blits
// the picture or draws it as a quad.
TEST(Present, LeavesTheViewportAndBlendInForce) {
  struct Restore {
    ~Restore() { UseWantedCapabilities(); }
  } restore;
  for (bool quad : {false, true}) {
    SCOPED_TRACE(quad);
    platform::gpu::Capabilities caps;
    caps.presentAsQuad = quad;
    caps.presentUnseenWindow = true;  // into the window, though no display shows it
    platform::gpu::OverrideCapabilities(&caps);
    GameFpScope fp;
    Runtime rt;
    // A viewport smaller than the window, which a present draws all over.
    SetViewport(0, 0, 400, 225);
    DrawRect(0, 0, 1600, 900, 1, 0, 0, 1);
    Gfx().swapChain->Present(0);
    DrawRect(0, 0, 1600, 900, 0, 0, 1, 0.5);
    // The frame is squeezed into the viewport once more on its way to the window: what was
    // drawn shows at 0 to 100 by 0 to 56.
    Frame f = Present();
    EXPECT_TRUE(Near(f.At(50, 25), (Rgb{128, 0, 128}))) << f.At(50, 25);
    EXPECT_EQ(f.At(105, 25), Black());
  }
}

// Depth written in one frame is gone in the next, as Clear leaves it.
TEST_F(Draw2D, ClearResetsDepthOnlyAfterItWasUsed) {
  SetZBuf(ZBufKind::Write);
  EXPECT_TRUE(Gfx().depthUsed);
  Present();
  EXPECT_FALSE(Gfx().depthUsed);
  DrawRect(0, 0, 10, 10, 1, 1, 1, 1);
  EXPECT_FALSE(Gfx().depthUsed);
}

TEST_F(Draw2D, AnyTwoDDrawTurnsDepthOffAgain) {
  TexRef t = LoadTestTex(rt, "white.lmtex", SolidDds(8, 8));
  SetZBuf(ZBufKind::Write);
  EXPECT_EQ(Gfx().curZBuf, ZBufKind::Write);
  DrawTex(t.get(), 0, 0, 8, 8, 0, 0, 8, 8, 1, 1, 1, 1);
  EXPECT_EQ(Gfx().curZBuf, ZBufKind::Off);
  SetZBuf(ZBufKind::Test);
  DrawTexRot(t.get(), 0, 0, 8, 8, 0, 0, 8, 8, 4, 4, 1, 1, 1, 1, 1);
  EXPECT_EQ(Gfx().curZBuf, ZBufKind::Off);
}

TEST(Draw2DMode, AViewportScalesToTheModesPixels) {
  std::optional<ScopedFakeDisplays> modes;
  modes.emplace(std::vector<platform::gpu::DisplayMode>{{1920, 1080, 60, 1, platform::gpu::Format::Rgba8, 0, 0}});
  Runtime rt;
  modes.reset();
  EXPECT_EQ(Gfx().screenW, 1920);
  EXPECT_EQ(Gfx().screenH, 1080);
  DrawRect(0, 0, 400, 225, 1, 1, 1, 1);     // pixels 0 to 480 by 0 to 270
  SetViewport(0, 0, 800, 450);              // pixels 0 to 960 by 0 to 540
  DrawRect(0, 0, 1600, 900, 1, 0, 0, 0.5);  // half red over the whole viewport
  ResetViewport();
  Frame f = Present();
  ASSERT_EQ(f.width, 1920u);
  EXPECT_TRUE(Near(f.At(479, 269), (Rgb{255, 128, 128}))) << f.At(479, 269);
  EXPECT_TRUE(Near(f.At(480, 100), (Rgb{128, 0, 0}))) << f.At(480, 100);
  EXPECT_TRUE(Near(f.At(959, 539), (Rgb{128, 0, 0}))) << f.At(959, 539);
  EXPECT_EQ(f.At(960, 100), Black());
  EXPECT_EQ(f.At(100, 540), Black());
}

}  // namespace
}  // namespace quarlo::test
