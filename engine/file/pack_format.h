// The scrambling of the resource pack, shared by the runtime's reader and the build's
// writer so the two can never disagree. The constants are build settings.
//
// Layout: 8-byte header (the key check value), 8-byte entry count XOR the count mask,
// then per entry a 1-byte name length, the UTF-16 name, an 8-byte size and the payload,
// every byte of an entry XOR the keystream byte of its absolute position.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "quarlo_build/settings.h"

namespace quarlo::pack {

inline constexpr int64_t kHeaderPos = 0;
inline constexpr int64_t kCountPos = 8;
inline constexpr int64_t kFirstEntryPos = 16;
inline constexpr int64_t kMaxNameUnits = 32;
// The smallest entry: its length byte and size, with an empty name and payload.
inline constexpr int64_t kMinEntryBytes = 1 + 8;

// The header that marks a pack as written for this key.
inline constexpr uint64_t KeyCheck(int64_t key) {
  return build::kPackHeader - static_cast<uint64_t>(key) * build::kPackHeaderMul;
}

inline constexpr uint64_t MaskCount(uint64_t count) { return count ^ build::kPackCountMask; }

// The keystream depends on the key and the absolute position only, so any byte range
// can be unscrambled on its own.
class Keystream {
 public:
  // The widest lanes Apply may use: all the processor has, or at most SSE2's (tests check
  // the narrower lanes on a processor that has wider ones).
  enum class Lanes { Widest, Sse2 };

  explicit constexpr Keystream(int64_t key)
      : factor_(static_cast<uint64_t>(key) * build::kPackStreamMul + build::kPackStreamAdd) {}

  constexpr uint8_t At(uint64_t pos) const {
    return static_cast<uint8_t>((factor_ * pos + build::kPackStreamOffset) >> 16);
  }

  // XORs n bytes that lie at pos in the file with their keystream bytes (both directions).
  // The stream value of the next position is the present one plus the factor. Bits 16 to 23
  // of a sum or product depend on the low 24 bits of its terms only, so 32-bit values give
  // the same bytes, many positions at a time.
  void Apply(uint8_t* bytes, size_t n, uint64_t pos, Lanes lanes = Lanes::Widest) const {
    uint32_t v = static_cast<uint32_t>(factor_ * pos + build::kPackStreamOffset);
    const auto f = static_cast<uint32_t>(factor_);
    size_t i = 0;
#if defined(__x86_64__)
    if (lanes == Lanes::Widest && HasAvx2()) i = ApplyAvx2(bytes, n, v, f);
#endif
#if defined(__SSE2__)
    i += ApplySse2(bytes + i, n - i, v + static_cast<uint32_t>(i) * f, f);
#endif
    v += static_cast<uint32_t>(i) * f;
    for (; i < n; ++i, v += f) bytes[i] ^= static_cast<uint8_t>(v >> 16);
  }

 private:
  // Blocks of 4W bytes in W lanes of 32 bits: lane j of value k holds the position 4j + k of
  // the block, so the byte each value gives has its place in the lane. Value 3 is kept
  // shifted up by 8 (adding commutes with that shift), its byte already in place. Done for
  // whole blocks only; gives how many bytes it did.
#define QUARLO_KEYSTREAM_BLOCKS(W, VEC, P, SI)                                                 \
  size_t done = 0;                                                                             \
  alignas(32) uint32_t start[4][W];                                                            \
  for (uint32_t k = 0; k < 4; ++k) {                                                           \
    for (uint32_t j = 0; j < W; ++j) start[k][j] = (v + (4 * j + k) * f) << (k == 3 ? 8 : 0);  \
  }                                                                                            \
  VEC v0 = P##_load_##SI(reinterpret_cast<const VEC*>(start[0]));                              \
  VEC v1 = P##_load_##SI(reinterpret_cast<const VEC*>(start[1]));                              \
  VEC v2 = P##_load_##SI(reinterpret_cast<const VEC*>(start[2]));                              \
  VEC v3 = P##_load_##SI(reinterpret_cast<const VEC*>(start[3]));                              \
  const VEC step = P##_set1_epi32(static_cast<int>(4 * W * f));                                \
  const VEC step3 = P##_slli_epi32(step, 8);                                                   \
  const VEC m0 = P##_set1_epi32(0xFF), m1 = P##_set1_epi32(0xFF00);                             \
  const VEC m2 = P##_set1_epi32(0xFF0000), m3 = P##_set1_epi32(static_cast<int>(0xFF000000u)); \
  for (; done + 4 * W <= n; done += 4 * W) {                                                   \
    const VEC low = P##_or_##SI(P##_and_##SI(P##_srli_epi32(v0, 16), m0),                      \
                                P##_and_##SI(P##_srli_epi32(v1, 8), m1));                      \
    const VEC high = P##_or_##SI(P##_and_##SI(v2, m2), P##_and_##SI(v3, m3));                  \
    auto* at = reinterpret_cast<VEC*>(bytes + done);                                           \
    P##_storeu_##SI(at, P##_xor_##SI(P##_loadu_##SI(at), P##_or_##SI(low, high)));            \
    v0 = P##_add_epi32(v0, step);                                                              \
    v1 = P##_add_epi32(v1, step);                                                              \
    v2 = P##_add_epi32(v2, step);                                                              \
    v3 = P##_add_epi32(v3, step3);                                                             \
  }                                                                                            \
  return done;

#if defined(__SSE2__)
  static size_t ApplySse2(uint8_t* bytes, size_t n, uint32_t v, uint32_t f) {
    QUARLO_KEYSTREAM_BLOCKS(4, __m128i, _mm, si128)
  }
#endif
#if defined(__x86_64__)
  // The wider lanes only where the processor has them.
  static bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
  }
  __attribute__((target("avx2"))) static size_t ApplyAvx2(uint8_t* bytes, size_t n, uint32_t v,
                                                          uint32_t f) {
    QUARLO_KEYSTREAM_BLOCKS(8, __m256i, _mm256, si256)
  }
#endif
#undef QUARLO_KEYSTREAM_BLOCKS

  uint64_t factor_;
};

}  // namespace quarlo::pack
