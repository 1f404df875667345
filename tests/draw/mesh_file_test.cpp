// Loading meshes: the refusals of malformed files, counts that no file could hold, the
// object as laid out, the vertices as the device takes them, and that a failed load
// leaves nothing behind.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "draw/device.h"
#include "mesh_fixture.h"
#include "misc/fp_mode.h"

namespace quarlo::test {
namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

MeshFile StaticMesh(std::vector<MeshElement> elements) {
  MeshFile f;
  f.elements = std::move(elements);
  return f;
}

// A skinned triangle whose vertices name the joints given.
MeshElement SkinnedTriangle(int64_t joint = 0) {
  MeshElement e = Triangle();
  for (MeshVertex& v : e.vertices) v.joints[3] = joint;
  return e;
}

struct Refusal {
  const char* what;
  std::string bytes;
  int64_t code = ErrCode::BadArg;
  bool named = true;  // whether the error carries the file's name
};

std::vector<Refusal> Refusals() {
  auto change = [](MeshFile f, auto edit) {
    edit(f);
    return f.Bytes();
  };
  const MeshFile one = StaticMesh({Triangle()});
  const MeshFile skinned = SkinnedMesh(4, {SkinnedTriangle()});
  return {
      {"215 bytes", one.Bytes().substr(0, 215)},
      {"empty", ""},
      {"kind 2", change(one, [](MeshFile& f) { f.kind = 2; })},
      {"kind -1", change(one, [](MeshFile& f) { f.kind = -1; })},
      {"3 joints", SkinnedMesh(3, {SkinnedTriangle()}).Bytes()},
      {"257 joints", SkinnedMesh(257, {SkinnedTriangle()}).Bytes()},
      {"a parent that is its own joint", change(skinned, [](MeshFile& f) { f.parents[2] = 2; })},
      {"a parent after its joint", change(skinned, [](MeshFile& f) { f.parents[1] = 3; })},
      {"parent -2", change(skinned, [](MeshFile& f) { f.parents[3] = -2; })},
      {"parents cut short", skinned.Bytes().substr(0, 8 + 8 + 3 * 8)},
      {"joint index equal to the joint count", SkinnedMesh(4, {SkinnedTriangle(4)}).Bytes()},
      {"joint index -1", SkinnedMesh(4, {SkinnedTriangle(-1)}).Bytes()},
      {"frame count 0", change(skinned, [](MeshFile& f) { f.frameNum = 0; })},
      {"frame count -1", change(skinned, [](MeshFile& f) { f.frameNum = -1; })},
      {"frames one byte short", skinned.Bytes().substr(0, skinned.Bytes().size() - 1)},
      {"frame count past the end", change(skinned, [](MeshFile& f) { f.frameNum = 2; })},
      {"frame bytes overflow", change(skinned, [](MeshFile& f) { f.frameNum = int64_t{1} << 53; })},
      {"frame count the largest", change(skinned, [](MeshFile& f) { f.frameNum = kMax; })},
      {"element count -1", change(one, [](MeshFile& f) { f.elementNum = -1; })},
      {"element count past the end", change(one, [](MeshFile& f) { f.elementNum = 30; })},
      {"element count the largest", change(one, [](MeshFile& f) { f.elementNum = kMax; })},
      {"triangle count -1", change(one, [](MeshFile& f) { f.elements[0].triNum = -1; })},
      {"triangle count past the end", change(one, [](MeshFile& f) { f.elements[0].triNum = 2; })},
      // 3 × 64 × this wraps around to 64 bytes.
      {"vertex bytes overflow",
       change(one, [](MeshFile& f) { f.elements[0].triNum = int64_t{0x0155555555555556}; })},
      {"triangle count the largest", change(one, [](MeshFile& f) { f.elements[0].triNum = kMax; })},
      {"an element without triangles", StaticMesh({Triangle(), MeshElement{}}).Bytes(),
       ErrCode::Limit, false},
      {"a skinned element without triangles", SkinnedMesh(4, {MeshElement{}}).Bytes(),
       ErrCode::Limit, false},
  };
}

TEST(LoadObj, RefusesMalformedFilesAndLeavesNothingBehind) {
  Runtime rt;
  for (const Refusal& c : Refusals()) {
    SCOPED_TRACE(c.what);
    // Each case is written as the same resource name, so every load reads the bytes of the current
    // case only.
    TestStr name(PutMesh(rt, "bad.lmobj", c.bytes));
    // A null type is enough here, since every case must raise before any object exists.
    auto raised = Catch([&] { LoadObj(nullptr, name); });
    ASSERT_TRUE(raised.has_value());
    EXPECT_EQ(raised->code, c.code);
    if (c.named) {
      EXPECT_EQ(raised->text, u"bad.lmobj");
    } else {
      EXPECT_FALSE(raised->text.has_value());
    }
  }
  TestStr missing(u"missing.lmobj");
  auto raised = Catch([&] { LoadObj(nullptr, missing); });
  ASSERT_TRUE(raised.has_value());
  EXPECT_EQ(raised->code, ErrCode::NoFile);
  EXPECT_EQ(raised->text, u"missing.lmobj");

  // This runs after every refusal and the missing file, so memory that any failed load held would
  // be reported here.
  ExpectNoLeaksAtFree(rt);
}

TEST(LoadObj, FillsAStaticMeshAsLaidOut) {
  Runtime rt;
  const MeshFile file = StaticMesh({Triangle(), Square(1)});
  // One static triangle takes 216 bytes, so the "215 bytes" refusal is exactly one byte short of a
  // whole file.
  ASSERT_EQ(StaticMesh({Triangle()}).Bytes().size(), 216u);
  const TypeInfo type{0};
  TestStr name(PutMesh(rt, "two.lmobj", file.Bytes()));
  ObjRef o(LoadObj(&type, name));
  ASSERT_TRUE(o);
  EXPECT_EQ(o->header.count, 0);
  EXPECT_EQ(o->header.type, &type);
  EXPECT_EQ(o->header.dtor, &ReleaseObj);
  EXPECT_EQ(o->kind, ObjKind::Static);
  EXPECT_EQ(o->joints, nullptr);
  EXPECT_EQ(o->frames, nullptr);
  ASSERT_EQ(o->elementNum, 2);
  EXPECT_EQ(o->elements[0].vertexNum, 3);
  EXPECT_EQ(o->elements[1].vertexNum, 6);
  EXPECT_NE(o->elements[0].buffer, nullptr);
  EXPECT_NE(o->elements[1].buffer, nullptr);
  for (int i = 0; i < 16; ++i) {
    // The indices 0, 5, 10 and 15 are the diagonal of a 4 by 4 matrix, so both matrices must start
    // as the identity.
    EXPECT_EQ(o->world[i], i % 5 == 0 ? 1.0 : 0.0);
    EXPECT_EQ(o->normal[i], i % 5 == 0 ? 1.0 : 0.0);
  }
  // The release empties the object; a second one finds nothing to do.
  ReleaseObj(o.get());
  EXPECT_EQ(o->elements, nullptr);
  ReleaseObj(o.get());
}

TEST(LoadObj, KeepsJointsAndFramesOfSkinnedMeshesAtTheJointBounds) {
  Runtime rt;
  // Four and 256 are the fewest and the most joints accepted, since 3 and 257 are among the
  // refusals.
  for (int64_t joints : {4, 256}) {
    SCOPED_TRACE(joints);
    // The first triangle names the highest valid joint index, one below the joint count.
    MeshFile file = SkinnedMesh(joints, {SkinnedTriangle(joints - 1), Square(1)});
    file.parents[2] = 0;  // a second child of the root
    // Two frames of matrices that tell their places in the file.
    file.frames.clear();
    for (int64_t i = 0; i < 2 * joints * 16; ++i) file.frames.push_back(static_cast<double>(i));
    ObjRef o = LoadTestObj(rt, "skinned.lmobj", file);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->kind, ObjKind::Skinned);
    ASSERT_EQ(o->jointNum, joints);
    EXPECT_EQ(o->joints[0].parent, nullptr);
    EXPECT_EQ(o->joints[1].parent, &o->joints[0]);
    EXPECT_EQ(o->joints[2].parent, &o->joints[0]);
    // Parents that were left alone each name the joint just before, so the last joint hangs from
    // the one before it.
    EXPECT_EQ(o->joints[joints - 1].parent, &o->joints[joints - 2]);
    for (int64_t j = 0; j < joints; ++j) EXPECT_EQ(o->joints[j].index, j);
    ASSERT_EQ(o->frameNum, 2);
    for (int64_t i = 0; i < 2 * joints * 16; ++i) ASSERT_EQ(o->frames[i], static_cast<double>(i));
    ASSERT_EQ(o->elementNum, 2);
    EXPECT_EQ(o->elements[1].vertexNum, 6);
  }
}

