// The frame step and the 2D draws allocate nothing: while frames are drawn, presented and
// cleared, every allocation on the frame's thread is counted, whether it asks malloc,
// calloc, realloc, an aligned form or operator new, and whether this program's own code
// (the runtime is linked into it) asks directly or through the C and C++ libraries or SDL
// (SDL from the second frame on); the runtime's blocks come from malloc. The graphics
// driver, in its own shared libraries, may allocate as it likes: an allocation with one of
// its frames on the stack is its own.
//
// The allocation functions are replaced for the whole program and hand every request to
// the C library's own; a sanitizer brings its own allocator, so there the test is skipped.
#include <dlfcn.h>
#include <link.h>
#include <unwind.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "draw_fixture.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QUARLO_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define QUARLO_OWN_ALLOCATOR 1
#endif
#endif

#ifndef QUARLO_OWN_ALLOCATOR

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void* __libc_valloc(size_t size);
void* __libc_pvalloc(size_t size);
}

namespace {

// Only the thread that runs the frames counts, and only while it runs them.
thread_local bool counting = false;
// Whether SDL's allocations count: its event queue keeps the entries it makes in the first
// frame for the frames after it.
bool sdlCounts = true;
int64_t counted = 0;
void* firstCaller = nullptr;  // where the first counted allocation was asked for

// Libraries that allocate on behalf of whoever called them.
bool Passes(const char* file) {
  const char* slash = std::strrchr(file, '/');
  const char* base = slash ? slash + 1 : file;
  for (const char* prefix : {"libc.so", "libstdc++.so", "libgcc_s.so", "libm.so", "ld-linux"}) {
    if (std::strncmp(base, prefix, std::strlen(prefix)) == 0) return true;
  }
  return sdlCounts && std::strncmp(base, "libSDL2", 7) == 0;
}

// What the walk of one allocation's stack found: this program's innermost frame, or a frame
// in any other library (or in code of none, as a JIT makes) before it.
struct Walk {
  int skip;  // this function and the allocation function
  void* self;
  void* caller = nullptr;
  bool driver = false;
};

_Unwind_Reason_Code Step(_Unwind_Context* context, void* arg) {
  auto* walk = static_cast<Walk*>(arg);
  if (walk->skip > 0) {
    --walk->skip;
    return _URC_NO_REASON;
  }
  // A return address may lie just past its function: the call is one byte back. Only the
  // library is looked up, never a symbol: the driver's libraries have very many.
  void* at = reinterpret_cast<void*>(_Unwind_GetIP(context) - 1);
  dl_find_object found{};
  if (_dl_find_object(at, &found) != 0 || !found.dlfo_link_map) {
    walk->driver = true;
  } else if (found.dlfo_map_start == walk->self) {
    walk->caller = at;
  } else {
    walk->driver = !Passes(found.dlfo_link_map->l_name);
  }
  return walk->caller || walk->driver ? _URC_NORMAL_STOP : _URC_NO_REASON;
}

// Called by the allocation functions themselves, so its frames are this one and theirs; the
// walk stops at the first frame that decides.
__attribute__((noinline)) void Record() {
  if (!counting) return;
  counting = false;  // the unwinder may allocate
  static const int anchor = 0;
  dl_find_object self{};
  _dl_find_object(const_cast<int*>(&anchor), &self);
  Walk walk{.skip = 2, .self = self.dlfo_map_start};
  _Unwind_Backtrace(Step, &walk);
  if (!walk.driver && counted++ == 0) firstCaller = walk.caller;
  counting = true;
}

void* Checked(void* p) {
  if (!p) errno = ENOMEM;
  return p;
}

}  // namespace

