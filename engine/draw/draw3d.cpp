// Placing meshes, the camera, the projection, the lights and DrawObj. Each MoveObj call
// multiplies its matrix onto the mesh's from the left, so later calls apply after earlier
// ones; the normal matrix takes the turns and inverse scales but never a translation.
//
// The math runs under the program's rounding with the invalid-operation trap masked:
// degenerate input (a scale of 0, near equal to far, a field of view of 0) flattens or
// blanks the mesh with infinities and NaNs instead of ending the program.
#include "draw/draw3d.h"

#include <cmath>
#include <cstdint>

#include "draw/device.h"
#include "draw/mesh.h"
#include "draw/texture.h"
#include "platform/fp.h"
#include "platform/window.h"
#include "quarlo/exports_decl.h"
#include "system/runtime.h"

namespace quarlo {
namespace {

namespace gpu = platform::gpu;
using platform::FpNoInvalidTrapScope;

Draw3D scene;

constexpr double kQuarterPi = 0x1.921fb54442d18p-1;  // π/4 as the nearest double

struct V3 {
  double x, y, z;
};
V3 Sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 Cross(V3 a, V3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Length(V3 v) { return std::sqrt(Dot(v, v)); }
V3 Div(V3 v, double d) { return {v.x / d, v.y / d, v.z / d}; }

void SetIdentity(double* m) {
  for (int i = 0; i < 16; ++i) m[i] = i % 5 == 0 ? 1.0 : 0.0;
}

// A matrix whose upper 3 x 3 has the columns a, b, c and whose last column is (t, 1).
void SetColumns(double* m, V3 a, V3 b, V3 c, V3 t) {
  const double rows[16] = {a.x, b.x, c.x, t.x, a.y, b.y, c.y, t.y,
                           a.z, b.z, c.z, t.z, 0.0, 0.0, 0.0, 1.0};
  for (int i = 0; i < 16; ++i) m[i] = rows[i];
}

// world = M · world, and normal = N · normal unless N is null.
void Apply(Obj* obj, const double* m, const double* n) {
  MulMat(obj->world, m, obj->world);
  if (n) MulMat(obj->normal, n, obj->normal);
}

enum class Axis { X, Y, Z };

void SetRotation(double* m, Axis axis, double a) {
  const double c = std::cos(a), s = std::sin(a);
  SetIdentity(m);
  switch (axis) {
    case Axis::X: m[5] = c; m[6] = -s; m[9] = s; m[10] = c; break;
    case Axis::Y: m[0] = c; m[2] = s; m[8] = -s; m[10] = c; break;
    case Axis::Z: m[0] = c; m[1] = -s; m[4] = s; m[5] = c; break;
  }
}

void Rotate(Obj* obj, Axis axis, double a) {
  FpNoInvalidTrapScope noTrap;
  double m[16];
  SetRotation(m, axis, a);
  Apply(obj, m, m);
}

// T(t) · Rz(r.z) · Ry(r.y) · Rx(r.x) · S(s) written out as one matrix.
void SetSrt(double* m, V3 s, V3 r, V3 t) {
  const double c1 = std::cos(r.x), s1 = std::sin(r.x);
  const double c2 = std::cos(r.y), s2 = std::sin(r.y);
  const double c3 = std::cos(r.z), s3 = std::sin(r.z);
  const double rows[16] = {
      c3 * c2 * s.x, (s2 * s1 * c3 - s3 * c1) * s.y, (s2 * c1 * c3 + s3 * s1) * s.z, t.x,
      s3 * c2 * s.x, (s2 * s1 * s3 + c3 * c1) * s.y, (s2 * c1 * s3 - c3 * s1) * s.z, t.y,
      -s2 * s.x,     c2 * s1 * s.y,                  c2 * c1 * s.z,                  t.z,
      0.0,           0.0,                            0.0,                            1.0};
  for (int i = 0; i < 16; ++i) m[i] = rows[i];
}

// Places the mesh at pos with its local +Z toward at. The plain form makes local +Y the
// up vector turned perpendicular to the line of sight; the fixed form keeps up exactly
// and turns the forward axis instead. True, and nothing changed, for degenerate vectors.
bool LookAt(Obj* obj, V3 pos, V3 at, V3 up, bool fixUp) {
  FpNoInvalidTrapScope noTrap;
  V3 f = Sub(at, pos);
  double len = Length(f);
  if (len == 0.0) return true;
  f = Div(f, len);
  len = Length(up);
  if (len == 0.0) return true;
  const V3 u = Div(up, len);
  V3 s = Cross(u, f);
  len = Length(s);
  if (len == 0.0) return true;
  s = Div(s, len);
  double m[16], n[16];
  if (fixUp) {
    SetColumns(m, s, u, Cross(s, u), pos);
  } else {
    SetColumns(m, s, Cross(f, s), f, pos);
  }
  for (int i = 0; i < 16; ++i) n[i] = (i % 4 == 3 && i != 15) ? 0.0 : m[i];
  Apply(obj, m, n);
  return false;
}

V3 EyePoint() { return {scene.eyePos[0], scene.eyePos[1], scene.eyePos[2]}; }

void UpdateViewProj() { MulMat(scene.viewProjMat, scene.projMat, scene.viewMat); }

void CheckLightIndex(int64_t index) {
  if (static_cast<uint64_t>(index) > 3) ThrowErr(ErrCode::BadArg);
}

void SetMatrixVar(gpu::EffectVariable* var, const double* m) {
  float f[16];
  for (int i = 0; i < 16; ++i) f[i] = static_cast<float>(m[i]);
  var->SetMatrix(f);
}

void SetVectorVars(gpu::EffectVariable* var, const double (*v)[4], uint32_t count) {
  float f[16];
  for (uint32_t i = 0; i < count; ++i) {
    for (int k = 0; k < 4; ++k) f[4 * i + k] = static_cast<float>(v[i][k]);
  }
  if (count == 1) {
    var->SetFloatVector(f);
  } else {
    var->SetFloatVectorArray(f, 0, count);
  }
}

}  // namespace

Draw3D& Scene3D() { return scene; }

void MulMat(double* dst, const double* a, const double* b) {
  double r[16];
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      r[4 * i + j] = a[4 * i] * b[j] + a[4 * i + 1] * b[4 + j] + a[4 * i + 2] * b[8 + j] +
                     a[4 * i + 3] * b[12 + j];
    }
  }
  for (int i = 0; i < 16; ++i) dst[i] = r[i];
}

