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

// The caller's mode with the invalid-operation trap masked: the rounding and every other
// result stay the caller's, but a value without meaning (0 times infinity, 0/0, a
// signalling NaN converted) becomes a NaN instead of a fault. For the 3D math, whose inputs
// may be degenerate (a scale of 0, a projection with near equal to far).
class FpNoInvalidTrapScope {
 public:
  FpNoInvalidTrapScope() : saved_(_mm_getcsr()) { _mm_setcsr(saved_ | kInvalidMask); }
  ~FpNoInvalidTrapScope() { _mm_setcsr(saved_); }
  FpNoInvalidTrapScope(const FpNoInvalidTrapScope&) = delete;
  FpNoInvalidTrapScope& operator=(const FpNoInvalidTrapScope&) = delete;

 private:
  static constexpr uint32_t kInvalidMask = 0x80;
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