TEST(LoadObj, AMeshWithoutElementsLoadsButHasNothingToDraw) {
  Runtime rt;
  ObjRef empty = LoadTestObj(rt, "empty.lmobj", StaticMesh({}));
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->elementNum, 0);
  // A mesh without elements has no element 0, so even the first index is refused, and the error
  // carries no name.
  auto raised = Catch([&] { DrawObj(empty.get(), nullptr, nullptr, 0); });
  ASSERT_TRUE(raised.has_value());
  EXPECT_EQ(raised->code, ErrCode::BadArg);
  EXPECT_FALSE(raised->text.has_value());

  ObjRef one = LoadTestObj(rt, "one.lmobj", StaticMesh({Triangle()}));
  // Minus one, 1 (equal to the element count) and the largest count are all outside the one
  // element.
  for (int64_t element : {int64_t{-1}, int64_t{1}, kMax}) {
    EXPECT_RAISES(ErrCode::BadArg, DrawObj(one.get(), nullptr, nullptr, element));
  }
  // Index 0 is the only valid element here and must draw without raising.
  DrawObj(one.get(), nullptr, nullptr, 0);
}

TEST(LoadObj, AnUnreleasedMeshIsReportedAsALeak) {
  Runtime rt;
  // The mesh is taken out of its owner so that it is still alive when Free checks for leaks.
  Obj* kept = LoadTestObj(rt, "kept.lmobj", StaticMesh({Triangle()})).release();
  rt.leaks = true;
  rt.Free();
  EXPECT_NE(ReadFile(rt / "Dbg.txt").find("Draw@LoadObj]"), std::string::npos);
  FreeMem(kept->elements);  // its vertex buffers stay, as a leaked mesh's do
  FreeMem(kept);
}

