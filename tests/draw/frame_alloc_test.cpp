// The frame step and the 2D draws allocate nothing of their own: while frames are drawn,
// presented and cleared, every operator new called from this program's own code (the
// runtime is linked into it) is counted. The driver's shader compiler, in its own shared
// libraries, may allocate as it likes.
#include <dlfcn.h>
#include <execinfo.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "draw_fixture.h"

// The replaced operator new takes its blocks from malloc, so free is the matching release.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

std::atomic<bool> counting{false};
std::atomic<int64_t> ours{0};

// Frames: this function, operator new, its caller.
__attribute__((noinline)) bool CalledFromThisProgram() {
  void* frames[3];
  if (backtrace(frames, 3) < 3) return false;
  Dl_info caller{}, self{};
  static const int anchor = 0;
  return dladdr(frames[2], &caller) && dladdr(&anchor, &self) && caller.dli_fbase == self.dli_fbase;
}

}  // namespace

void* operator new(std::size_t size) {
  if (counting) {
    counting = false;  // backtrace itself may allocate
    if (CalledFromThisProgram()) ++ours;
    counting = true;
  }
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace quarlo::test {
namespace {

TEST(FrameStep, DrawingPresentingAndClearingAllocateNothing) {
  Runtime rt;  // on the real clock: the fake one records its calls in vectors
  TexRef t = LoadTestTex(rt, "quad.lmtex", QuadrantDds());
  // The check itself must see an allocation of ours.
  counting = true;
  int* volatile probe = new int(1);
  counting = false;
  delete probe;
  ASSERT_EQ(ours, 1);
  ours = 0;
  for (int frame = 0; frame < 4; ++frame) {
    counting = true;
    SetBlend(BlendKind::Add);
    DrawRect(10, 10, 100, 100, 1, 0, 0, 0.5);
    SetBlend(BlendKind::Alpha);
    DrawTex(t.get(), 0, 0, 64, 64, 200, 200, 64, 64, 1, 1, 1, 1);
    DrawTexRot(t.get(), 0, 0, 64, 64, 300, 200, 64, 64, 32, 32, 0.5, 1, 1, 1, 1);
    SetViewport(0, 0, 800, 450);
    Act();
    ResetViewport();
    counting = false;
  }
  EXPECT_EQ(ours, 0);
}

}  // namespace
}  // namespace quarlo::test
