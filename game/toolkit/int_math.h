// 64-bit integer arithmetic that wraps on overflow instead of being undefined, and a
// remainder that cannot trap: tick counts come from callers and are not range-checked.
#pragma once

#include <cstdint>

namespace varno {

inline int64_t WrapAdd(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

inline int64_t WrapSub(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}

// a % b truncating toward zero (the sign of a); b must not be 0. The one quotient that
// overflows, the lowest value over -1, has the remainder 0.
inline int64_t WrapRem(int64_t a, int64_t b) { return b == -1 ? 0 : a % b; }

}  // namespace varno