float FloatAt(const std::vector<uint8_t>& bytes, size_t at) {
  float f;
  // Copying through memcpy reads a float at any byte offset without an alignment or aliasing
  // problem.
  std::memcpy(&f, bytes.data() + at, sizeof f);
  return f;
}

TEST(MeshVertices, TakeTheDeviceLayout) {
  MeshVertex v;
  // The eight doubles fill the position (three), the uv (two) and the normal (three), in that
  // order.
  const double fields[8] = {1.5, -2.5, 3.25, 0.125, 0.875, 0.0, -1.0, 0.5};
  std::memcpy(v.pos, fields, sizeof v.pos);
  std::memcpy(v.uv, fields + 3, sizeof v.uv);
  std::memcpy(v.normal, fields + 5, sizeof v.normal);
  // Four different joint indices in no sorted order show that each one lands in its own slot.
  const int64_t joints[4] = {3, 0, 2, 1};
  std::memcpy(v.joints, joints, sizeof joints);
  v.weights[0] = 0.25;
  v.weights[1] = 0.5;
  v.weights[2] = 0.125;
  MeshElement three;
  three.vertices = {v, v, v};
  MeshFile file = SkinnedMesh(4, {three});
  // The device layout adds a 1.0 after the three position floats and another after the three
  // normal floats, which gives ten floats.
  const float expected[10] = {1.5f, -2.5f, 3.25f, 1.0f, 0.125f, 0.875f, 0.0f, -1.0f, 0.5f, 1.0f};

  for (bool skinned : {false, true}) {
    SCOPED_TRACE(skinned);
    file.skinned = skinned;
    const std::string bytes = file.Bytes();
    const size_t first = skinned ? 8 + 8 + 4 * 8 + 8 + 8 : 8 + 8 + 8;
    std::vector<uint8_t> out;
    ASSERT_TRUE(MakeDeviceVertices(reinterpret_cast<const uint8_t*>(bytes.data()) + first, 3,
                                   skinned, 4, out));
    // A static vertex is ten floats, 40 bytes; a skinned one adds four 32-bit joints (16) and
    // three float weights (12), which gives 68.
    const size_t size = skinned ? 68 : 40;
    ASSERT_EQ(out.size(), 3 * size);
    // Reading from an offset of one vertex size checks the second vertex, so a wrong stride would
    // also show.
    for (int k = 0; k < 10; ++k) EXPECT_EQ(FloatAt(out, size + 4 * k), expected[k]) << k;
    if (!skinned) continue;
    int32_t ints[4];
    // In a skinned vertex the joints follow the ten floats, at byte 40.
    std::memcpy(ints, out.data() + size + 40, sizeof ints);
    EXPECT_EQ(ints[0], 3);
    EXPECT_EQ(ints[1], 0);
    EXPECT_EQ(ints[2], 2);
    EXPECT_EQ(ints[3], 1);
    EXPECT_EQ(FloatAt(out, size + 56), 0.25f);
    EXPECT_EQ(FloatAt(out, size + 60), 0.5f);
    EXPECT_EQ(FloatAt(out, size + 64), 0.125f);
  }
}