extern "C" {

void* malloc(size_t size) noexcept {
  Record();
  return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) noexcept {
  Record();
  return __libc_calloc(count, size);
}
void* realloc(void* p, size_t size) noexcept {
  Record();
  return __libc_realloc(p, size);
}
void* reallocarray(void* p, size_t count, size_t size) noexcept {
  size_t bytes = 0;
  if (__builtin_mul_overflow(count, size, &bytes)) {
    errno = ENOMEM;
    return nullptr;
  }
  Record();
  return __libc_realloc(p, bytes);
}
void* memalign(size_t alignment, size_t size) noexcept {
  Record();
  return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) noexcept {
  Record();
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) noexcept {
  if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
  Record();
  void* p = __libc_memalign(alignment, size);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
void* valloc(size_t size) noexcept {
  Record();
  return __libc_valloc(size);
}
void* pvalloc(size_t size) noexcept {
  Record();
  return __libc_pvalloc(size);
}

}  // extern "C"

// operator new is counted where it is asked for, and takes its block from the C library
// directly, so no request is counted twice.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

__attribute__((always_inline)) inline void* New(size_t size) {
  Record();
  if (void* p = __libc_malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
__attribute__((always_inline)) inline void* NewAligned(size_t size, std::align_val_t alignment) {
  Record();
  if (void* p = __libc_memalign(static_cast<size_t>(alignment), size ? size : 1)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(size_t size) { return New(size); }
void* operator new[](size_t size) { return New(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  Record();
  return Checked(__libc_malloc(size ? size : 1));
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  Record();
  return Checked(__libc_malloc(size ? size : 1));
}
void* operator new(size_t size, std::align_val_t alignment) { return NewAligned(size, alignment); }
void* operator new[](size_t size, std::align_val_t alignment) { return NewAligned(size, alignment); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { std::free(p); }

#endif  // QUARLO_OWN_ALLOCATOR

namespace quarlo::test {
namespace {

#ifndef QUARLO_OWN_ALLOCATOR

// Counts the allocations that body makes on this thread.
template <typename F>
int64_t Allocations(F body) {
  counted = 0;
  firstCaller = nullptr;
  counting = true;
  body();
  counting = false;
  return counted;
}

// The program's functions are not in its dynamic symbols: an offset for addr2line.
std::string Where(void* caller) {
  dl_find_object found{};
  if (!caller || _dl_find_object(caller, &found) != 0 || !found.dlfo_link_map) return "no known place";
  char at[64];
  std::snprintf(at, sizeof at, "this program at 0x%zx",
                reinterpret_cast<uintptr_t>(caller) - found.dlfo_link_map->l_addr);
  return at;
}

void* volatile kept = nullptr;  // blocks escape through it, so no call is optimised away
void* Keep(void* p) {
  kept = p;
  return p;
}

// Each way of asking for memory, from this program directly and through the libraries it
// calls, is seen: a frame that allocates in any of them fails the test below.
TEST(FrameStep, EveryAllocationKindIsCounted) {
  Runtime rt;
  struct alignas(64) Wide {
    char bytes[64];
  };
  const std::pair<const char*, void (*)()> kinds[] = {
      {"malloc", [] { std::free(Keep(std::malloc(16))); }},
      {"calloc", [] { std::free(Keep(std::calloc(4, 4))); }},
      {"realloc", [] { std::free(Keep(std::realloc(nullptr, 16))); }},
      {"aligned_alloc", [] { std::free(Keep(std::aligned_alloc(64, 64))); }},
      {"posix_memalign",
       [] {
         void* p = nullptr;
         if (posix_memalign(&p, 64, 64) == 0) kept = p;
         std::free(p);
       }},
      {"operator new",
       [] {
         int* p = new int(1);
         kept = p;
         delete p;
       }},
      {"operator new[]",
       [] {
         int* p = new int[4];
         kept = p;
         delete[] p;
       }},
      {"aligned operator new",
       [] {
         Wide* p = new Wide;
         kept = p;
         delete p;
       }},
      {"std::string in the C++ library",
       [] {
         std::string s(100, 'x');
         s.reserve(1000);
         kept = s.data();
       }},
      {"AllocMem", [] { FreeMem(Keep(AllocMem(16, u"Test@Frame"))); }},
  };
  for (const auto& [what, body] : kinds) {
    EXPECT_GE(Allocations(body), 1) << what;
  }
}

TEST(FrameStep, DrawingPresentingAndClearingAllocateNothing) {
  Runtime rt;  // on the real clock: the fake one records its calls in vectors
  TexRef t = LoadTestTex(rt, "quad.lmtex", QuadrantDds());
  for (int frame = 0; frame < 4; ++frame) {
    sdlCounts = frame > 0;
    const int64_t n = Allocations([&] {
      SetBlend(BlendKind::Add);
      DrawRect(10, 10, 100, 100, 1, 0, 0, 0.5);
      SetBlend(BlendKind::Alpha);
      DrawTex(t.get(), 0, 0, 64, 64, 200, 200, 64, 64, 1, 1, 1, 1);
      DrawTexRot(t.get(), 0, 0, 64, 64, 300, 200, 64, 64, 32, 32, 0.5, 1, 1, 1, 1);
      SetViewport(0, 0, 800, 450);
      Act();
      ResetViewport();
    });
    EXPECT_EQ(n, 0) << "frame " << frame << ", first asked for in " << Where(firstCaller);
  }
}

#else

TEST(FrameStep, DrawingPresentingAndClearingAllocateNothing) {
  GTEST_SKIP() << "the sanitizer's allocator cannot be replaced";
}

#endif

}  // namespace
}  // namespace quarlo::test
