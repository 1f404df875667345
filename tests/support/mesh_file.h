// Mesh files made in code: static or skinned, any counts. Each count is written as the
// contents give it unless the test sets another, so a test can make a file that lies.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace quarlo::test {

struct MeshVertex {
  double pos[3] = {0, 0, 0};
  double uv[2] = {0, 0};
  double normal[3] = {0, 0, 1};
  int64_t joints[4] = {0, 0, 0, 0};  // skinned only
  double weights[3] = {1, 0, 0};     // skinned only
};

struct MeshElement {
  std::vector<MeshVertex> vertices;  // three per triangle
  std::optional<int64_t> triNum;     // written instead of vertices.size() / 3
};

struct MeshFile {
  bool skinned = false;
  std::optional<int64_t> kind;      // written instead of 0 or 1
  std::vector<int64_t> parents;     // skinned: one per joint
  std::optional<int64_t> jointNum;  // written instead of parents.size()
  std::vector<MeshElement> elements;
  std::optional<int64_t> elementNum;  // written instead of elements.size()
  std::vector<double> frames;         // skinned: 16 reals per joint and frame
  std::optional<int64_t> frameNum;    // written instead of frames.size() / 16 / joints

  std::string Bytes() const {
    std::string out;
    kind ? Int(out, *kind) : Int(out, skinned ? 1 : 0);
    if (skinned) {
      Int(out, jointNum.value_or(static_cast<int64_t>(parents.size())));
      for (int64_t p : parents) Int(out, p);
    }
    Int(out, elementNum.value_or(static_cast<int64_t>(elements.size())));
    for (const MeshElement& e : elements) {
      Int(out, e.triNum.value_or(static_cast<int64_t>(e.vertices.size() / 3)));
      for (const MeshVertex& v : e.vertices) {
        for (double d : v.pos) Real(out, d);
        for (double d : v.uv) Real(out, d);
        for (double d : v.normal) Real(out, d);
        if (!skinned) continue;
        for (int64_t j : v.joints) Int(out, j);
        for (double d : v.weights) Real(out, d);
      }
    }
    if (skinned) {
      const auto joints = static_cast<int64_t>(parents.size());
      Int(out, frameNum.value_or(joints ? static_cast<int64_t>(frames.size()) / 16 / joints : 0));
      for (double d : frames) Real(out, d);
    }
    return out;
  }

  static void Int(std::string& out, int64_t v) { Put(out, &v); }
  static void Real(std::string& out, double v) { Put(out, &v); }

 private:
  template <typename T>
  static void Put(std::string& out, const T* v) {
    char b[8];
    std::memcpy(b, v, 8);
    out.append(b, 8);
  }
};

// A skinned mesh of n joints in a chain (each the child of the one before), one frame of
// identity matrices, and the given elements.
inline MeshFile SkinnedMesh(int64_t joints, std::vector<MeshElement> elements) {
  MeshFile f;
  f.skinned = true;
  for (int64_t j = 0; j < joints; ++j) f.parents.push_back(j - 1);
  for (int64_t j = 0; j < joints; ++j) {
    for (int i = 0; i < 16; ++i) f.frames.push_back(i % 5 == 0 ? 1.0 : 0.0);
  }
  f.elements = std::move(elements);
  return f;
}

// A triangle in the z = 0 plane facing +z.
inline MeshElement Triangle() {
  MeshElement e;
  e.vertices.resize(3);
  e.vertices[1].pos[0] = 1;
  e.vertices[2].pos[1] = 1;
  return e;
}

// A square of side 2 · half in the z = 0 plane facing +z, u across and v down the picture.
inline MeshElement Square(double half, double z = 0) {
  auto v = [&](double x, double y) {
    MeshVertex m;
    m.pos[0] = x;
    m.pos[1] = y;
    m.pos[2] = z;
    m.uv[0] = x < 0 ? 0 : 1;
    m.uv[1] = y > 0 ? 0 : 1;
    return m;
  };
  MeshElement e;
  e.vertices = {v(-half, half), v(-half, -half), v(half, half),
                v(half, half), v(-half, -half), v(half, -half)};
  return e;
}

// A cube of side 2 · half about the origin: six faces of two triangles, each with its
// outward normal.
inline MeshElement Cube(double half) {
  MeshElement e;
  // Each face: its normal axis and sign; the other two axes span it.
  for (int axis = 0; axis < 3; ++axis) {
    for (double sign : {1.0, -1.0}) {
      const int a = (axis + 1) % 3, b = (axis + 2) % 3;
      auto v = [&](double s, double t) {
        MeshVertex m;
        m.pos[axis] = sign * half;
        m.pos[a] = s * half;
        m.pos[b] = t * half;
        m.normal[0] = m.normal[1] = m.normal[2] = 0;
        m.normal[axis] = sign;
        m.uv[0] = (s + 1) / 2;
        m.uv[1] = (t + 1) / 2;
        return m;
      };
      static constexpr double kCorners[6][2] = {{-1, -1}, {1, -1}, {1, 1},
                                                {-1, -1}, {1, 1},  {-1, 1}};
      for (const auto& c : kCorners) e.vertices.push_back(v(c[0], c[1]));
    }
  }
  return e;
}

}  // namespace quarlo::test
