// Meshes on the screen, read back from the presented frame: where the camera puts them,
// how the lights shade them, depth between meshes, textures, skinned meshes in their bind
// pose, and 2D drawn over 3D.
#include <cmath>

#include "draw_fixture.h"
#include "mesh_fixture.h"

namespace quarlo::test {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr uint32_t kMidX = 800, kMidY = 450;  // the middle of the 1600 by 900 frame

int Brightness(const Rgb& c) { return c.r + c.g + c.b; }

MeshFile Static(MeshElement e) {
  MeshFile f;
  f.elements = {std::move(e)};
  return f;
}

class MeshPictureTest : public ::testing::Test {
 protected:
  Runtime rt;
  ObjRef cube = LoadTestObj(rt, "cube.lmobj", Static(Cube(100)));
  ObjRef square = LoadTestObj(rt, "square.lmobj", Static(Square(100)));

  // Lights that show a texture's own colours: white ambient light from every side, the
  // directional light black.
  void FlatLight() {
    SetAmbLight(1, 1, 1, 1, 1, 1);
    SetDirLight(0, 0, -1, 0, 0, 0);
  }

  // Places a mesh at the point the start-up camera looks at, plus an offset in depth.
  void Place(Obj* o, double dz = 0, double scale = 1) {
    MoveObjReset(o);
    MoveObjScale(o, scale, scale, scale);
    MoveObjTrans(o, 800, 900, 800 + dz);
  }
};

TEST_F(MeshPictureTest, ACubeAtTheLookAtPointIsDrawnCentred) {
  Place(cube.get());
  DrawObj(cube.get(), nullptr, nullptr, 0);
  const Frame f = Present();
  ASSERT_EQ(f.width, 1600u);
  uint32_t left = f.width, right = 0, top = f.height, bottom = 0;
  for (uint32_t y = 0; y < f.height; ++y) {
    for (uint32_t x = 0; x < f.width; ++x) {
      if (f.At(x, y) == Black()) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  ASSERT_LE(left, right) << "nothing drawn";
  // The front face, 100 units nearer than the target: 100 / (700 · tan(π/8)) of half the
  // frame's height on each side of the middle, about 155 pixels.
  EXPECT_NEAR((left + right) / 2.0, kMidX - 0.5, 1.0);
  EXPECT_NEAR((top + bottom) / 2.0, kMidY - 0.5, 1.0);
  EXPECT_NEAR(right - left + 1, 310, 3);
  EXPECT_NEAR(bottom - top + 1, 310, 3);
}

TEST_F(MeshPictureTest, TheFaceTurnedTowardTheLightIsBrighter) {
  // Turned by 45 degrees about the vertical: one face shows on each side of the middle,
  // the right one facing +x, where the light comes from.
  MoveObjRotY(cube.get(), kPi / 4);
  MoveObjTrans(cube.get(), 800, 900, 800);
  SetDirLight(-1, 0, 0, 0.7, 0.7, 0.7);
  DrawObj(cube.get(), nullptr, nullptr, 0);
  Frame f = Present();
  const Rgb lit = f.At(kMidX + 50, kMidY), unlit = f.At(kMidX - 50, kMidY);
  EXPECT_GT(Brightness(lit), Brightness(unlit) + 100) << lit << " " << unlit;
  EXPECT_NE(unlit, Black());  // the ambient light still reaches it

  // The other way round when the light comes from -x.
  SetDirLight(1, 0, 0, 0.7, 0.7, 0.7);
  DrawObj(cube.get(), nullptr, nullptr, 0);
  f = Present();
  EXPECT_LT(Brightness(f.At(kMidX + 50, kMidY)), Brightness(f.At(kMidX - 50, kMidY)) - 100);
}

TEST_F(MeshPictureTest, ANearerMeshHidesAFartherOneInEitherOrder) {
  FlatLight();
  TexRef red = LoadTestTex(rt, "red.lmtex", SolidDds(16, 16, kRed565));
  TexRef green = LoadTestTex(rt, "green.lmtex", SolidDds(16, 16, kGreen565));
  auto drawNear = [&] {
    Place(square.get(), 50, 0.5);
    DrawObj(square.get(), red.get(), nullptr, 0);
  };
  auto drawFar = [&] {
    Place(square.get(), -100, 1.5);
    DrawObj(square.get(), green.get(), nullptr, 0);
  };
  for (bool nearFirst : {true, false}) {
    SCOPED_TRACE(nearFirst ? "near first" : "far first");
    if (nearFirst) {
      drawNear();
      drawFar();
    } else {
      drawFar();
      drawNear();
    }
    const Frame f = Present();
    EXPECT_TRUE(Near(f.At(kMidX, kMidY), Red(), 2)) << f.At(kMidX, kMidY);
    EXPECT_TRUE(Near(f.At(kMidX + 120, kMidY), Green(), 2)) << f.At(kMidX + 120, kMidY);
  }
}

TEST_F(MeshPictureTest, APointLightOfReachZeroChangesNothing) {
  Place(cube.get());
  DrawObj(cube.get(), nullptr, nullptr, 0);
  const Frame plain = Present();

  SetLight(0, 800, 900, 1000, 0, 1, 1, 1);
  DrawObj(cube.get(), nullptr, nullptr, 0);
  EXPECT_TRUE(Present().rgba == plain.rgba);

  // With a reach of 500 it lights the front face 100 units away.
  SetLight(0, 800, 900, 1000, 500, 1, 1, 1);
  DrawObj(cube.get(), nullptr, nullptr, 0);
  const Frame lit = Present();
  EXPECT_GT(Brightness(lit.At(kMidX, kMidY)), Brightness(plain.At(kMidX, kMidY)) + 150);
  // UnsetLight puts it out again.
  UnsetLight(0);
  DrawObj(cube.get(), nullptr, nullptr, 0);
  EXPECT_TRUE(Present().rgba == plain.rgba);
}

TEST_F(MeshPictureTest, TexturesColourTheSurfaceTheSecondMultiplied) {
  FlatLight();
  TexRef quadrants = LoadTestTex(rt, "quadrants.lmtex", QuadrantDds());
  TexRef red = LoadTestTex(rt, "red.lmtex", SolidDds(16, 16, kRed565));
  Place(square.get());
  const uint32_t d = 60;  // well inside each quarter of the square, about 136 pixels wide
  auto quarters = [&](const Frame& f) {
    return std::vector<Rgb>{f.At(kMidX - d, kMidY - d), f.At(kMidX + d, kMidY - d),
                            f.At(kMidX - d, kMidY + d), f.At(kMidX + d, kMidY + d)};
  };
  auto expect = [&](const std::vector<Rgb>& got, const std::vector<Rgb>& want) {
    for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(Near(got[i], want[i], 2)) << i << ": " << got[i];
  };

  DrawObj(square.get(), quadrants.get(), nullptr, 0);
  expect(quarters(Present()), {Red(), Green(), Blue(), White()});

  DrawObj(square.get(), quadrants.get(), red.get(), 0);
  expect(quarters(Present()), {Red(), Black(), Black(), Red()});

  // Null textures leave the last ones in place.
  DrawObj(square.get(), nullptr, nullptr, 0);
  expect(quarters(Present()), {Red(), Black(), Black(), Red()});
}

TEST_F(MeshPictureTest, ASkinnedMeshDrawsAsTheSameTrianglesSavedStatic) {
  // The cube turned, so three faces with three shades show.
  MeshElement skinnedCube = Cube(100);
  for (size_t i = 0; i < skinnedCube.vertices.size(); ++i) {
    MeshVertex& v = skinnedCube.vertices[i];
    for (int k = 0; k < 4; ++k) v.joints[k] = static_cast<int64_t>((i + k) % 4);
    v.weights[0] = 0.5;
    v.weights[1] = 0.25;
    v.weights[2] = 0.25;
  }
  ObjRef skinned = LoadTestObj(rt, "skinned.lmobj", SkinnedMesh(4, {skinnedCube}));
  auto draw = [&](Obj* o) {
    MoveObjSRT(o, 1, 1, 1, 0.5, 0.7, 0, 800, 900, 800);
    DrawObj(o, nullptr, nullptr, 0);
    return Present();
  };
  const Frame plain = draw(cube.get());
  const Frame bind = draw(skinned.get());
  EXPECT_NE(plain.At(kMidX, kMidY), Black());
  EXPECT_TRUE(bind.rgba == plain.rgba);
}

TEST_F(MeshPictureTest, TwoDDrawnAfterThreeDLiesOverIt) {
  Place(cube.get());
  DrawObj(cube.get(), nullptr, nullptr, 0);
  DrawRect(kMidX - 20, kMidY - 20, 40, 40, 0, 0, 1, 1);
  const Frame f = Present();
  EXPECT_EQ(f.At(kMidX, kMidY), Blue());
  EXPECT_NE(f.At(kMidX + 50, kMidY), Blue());
  EXPECT_NE(f.At(kMidX + 50, kMidY), Black());
}

}  // namespace
}  // namespace quarlo::test
