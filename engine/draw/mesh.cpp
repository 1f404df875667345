// Meshes from the library's own mesh files: LoadObj and its release. Every field of the
// file is 8 bytes, little-endian; each count is checked against what is left of the file
// before anything is read or allocated for it.
#include "draw/mesh.h"

#include <cstring>
#include <utility>

#include "draw/device.h"
#include "platform/fp.h"
#include "file/file_io.h"
#include "quarlo/exports_decl.h"
#include "system/runtime.h"

namespace quarlo {
namespace {

namespace gpu = platform::gpu;

constexpr int64_t kMinJoints = 4, kMaxJoints = 256;
constexpr uint64_t kFieldBytes = 8, kMatrixBytes = 16 * sizeof(double);

// Reads the file front to back; every shortfall or bad count raises 1000 with its name.
class MeshReader {
 public:
  MeshReader(const uint8_t* bytes, uint64_t size, const char16_t* name)
      : bytes_(bytes), size_(size), name_(name) {}

  [[noreturn]] void Refuse() const { ThrowErr(ErrCode::BadArg, name_); }

  const uint8_t* Take(uint64_t n) {
    if (n > size_ - pos_) Refuse();
    const uint8_t* at = bytes_ + pos_;
    pos_ += n;
    return at;
  }

  int64_t Int() {
    int64_t v;
    std::memcpy(&v, Take(kFieldBytes), sizeof v);
    return v;
  }

  // A count of items of itemBytes each: not negative, and no more than the rest of the
  // file can hold, so its byte size can neither overflow nor run past the end.
  void CheckCount(int64_t count, uint64_t itemBytes) const {
    if (count < 0 || static_cast<uint64_t>(count) > (size_ - pos_) / itemBytes) Refuse();
  }

