// The floating-point mode around everything outside the runtime's own code.
// A program may run its main thread with invalid operations trapped and rounding toward
// zero; the libraries we call were not written for that mode and do trip it (window and
// context creation do). Each call into SDL, OpenGL, FreeType or the Vorbis decoder runs
// inside an FpDefaultScope, and every thread the runtime starts begins in the default mode.
#pragma once

#include <xmmintrin.h>

#include <cstdint>
#include <thread>
#include <utility>

namespace quarlo::platform {

inline constexpr uint32_t kDefaultMxcsr = 0x1F80;  // round to nearest, all exceptions masked

class FpDefaultScope {
 public:
  FpDefaultScope() : saved_(_mm_getcsr()) { _mm_setcsr(kDefaultMxcsr); }
  ~FpDefaultScope() { _mm_setcsr(saved_); }
  FpDefaultScope(const FpDefaultScope&) = delete;
  FpDefaultScope& operator=(const FpDefaultScope&) = delete;

 private:
  uint32_t saved_;
};

// Linux threads inherit the creator's mode; ours start from the default instead.
template <typename F>
std::thread StartThread(F&& body) {
  return std::thread([body = std::forward<F>(body)]() mutable {
    _mm_setcsr(kDefaultMxcsr);
    body();
  });
}

}  // namespace quarlo::platform
