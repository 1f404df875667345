// A recursion that only a full stack ends, for the tests of the fault path.
#pragma once

#include <cstdint>

namespace quarlo::test {

// The call goes through a pointer the compiler cannot see through, as a call into unknown
// code would: the frames stay real frames and the fault unwinds through them.
int64_t OverflowStack(int64_t n);
inline int64_t (*volatile overflowDeeper)(int64_t) = OverflowStack;
inline int64_t OverflowStack(int64_t n) {
  volatile char pad[512];
  pad[0] = static_cast<char>(n);
  return n > 0 ? overflowDeeper(n + 1) + pad[0] : 0;
}

}  // namespace quarlo::test
