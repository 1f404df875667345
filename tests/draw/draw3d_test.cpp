// The 3D state and the mesh's matrices: start values, the order transforms apply in, the
// look-at placements and their degenerate cases, the camera, the lights, and degenerate
// input under the program's floating-point mode.
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "draw/draw3d.h"
#include "mesh_fixture.h"
#include "misc/fp_mode.h"

namespace quarlo::test {
namespace {

constexpr double kPi = 3.141592653589793;

// A point or direction in three doubles, read and written only through Map and ExpectNear.
struct P3 {
  double x, y, z;
};

// M · (p, w) for a point (w = 1) or a direction (w = 0).
P3 Map(const double* m, P3 p, double w = 1.0) {
  // Reads m as a row-major 4×4 and uses only its first three rows, with no perspective divide; w =
  // 0 drops the translation column m[3], m[7], m[11]. After Trans(10,0,0) then Scale(2), m[0] = 2
  // and m[3] = 20, so (1,0,0) maps to 2 + 20 = 22.
  return {m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3] * w,
          m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7] * w,
          m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11] * w};
}

// A tolerance of 0 demands exact equality, used where no rounding is expected.
void ExpectNear(P3 got, P3 want, double tolerance = 1e-9) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.z, want.z, tolerance);
}

// Exact comparison of all 16 elements, so want must hold at least 16 values and each must be the
// very double the code produces.
void ExpectMatrix(const double* got, const std::vector<double>& want) {
  for (int i = 0; i < 16; ++i) EXPECT_EQ(got[i], want[static_cast<size_t>(i)]) << "element " << i;
}

// Compares bytes, so +0 and −0 differ while identical NaN bit patterns match; used where nothing
// may be written at all.
bool SameMatrix(const double* a, const double* b) {
  return std::memcmp(a, b, 16 * sizeof(double)) == 0;
}

// Row-major 4×4 identity.
const std::vector<double> kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Members initialise in declaration order, so rt exists before o is loaded into it.
class Draw3DTest : public ::testing::Test {
 protected:
  Runtime rt;
  // An immediately invoked lambda builds a mesh file with one triangle element.
  ObjRef o = LoadTestObj(rt, "tri.lmobj", [] {
    MeshFile f;
    f.elements = {Triangle()};
    return f;
  }());
  // A reference to the 3D state; tests read its matrices and light arrays directly.
  Draw3D& s = Scene3D();
};

TEST_F(Draw3DTest, StartValuesAreExact) {
  // The eye at (800, 900, 1600) with no rotation. In projMat, element 5 is 1/tan(π/8) for a 45°
  // field of view, and element 0 is that divided by 1600/900; elements 10 and 11 come from near
  // 0.01 and far 1000.
  ExpectMatrix(s.viewMat, {1, 0, 0, -800, 0, 1, 0, -900, 0, 0, 1, -1600, 0, 0, 0, 1});
  ExpectMatrix(s.projMat, {1.3579951288348662, 0, 0, 0, 0, 2.414213562373095, 0, 0, 0, 0,
                           -1.000020000200002, -0.02000020000200002, 0, 0, -1, 0});
  double viewProj[16];
  // viewProjMat must equal proj · view in that order, bit for bit.
  MulMat(viewProj, s.projMat, s.viewMat);
  ExpectMatrix(s.viewProjMat, std::vector<double>(viewProj, viewProj + 16));
  EXPECT_EQ(std::vector<double>(s.eyePos, s.eyePos + 4), (std::vector<double>{800, 900, 1600, 1}));
  // The start light direction is (−1, −1, 1)/√3; EXPECT_DOUBLE_EQ allows a few ULPs for the
  // normalisation.
  const double third = 1.0 / std::sqrt(3.0);
  const std::vector<std::vector<double>> vectors = {
      {s.ambColor1[0], s.ambColor1[1], s.ambColor1[2], s.ambColor1[3]},
      {s.ambColor2[0], s.ambColor2[1], s.ambColor2[2], s.ambColor2[3]},
      {s.dirLightColor[0], s.dirLightColor[1], s.dirLightColor[2], s.dirLightColor[3]}};
  EXPECT_EQ(vectors[0], (std::vector<double>{0.1, 0.15, 0.2, 0}));
  EXPECT_EQ(vectors[1], (std::vector<double>{0.2, 0.15, 0.1, 0}));
  EXPECT_EQ(vectors[2], (std::vector<double>{0.7, 0.7, 0.7, 0}));
  EXPECT_DOUBLE_EQ(s.dirLightDir[0], -third);
  EXPECT_DOUBLE_EQ(s.dirLightDir[1], -third);
  EXPECT_DOUBLE_EQ(s.dirLightDir[2], third);
  EXPECT_EQ(s.dirLightDir[3], 0.0);
  for (int i = 0; i < 4; ++i) {
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(s.pointLightPos[i][k], 0.0);
      EXPECT_EQ(s.pointLightColor[i][k], 0.0);
    }
  }
}