void InitDraw3D() {
  scene = Draw3D{};
  SetIdentity(scene.viewMat);
  SetIdentity(scene.projMat);
  SetIdentity(scene.viewProjMat);
  ::SetProj(kQuarterPi, 0.01, 1000.0);
  ::SetCamera(800, 900, 1600, 800, 900, 800, 0, 1, 0);
  ::SetAmbLight(0.1, 0.15, 0.2, 0.2, 0.15, 0.1);
  ::SetDirLight(1, 1, -1, 0.7, 0.7, 0.7);
  for (int64_t i = 0; i < 4; ++i) ::UnsetLight(i);
}

}  // namespace quarlo

using namespace quarlo;

extern "C" {

void MoveObjReset(Obj* obj) {
  RequireStarted();
  SetIdentity(obj->world);
  SetIdentity(obj->normal);
}

void MoveObjScale(Obj* obj, double x, double y, double z) {
  RequireStarted();
  FpNoInvalidTrapScope noTrap;
  double m[16], n[16];
  SetIdentity(m);
  SetIdentity(n);
  m[0] = x;
  m[5] = y;
  m[10] = z;
  n[0] = 1.0 / x;
  n[5] = 1.0 / y;
  n[10] = 1.0 / z;
  Apply(obj, m, n);
}

void MoveObjRotX(Obj* obj, double angle) {
  RequireStarted();
  Rotate(obj, Axis::X, angle);
}
void MoveObjRotY(Obj* obj, double angle) {
  RequireStarted();
  Rotate(obj, Axis::Y, angle);
}
void MoveObjRotZ(Obj* obj, double angle) {
  RequireStarted();
  Rotate(obj, Axis::Z, angle);
}

void MoveObjTrans(Obj* obj, double x, double y, double z) {
  RequireStarted();
  FpNoInvalidTrapScope noTrap;
  double m[16];
  SetIdentity(m);
  m[3] = x;
  m[7] = y;
  m[11] = z;
  Apply(obj, m, nullptr);
}

void MoveObjSRT(Obj* obj, double sx, double sy, double sz, double rx, double ry, double rz,
                double tx, double ty, double tz) {
  RequireStarted();
  FpNoInvalidTrapScope noTrap;
  double m[16], n[16];
  SetSrt(m, {sx, sy, sz}, {rx, ry, rz}, {tx, ty, tz});
  SetSrt(n, {1.0 / sx, 1.0 / sy, 1.0 / sz}, {rx, ry, rz}, {0.0, 0.0, 0.0});
  Apply(obj, m, n);
}

bool MoveObjTransLook(Obj* obj, double x, double y, double z, double atX, double atY,
                      double atZ, double upX, double upY, double upZ) {
  RequireStarted();
  return LookAt(obj, {x, y, z}, {atX, atY, atZ}, {upX, upY, upZ}, false);
}

bool MoveObjTransLookFix(Obj* obj, double x, double y, double z, double atX, double atY,
                         double atZ, double upX, double upY, double upZ) {
  RequireStarted();
  return LookAt(obj, {x, y, z}, {atX, atY, atZ}, {upX, upY, upZ}, true);
}

bool MoveObjTransLookCamera(Obj* obj, double x, double y, double z, double upX, double upY,
                            double upZ) {
  RequireStarted();
  return LookAt(obj, {x, y, z}, EyePoint(), {upX, upY, upZ}, false);
}

bool MoveObjTransLookCameraFix(Obj* obj, double x, double y, double z, double upX,
                               double upY, double upZ) {
  RequireStarted();
  return LookAt(obj, {x, y, z}, EyePoint(), {upX, upY, upZ}, true);
}

// The eye point is kept even when the vectors are degenerate and the view stays as it was.
bool SetCamera(double eyeX, double eyeY, double eyeZ, double atX, double atY, double atZ,
               double upX, double upY, double upZ) {
  RequireStarted();
  FpNoInvalidTrapScope noTrap;
  const V3 eye{eyeX, eyeY, eyeZ};
  scene.eyePos[0] = eyeX;
  scene.eyePos[1] = eyeY;
  scene.eyePos[2] = eyeZ;
  scene.eyePos[3] = 1.0;
  V3 z = Sub(eye, {atX, atY, atZ});
  double len = Length(z);
  if (len == 0.0) return true;
  z = Div(z, len);
  V3 x = Cross({upX, upY, upZ}, z);
  len = Length(x);
  if (len == 0.0) return true;
  x = Div(x, len);
  const V3 y = Cross(z, x);
  const double rows[16] = {x.x, x.y, x.z, -Dot(x, eye), y.x, y.y, y.z, -Dot(y, eye),
                           z.x, z.y, z.z, -Dot(z, eye), 0.0, 0.0, 0.0, 1.0};
  for (int i = 0; i < 16; ++i) scene.viewMat[i] = rows[i];
  UpdateViewProj();
  return false;
}

void SetProj(double fovY, double nearZ, double farZ) {
  RequireStarted();
  FpNoInvalidTrapScope noTrap;
  const double t = std::tan(fovY / 2.0);
  const double depth = farZ - nearZ;
  const double rows[16] = {1.0 / (t * platform::kWide), 0.0, 0.0, 0.0,
                           0.0, 1.0 / t, 0.0, 0.0,
                           0.0, 0.0, -(farZ + nearZ) / depth, -2.0 * farZ * nearZ / depth,
                           0.0, 0.0, -1.0, 0.0};
  for (int i = 0; i < 16; ++i) scene.projMat[i] = rows[i];
  UpdateViewProj();
}

void SetAmbLight(double r, double g, double b, double r2, double g2, double b2) {
  RequireStarted();
  const double one[4] = {r, g, b, 0.0}, two[4] = {r2, g2, b2, 0.0};
  for (int k = 0; k < 4; ++k) {
    scene.ambColor1[k] = one[k];
    scene.ambColor2[k] = two[k];
  }
}

// A zero direction has no unit vector (0/0): refused instead of blackening every mesh.
void SetDirLight(double x, double y, double z, double r, double g, double b) {
  RequireStarted();
  FpNoInvalidTrapScope noTrap;
  const double len = Length({x, y, z});
  if (len == 0.0) ThrowErr(ErrCode::BadArg);
  const double dir[4] = {-x / len, -y / len, -z / len, 0.0}, colour[4] = {r, g, b, 0.0};
  for (int k = 0; k < 4; ++k) {
    scene.dirLightDir[k] = dir[k];
    scene.dirLightColor[k] = colour[k];
  }
}

void SetLight(int64_t index, double x, double y, double z, double w, double r, double g,
              double b) {
  RequireStarted();
  CheckLightIndex(index);
  const double pos[4] = {x, y, z, 0.0}, colour[4] = {r, g, b, w};
  for (int k = 0; k < 4; ++k) {
    scene.pointLightPos[index][k] = pos[k];
    scene.pointLightColor[index][k] = colour[k];
  }
}

void UnsetLight(int64_t index) {
  RequireStarted();
  CheckLightIndex(index);
  scene.pointLightColor[index][3] = 0.0;
}

// A skinned mesh is drawn in its bind pose: its own 68-byte vertices through the same
// layout, joint indices and weights unused.
void DrawObj(Obj* obj, Tex* tex, Tex* tex2, int64_t element) {
  RequireStarted();
  FlushSprites();
  SelectZBuf(ZBufKind::Write);
  if (element < 0 || element >= obj->elementNum) ThrowErr(ErrCode::BadArg);
  auto& e = Gfx().obj;
  {
    FpNoInvalidTrapScope noTrap;
    SetMatrixVar(e.var[0], obj->world);
    SetMatrixVar(e.var[1], obj->normal);
    SetMatrixVar(e.var[2], scene.viewProjMat);
    SetVectorVars(e.var[3], &scene.eyePos, 1);
    SetVectorVars(e.var[4], &scene.ambColor1, 1);
    SetVectorVars(e.var[5], &scene.ambColor2, 1);
    SetVectorVars(e.var[6], &scene.dirLightDir, 1);
    SetVectorVars(e.var[7], &scene.dirLightColor, 1);
    SetVectorVars(e.var[8], scene.pointLightPos, 4);
    SetVectorVars(e.var[9], scene.pointLightColor, 4);
  }
  // A null texture leaves the one given before in place.
  if (tex) e.var[10]->SetResource(tex->view);
  if (tex2) e.var[11]->SetResource(tex2->view);

  const ObjElement& el = obj->elements[element];
  gpu::Device& d = *Gfx().device;
  d.SetVertexBuffer(el.buffer, obj->kind == ObjKind::Skinned ? kSkinnedVertex : kStaticVertex, 0);
  d.SetTopology(gpu::Topology::TriangleList);
  d.SetInputLayout(e.layout[0]);
  e.pass[0]->Apply();
  d.Draw(static_cast<uint32_t>(el.vertexNum), 0);
}

}  // extern "C"
