// What the mesh tests share: mesh files written as debug-mode resources and owners for
// the loaded meshes.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "draw/mesh.h"
#include "quarlo/exports_decl.h"
#include "support/mesh_file.h"
#include "support/support.h"

namespace quarlo::test {

struct DropObj {
  void operator()(Obj* o) const {
    if (!o) return;
    o->header.dtor(o);
    FreeMem(o);
  }
};
using ObjRef = std::unique_ptr<Obj, DropObj>;

// Writes a mesh file under Res/ for debug mode and returns its resource name.
inline std::u16string PutMesh(Runtime& rt, const std::string& name, const std::string& bytes) {
  std::filesystem::create_directories(rt / "Res");
  WriteFile(rt / ("Res/" + name), bytes);
  return std::u16string(name.begin(), name.end());
}

inline ObjRef LoadTestObj(Runtime& rt, const std::string& name, const MeshFile& file) {
  TestStr s(PutMesh(rt, name, file.Bytes()));
  return ObjRef(LoadObj(nullptr, s));
}

}  // namespace quarlo::test
