// The program's floating-point mode for a scope: rounding toward zero, invalid operations
// trapped.
#pragma once

#include <xmmintrin.h>

namespace quarlo::test {

class GameFpScope {
 public:
  GameFpScope() : saved_(_mm_getcsr()) { _mm_setcsr(0x7F00); }
  ~GameFpScope() { _mm_setcsr(saved_); }
  GameFpScope(const GameFpScope&) = delete;
  GameFpScope& operator=(const GameFpScope&) = delete;

 private:
  unsigned saved_;
};

}  // namespace quarlo::test