// Signalling NaNs and values beyond the float range would trap under the program's mode if
// converted plainly; they load as the conversion makes them.
TEST(MeshVertices, AnyBitsConvertWithoutATrapUnderTheProgramsMode) {
  Runtime rt;
  double snan;
  // This bit pattern has every exponent bit set, a zero quiet bit and a nonzero fraction, which
  // makes it a signalling NaN.
  const uint64_t snanBits = 0x7FF0000000000001;
  std::memcpy(&snan, &snanBits, sizeof snan);
  MeshElement e = Triangle();
  e.vertices[0].pos[0] = snan;
  e.vertices[0].pos[1] = 1e300;
  e.vertices[0].pos[2] = -1e300;
  e.vertices[1].uv[0] = 0.1;  // no float is exactly 0.1: rounded toward zero
  const MeshFile file = StaticMesh({e});
  const std::string bytes = file.Bytes();
  std::vector<uint8_t> out;
  {
    // Both the direct conversion and a full load through LoadObj run under the program's
    // floating-point mode.
    GameFpScope mode;
    ASSERT_TRUE(MakeDeviceVertices(reinterpret_cast<const uint8_t*>(bytes.data()) + 24, 3,
                                   false, 0, out));
    ObjRef o = LoadTestObj(rt, "odd.lmobj", file);
    EXPECT_TRUE(o);
  }
  EXPECT_TRUE(std::isnan(FloatAt(out, 0)));
  // A value of 1e300 is beyond the float range and comes out as FLT_MAX, not infinity; -1e300
  // likewise becomes -FLT_MAX.
  EXPECT_EQ(FloatAt(out, 4), FLT_MAX);
  EXPECT_EQ(FloatAt(out, 8), -FLT_MAX);
  // Offset 40 + 16 is the second static vertex, past its three position floats and the added 1.0,
  // which lands on uv[0].
  EXPECT_EQ(FloatAt(out, 40 + 16), std::nextafter(0.1f, 0.0f));
}

}  // namespace
}  // namespace quarlo::test