// The destination may alias either factor, so MulMat must not overwrite an element it still has to
// read.
TEST_F(Draw3DTest, MulMatMayWriteOverEitherFactor) {
  double a[16], b[16], want[16];
  for (int i = 0; i < 16; ++i) {
    a[i] = i + 1;
    b[i] = 16 - i;
  }
  MulMat(want, a, b);
  // Row 0 of a (1,2,3,4) times column 0 of b (16,12,8,4) gives 80, which confirms dst = a · b on
  // row-major storage.
  EXPECT_EQ(want[0], 1 * 16 + 2 * 12 + 3 * 8 + 4 * 4);
  double dstA[16], dstB[16];
  std::memcpy(dstA, a, sizeof a);
  std::memcpy(dstB, b, sizeof b);
  MulMat(dstA, dstA, b);
  MulMat(dstB, a, dstB);
  EXPECT_TRUE(SameMatrix(dstA, want));
  EXPECT_TRUE(SameMatrix(dstB, want));
}

// Each call multiplies onto the left: translating then scaling maps x = 1 to 2·(1 + 10) = 22,
// while the reverse order gives 2·1 + 10 = 12.
TEST_F(Draw3DTest, LaterTransformsApplyAfterEarlierOnes) {
  MoveObjTrans(o.get(), 10, 0, 0);
  MoveObjScale(o.get(), 2, 2, 2);
  ExpectNear(Map(o->world, {1, 0, 0}), {22, 0, 0}, 0);
  MoveObjReset(o.get());
  ExpectMatrix(o->world, kIdentity);
  MoveObjScale(o.get(), 2, 2, 2);
  MoveObjTrans(o.get(), 10, 0, 0);
  ExpectNear(Map(o->world, {1, 0, 0}), {12, 0, 0}, 0);
  // The normal matrix takes the inverse scale and never the translation.
  ExpectMatrix(o->normal, {0.5, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 1});
}

// Right-handed turns: about Z, x goes to y; about X, y goes to z; about Y, z goes to x. The
// tolerance covers cos(π/2) not being exactly zero.
TEST_F(Draw3DTest, RotationsTurnTheAxesTheRightWay) {
  MoveObjRotZ(o.get(), kPi / 2);
  ExpectNear(Map(o->world, {1, 0, 0}), {0, 1, 0});
  ExpectNear(Map(o->normal, {1, 0, 0}, 0), {0, 1, 0});
  MoveObjReset(o.get());
  MoveObjRotX(o.get(), kPi / 2);
  ExpectNear(Map(o->world, {0, 1, 0}), {0, 0, 1});
  MoveObjReset(o.get());
  MoveObjRotY(o.get(), kPi / 2);
  ExpectNear(Map(o->world, {0, 0, 1}), {1, 0, 0});
}

// SRT equals scale, then X, Y and Z rotations, then translation, applied one after another; 1e-12
// allows the fused and stepwise forms to round differently.
TEST_F(Draw3DTest, SrtIsTheProductOfItsParts) {
  ObjRef parts = LoadTestObj(rt, "parts.lmobj", [] {
    MeshFile f;
    f.elements = {Triangle()};
    return f;
  }());
  MoveObjSRT(o.get(), 2, 3, 0.5, 0.3, -1.1, 2.5, 7, -8, 9);
  MoveObjScale(parts.get(), 2, 3, 0.5);
  MoveObjRotX(parts.get(), 0.3);
  MoveObjRotY(parts.get(), -1.1);
  MoveObjRotZ(parts.get(), 2.5);
  MoveObjTrans(parts.get(), 7, -8, 9);
  for (int i = 0; i < 16; ++i) {
    EXPECT_NEAR(o->world[i], parts->world[i], 1e-12) << i;
    EXPECT_NEAR(o->normal[i], parts->normal[i], 1e-12) << i;
  }
}

