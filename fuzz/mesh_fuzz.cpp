// Mesh files as LoadObj reads them from a resource; every mesh that loads is drawn, each of
// its elements, under a camera and lights.
#include "draw/device.h"
#include "draw/mesh.h"
#include "fuzz_support.h"

namespace {

// Draws are costly; a mesh of more elements is drawn in its first ones.
constexpr int64_t kMaxDrawnElements = 16;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace quarlo::fuzz;
  StartRuntime(false);
  Try([] {
    SetProj(0.8, 1.0, 1000.0);
    SetCamera(0.0, 2.0, 6.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    SetAmbLight(0.2, 0.2, 0.3, 0.1, 0.1, 0.1);
    SetDirLight(1.0, -1.0, -0.5, 0.8, 0.8, 0.7);
    SetLight(0, 0.0, 3.0, 2.0, 10.0, 1.0, 0.5, 0.2);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quarlo::fuzz;
  Input([&] {
    WithResource("in.lmobj", data, size, [](quarlo::Str* name) {
      Held obj(LoadObj(nullptr, name));
      if (!obj) return;
      MoveObjRotY(obj.get(), 0.5);
      for (int64_t e = 0; e < obj.get()->elementNum && e < kMaxDrawnElements; ++e) {
        DrawObj(obj.get(), nullptr, nullptr, e);
      }
      // The device would keep the mesh's buffer bound, and alive, until the next draw.
      quarlo::Gfx().device->SetVertexBuffer(nullptr, 0, 0);
    });
  });
  return 0;
}