 private:
  const uint8_t* bytes_;
  uint64_t size_;
  uint64_t pos_ = 0;
  const char16_t* name_;
};

void SetIdentity(double (&m)[16]) {
  for (int i = 0; i < 16; ++i) m[i] = i % 5 == 0 ? 1.0 : 0.0;
}

double F64(const uint8_t* p) {
  double v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

int64_t I64(const uint8_t* p) {
  int64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

void ReadJoints(MeshReader& in, Obj& obj) {
  const int64_t jointNum = in.Int();
  if (jointNum < kMinJoints || jointNum > kMaxJoints) in.Refuse();
  in.CheckCount(jointNum, kFieldBytes);
  obj.jointNum = jointNum;
  obj.joints = static_cast<ObjJoint*>(
      AllocTagged(static_cast<uint64_t>(jointNum) * sizeof(ObjJoint), nullptr));
  for (int64_t j = 0; j < jointNum; ++j) {
    obj.joints[j] = {j, nullptr};
    // A parent comes before its child, so the hierarchy has no cycles.
    const int64_t parent = in.Int();
    if (parent < -1 || parent >= j) in.Refuse();
    if (parent != -1) obj.joints[j].parent = &obj.joints[parent];
  }
}

void ReadElements(MeshReader& in, Obj& obj, bool skinned) {
  const int64_t elementNum = in.Int();
  in.CheckCount(elementNum, kFieldBytes);  // each element has at least its triangle count
  obj.elements = static_cast<ObjElement*>(
      AllocTagged(static_cast<uint64_t>(elementNum) * sizeof(ObjElement), nullptr));
  for (int64_t e = 0; e < elementNum; ++e) obj.elements[e] = {0, nullptr};
  obj.elementNum = elementNum;

  const uint64_t fileVertex = skinned ? kSkinnedFileVertex : kStaticFileVertex;
  std::vector<uint8_t> vertices;
  for (int64_t e = 0; e < elementNum; ++e) {
    const int64_t triNum = in.Int();
    in.CheckCount(triNum, 3 * fileVertex);
    const int64_t vertexNum = 3 * triNum;
    const uint8_t* file = in.Take(static_cast<uint64_t>(vertexNum) * fileVertex);
    if (!MakeDeviceVertices(file, vertexNum, skinned, obj.jointNum, vertices)) in.Refuse();
    obj.elements[e].vertexNum = vertexNum;
    // An element without triangles asks for an empty buffer, which the device refuses.
    obj.elements[e].buffer = Gfx().device->CreateBuffer(vertices.size(), vertices.data());
    if (!obj.elements[e].buffer) ThrowErr(ErrCode::Limit);
  }
}

void ReadFrames(MeshReader& in, Obj& obj) {
  const int64_t frameNum = in.Int();
  if (frameNum < 1) in.Refuse();
  const uint64_t frameBytes = static_cast<uint64_t>(obj.jointNum) * kMatrixBytes;
  in.CheckCount(frameNum, frameBytes);
  const uint64_t bytes = static_cast<uint64_t>(frameNum) * frameBytes;
  obj.frames = static_cast<double*>(AllocTagged(bytes, nullptr));
  std::memcpy(obj.frames, in.Take(bytes), bytes);
  obj.frameNum = frameNum;
}

}  // namespace

bool MakeDeviceVertices(const uint8_t* file, int64_t count, bool skinned, int64_t jointNum,
                        std::vector<uint8_t>& out) {
  const size_t fileVertex = skinned ? kSkinnedFileVertex : kStaticFileVertex;
  const size_t deviceVertex = skinned ? kSkinnedVertex : kStaticVertex;
  out.assign(static_cast<size_t>(count) * deviceVertex, 0);
  // A file may hold any bits in its reals: signalling NaNs and values beyond the float
  // range load as the conversion makes them instead of ending the program.
  platform::FpNoInvalidTrapScope noTrap;
  for (int64_t i = 0; i < count; ++i) {
    const uint8_t* src = file + static_cast<size_t>(i) * fileVertex;
    uint8_t* dst = out.data() + static_cast<size_t>(i) * deviceVertex;
    float f[10];
    for (int k = 0; k < 3; ++k) f[k] = static_cast<float>(F64(src + 8 * k));  // position
    f[3] = 1.0f;
    for (int k = 0; k < 2; ++k) f[4 + k] = static_cast<float>(F64(src + 24 + 8 * k));  // u, v
    for (int k = 0; k < 3; ++k) f[6 + k] = static_cast<float>(F64(src + 40 + 8 * k));  // normal
    f[9] = 1.0f;
    std::memcpy(dst, f, sizeof f);
    if (!skinned) continue;
    int32_t joint[4];
    for (int k = 0; k < 4; ++k) {
      const int64_t j = I64(src + 64 + 8 * k);
      if (j < 0 || j >= jointNum) return false;
      joint[k] = static_cast<int32_t>(j);
    }
    float weight[3];
    for (int k = 0; k < 3; ++k) weight[k] = static_cast<float>(F64(src + 96 + 8 * k));
    std::memcpy(dst + sizeof f, joint, sizeof joint);
    std::memcpy(dst + sizeof f + sizeof joint, weight, sizeof weight);
  }
  return true;
}

void ReleaseObj(void* self) {
  auto* obj = static_cast<Obj*>(self);
  if (obj->elements) {
    // The record's layout is fixed: it holds each buffer's reference as a raw pointer.
    for (int64_t e = 0; e < obj->elementNum; ++e) {
      gpu::Attach(std::exchange(obj->elements[e].buffer, nullptr)).reset();
    }
  }
  FreeHeldBlock(obj->joints);
  FreeHeldBlock(obj->elements);
  FreeHeldBlock(obj->frames);
}

}  // namespace quarlo

using namespace quarlo;

extern "C" {

Obj* LoadObj(const TypeInfo* type, Str* name) {
  RequireStarted();
  MakingObject<Obj> making(type, u"Draw@LoadObj", &ReleaseObj);
  Obj* obj = making.get();

  const char16_t* text = StrUnits(name);
  const HeldBlock<Array> bytes(ReadResource(name));  // freed before a failed mesh is released
  MeshReader in(ArrayItems<uint8_t>(bytes.block), static_cast<uint64_t>(bytes.block->len), text);

  obj->kind = in.Int();
  if (static_cast<uint64_t>(obj->kind) > ObjKind::Skinned) in.Refuse();
  const bool skinned = obj->kind == ObjKind::Skinned;
  if (skinned) ReadJoints(in, *obj);
  ReadElements(in, *obj, skinned);
  if (skinned) ReadFrames(in, *obj);
  SetIdentity(obj->world);
  SetIdentity(obj->normal);

  return making.Done();
}

}  // extern "C"