TEST_F(Draw3DTest, LookAtPointsLocalZAtTheTarget) {
  const P3 pos{10, 20, 30}, at{-5, 40, 12}, up{0.2, 1, 0.1};
  // at − pos = (−15, 20, −18), so the length is √949.
  const double len = std::sqrt(15.0 * 15 + 20 * 20 + 18 * 18);
  const P3 toward{(at.x - pos.x) / len, (at.y - pos.y) / len, (at.z - pos.z) / len};

  // False means success; the degenerate cases below return true.
  EXPECT_FALSE(MoveObjTransLook(o.get(), pos.x, pos.y, pos.z, at.x, at.y, at.z, up.x, up.y, up.z));
  ExpectNear(Map(o->world, {0, 0, 0}), pos, 0);
  ExpectNear(Map(o->world, {0, 0, 1}, 0), toward);
  // Local +Y is up made perpendicular to the line of sight, on up's side.
  const P3 y = Map(o->world, {0, 1, 0}, 0);
  EXPECT_NEAR(y.x * toward.x + y.y * toward.y + y.z * toward.z, 0, 1e-12);
  EXPECT_GT(y.x * up.x + y.y * up.y + y.z * up.z, 0);
  ExpectNear(Map(o->normal, {0, 0, 0}), {0, 0, 0}, 0);  // no translation

  // The fixed form keeps up exactly (a unit vector stays as it is) and turns forward.
  MoveObjReset(o.get());
  // With up (0,1,0), forward drops its y part: (−15, 0, −18) / hypot(15, 18).
  EXPECT_FALSE(MoveObjTransLookFix(o.get(), pos.x, pos.y, pos.z, at.x, at.y, at.z, 0, 1, 0));
  ExpectNear(Map(o->world, {0, 1, 0}, 0), {0, 1, 0}, 0);
  const P3 w = Map(o->world, {0, 0, 1}, 0);
  EXPECT_EQ(w.y, 0.0);
  const double flat = std::hypot(toward.x, toward.z);
  ExpectNear(w, {toward.x / flat, 0, toward.z / flat});

  // The camera forms look at the eye point.
  MoveObjReset(o.get());
  // From (800, 900, 0) the start eye (800, 900, 1600) lies straight along +z.
  EXPECT_FALSE(MoveObjTransLookCamera(o.get(), 800, 900, 0, 0, 1, 0));
  ExpectNear(Map(o->world, {0, 0, 1}, 0), {0, 0, 1});
  MoveObjReset(o.get());
  // The eye is straight above along +y; the fixed form keeps local y on the given up (+z) and
  // turns forward onto +y.
  EXPECT_FALSE(MoveObjTransLookCameraFix(o.get(), 800, 0, 1600, 0, 0, 1));
  ExpectNear(Map(o->world, {0, 1, 0}, 0), {0, 0, 1}, 0);
  ExpectNear(Map(o->world, {0, 0, 1}, 0), {0, 1, 0});
}

