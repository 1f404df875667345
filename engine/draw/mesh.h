// The mesh object that LoadObj returns: elements of triangles in vertex buffers of their
// own and, for a skinned mesh, its joints and animation frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gpu.h"
#include "quarlo/abi.h"

namespace quarlo {

namespace ObjKind {
inline constexpr int64_t Static = 0, Skinned = 1;
}

struct ObjJoint {
  int64_t index;     // its own position among the joints
  ObjJoint* parent;  // null for a root
};

struct ObjElement {
  int64_t vertexNum;  // three per triangle
  platform::gpu::Buffer* buffer;
};

struct Obj {
  ObjectHeader header;
  int64_t kind;
  int64_t jointNum;  // skinned only
  ObjJoint* joints;  // skinned only, else null
  int64_t elementNum;
  ObjElement* elements;
  int64_t frameNum;  // skinned only
  double* frames;    // jointNum x frameNum matrices of 16, in the file's order; else null
  double world[16];  // row by row, mapping column vectors
  double normal[16]; // the world matrix's turns and inverse scales, never its translation
};
static_assert(offsetof(Obj, kind) == 64 && offsetof(Obj, jointNum) == 72);
static_assert(offsetof(Obj, joints) == 80 && offsetof(Obj, elementNum) == 88);
static_assert(offsetof(Obj, elements) == 96 && offsetof(Obj, frameNum) == 104);
static_assert(offsetof(Obj, frames) == 112 && offsetof(Obj, world) == 120);
static_assert(offsetof(Obj, normal) == 248 && sizeof(Obj) == 376);
static_assert(sizeof(ObjJoint) == 16 && sizeof(ObjElement) == 16);

// Vertex sizes in the file and on the device.
inline constexpr size_t kStaticFileVertex = 64, kSkinnedFileVertex = 120;
inline constexpr uint32_t kStaticVertex = 40, kSkinnedVertex = 68;

// The device vertices of count file vertices: position (x, y, z, 1), u, v, normal
// (x, y, z, 1) as floats; a skinned vertex adds its four joint indices as 32-bit integers
// and its three weights as floats. The doubles are converted under the caller's rounding
// and never trap. False when a joint index lies outside 0 .. jointNum - 1.
bool MakeDeviceVertices(const uint8_t* file, int64_t count, bool skinned, int64_t jointNum,
                        std::vector<uint8_t>& out);

// The destructor slot: releases the vertex buffers and the inner blocks; the block stays.
void ReleaseObj(void* obj);

}  // namespace quarlo