// Each case leaves no usable frame: target equal to position, zero up, or up parallel or
// antiparallel to the line of sight. The camera forms put the eye at (5, 6, 7), the same target
// the other forms use.
TEST_F(Draw3DTest, DegenerateLookAtReturnsTrueAndChangesNothing) {
  using Look = std::function<bool(double, double, double, double, double, double)>;
  // Each form with a position, a target (the eye point for the camera forms) and an up.
  const std::vector<std::pair<const char*, Look>> forms = {
      {"plain", [&](double x, double y, double z, double ux, double uy, double uz) {
         return MoveObjTransLook(o.get(), x, y, z, 5, 6, 7, ux, uy, uz);
       }},
      {"fix", [&](double x, double y, double z, double ux, double uy, double uz) {
         return MoveObjTransLookFix(o.get(), x, y, z, 5, 6, 7, ux, uy, uz);
       }},
      {"camera", [&](double x, double y, double z, double ux, double uy, double uz) {
         SetCamera(5, 6, 7, 0, 0, 0, 0, 1, 0);
         return MoveObjTransLookCamera(o.get(), x, y, z, ux, uy, uz);
       }},
      {"camera fix", [&](double x, double y, double z, double ux, double uy, double uz) {
         SetCamera(5, 6, 7, 0, 0, 0, 0, 1, 0);
         return MoveObjTransLookCameraFix(o.get(), x, y, z, ux, uy, uz);
       }},
  };
  struct Case {
    const char* what;
    double x, y, z, ux, uy, uz;
  };
  const Case cases[] = {
      {"target at the position", 5, 6, 7, 0, 1, 0},
      {"zero up", 0, 0, 0, 0, 0, 0},
      {"up along the line of sight", 5, 6, 0, 0, 0, 3},
      {"up against the line of sight", 5, 0, 7, 0, -2, 0},
  };
  // A non-identity start, so an untouched matrix is told apart from a reset.
  MoveObjSRT(o.get(), 2, 2, 2, 0.1, 0.2, 0.3, 1, 2, 3);
  double world[16], normal[16];
  std::memcpy(world, o->world, sizeof world);
  std::memcpy(normal, o->normal, sizeof normal);
  for (const auto& [form, look] : forms) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(form) + ": " + c.what);
      EXPECT_TRUE(look(c.x, c.y, c.z, c.ux, c.uy, c.uz));
      EXPECT_TRUE(SameMatrix(o->world, world));
      EXPECT_TRUE(SameMatrix(o->normal, normal));
    }
  }
}

TEST_F(Draw3DTest, SetCameraKeepsTheEyeOfADegenerateCall) {
  double view[16], viewProj[16];
  std::memcpy(view, s.viewMat, sizeof view);
  std::memcpy(viewProj, s.viewProjMat, sizeof viewProj);
  // A degenerate call returns true, yet the eye of the last call is still stored; the view and
  // view-projection matrices keep their earlier values.
  EXPECT_TRUE(SetCamera(1, 2, 3, 1, 2, 3, 0, 1, 0));
  EXPECT_TRUE(SetCamera(0, 5, 0, 0, 0, 0, 0, 1, 0));  // up along the line of sight
  EXPECT_TRUE(SameMatrix(s.viewMat, view));
  EXPECT_TRUE(SameMatrix(s.viewProjMat, viewProj));
  EXPECT_EQ(s.eyePos[0], 0.0);
  EXPECT_EQ(s.eyePos[1], 5.0);
  EXPECT_EQ(s.eyePos[3], 1.0);
  // The look-at forms already use the new eye point.
  EXPECT_FALSE(MoveObjTransLookCamera(o.get(), 0, 0, 0, 1, 0, 0));
  ExpectNear(Map(o->world, {0, 0, 1}, 0), {0, 1, 0});

  // A camera looking down -x from the right: the view puts the eye at the origin and the
  // target straight ahead on -z.
  EXPECT_FALSE(SetCamera(100, 0, 0, 0, 0, 0, 0, 1, 0));
  ExpectNear(Map(s.viewMat, {100, 0, 0}), {0, 0, 0});
  ExpectNear(Map(s.viewMat, {0, 0, 0}), {0, 0, -100});
  ExpectNear(Map(s.viewMat, {100, 1, 0}), {0, 1, 0});
}

TEST_F(Draw3DTest, LightsTakeTheirIndexAndKeepTheRestWhenUnset) {
  // Only indices 0 to 3 are accepted; 4, −1 and the smallest int64 raise BadArg with no text, from
  // both SetLight and UnsetLight.
  for (int64_t index : {int64_t{4}, int64_t{-1}, std::numeric_limits<int64_t>::min()}) {
    SCOPED_TRACE(index);
    auto raised = Catch([&] { SetLight(index, 1, 2, 3, 4, 5, 6, 7); });
    ASSERT_TRUE(raised.has_value());
    EXPECT_EQ(raised->code, ErrCode::BadArg);
    EXPECT_FALSE(raised->text.has_value());
    EXPECT_RAISES(ErrCode::BadArg, UnsetLight(index));
  }
  // The fifth argument, the reach, lands in index 3 of the colour.
  SetLight(2, 1, 2, 3, 50, 1, 1, 1);
  EXPECT_EQ(s.pointLightColor[2][3], 50.0);
  // UnsetLight zeroes only the reach; position and colour stay, and the position's fourth element
  // is 0.
  UnsetLight(2);
  const std::vector<double> pos(s.pointLightPos[2], s.pointLightPos[2] + 4);
  const std::vector<double> colour(s.pointLightColor[2], s.pointLightColor[2] + 4);
  EXPECT_EQ(pos, (std::vector<double>{1, 2, 3, 0}));
  EXPECT_EQ(colour, (std::vector<double>{1, 1, 1, 0}));

  SetAmbLight(1, 2, 3, 4, 5, 6);
  EXPECT_EQ(s.ambColor1[2], 3.0);
  EXPECT_EQ(s.ambColor2[0], 4.0);
  // The direction is stored negated and made unit length: (0, −2, 0) becomes (0, 1, 0). The colour
  // is stored as given.
  SetDirLight(0, -2, 0, 0.5, 0.25, 1);
  EXPECT_EQ(s.dirLightDir[1], 1.0);
  EXPECT_EQ(s.dirLightColor[1], 0.25);
}

TEST_F(Draw3DTest, AZeroLightDirectionIsRefusedAndChangesNothing) {
  double dir[4], colour[4];
  std::memcpy(dir, s.dirLightDir, sizeof dir);
  std::memcpy(colour, s.dirLightColor, sizeof colour);
  // Raised before any write, so both direction and colour stay bit for bit as they were.
  auto raised = Catch([&] { SetDirLight(0, 0, 0, 1, 1, 1); });
  ASSERT_TRUE(raised.has_value());
  EXPECT_EQ(raised->code, ErrCode::BadArg);
  EXPECT_FALSE(raised->text.has_value());
  EXPECT_EQ(std::memcmp(dir, s.dirLightDir, sizeof dir), 0);
  EXPECT_EQ(std::memcmp(colour, s.dirLightColor, sizeof colour), 0);
}

// Under the program's mode a zero scale, near equal to far or a zero field of view would
// meet 0 × ∞ or 0/0 and trap; they give infinities and NaNs instead, and the mesh still
// draws (to nothing).
TEST_F(Draw3DTest, DegenerateInputDoesNotTrapUnderTheProgramsMode) {
  // The program's floating-point mode holds while mode lives; the test passes if none of these
  // calls trap.
  GameFpScope mode;
  // The inverse of a zero x scale puts 1/0 = ∞ in normal[0] and NaN where ∞ meets 0.
  MoveObjScale(o.get(), 0, 1, 1);
  EXPECT_TRUE(std::isinf(o->normal[0]));
  EXPECT_TRUE(std::isnan(o->normal[1]));  // ∞ × 0
  MoveObjRotY(o.get(), 0.5);
  DrawObj(o.get(), nullptr, nullptr, 0);
  // Near equal to far, 5 and 5.
  SetProj(kPi / 4, 5, 5);
  DrawObj(o.get(), nullptr, nullptr, 0);
  // A zero field of view makes 1/tan(0) infinite in projMat[5].
  SetProj(0, 0.01, 1000);
  DrawObj(o.get(), nullptr, nullptr, 0);
  EXPECT_TRUE(std::isinf(s.projMat[5]));
  MoveObjSRT(o.get(), 0, 0, 0, 1, 2, 3, 4, 5, 6);
  // A NaN target must not trap either.
  MoveObjTransLook(o.get(), 0, 0, 0, std::nan(""), 0, 0, 0, 1, 0);
}

// Other results keep the program's rounding: toward zero, 1/(t·a) ends one step lower.
TEST_F(Draw3DTest, TheProgramsRoundingIsKept) {
  {
    // The scope ends before the checks, so the stored values keep the rounding they were computed
    // with.
    GameFpScope mode;
    SetProj(kPi / 4, 0.01, 1000);
  }
  EXPECT_EQ(s.projMat[0], 1.3579951288348659);
  EXPECT_EQ(s.projMat[5], 2.414213562373095);
}

}  // namespace
}  // namespace quarlo::test
