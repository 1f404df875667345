// The scrambling of the resource pack, shared by the runtime's reader and the build's
// writer so the two can never disagree. The constants are build settings.
//
// Layout: 8-byte header (the key check value), 8-byte entry count XOR the count mask,
// then per entry a 1-byte name length, the UTF-16 name, an 8-byte size and the payload,
// every byte of an entry XOR the keystream byte of its absolute position.
#pragma once

#include <cstddef>
#include <cstdint>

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
  explicit constexpr Keystream(int64_t key)
      : factor_(static_cast<uint64_t>(key) * build::kPackStreamMul + build::kPackStreamAdd) {}

  constexpr uint8_t At(uint64_t pos) const {
    return static_cast<uint8_t>((factor_ * pos + build::kPackStreamOffset) >> 16);
  }

  // XORs n bytes that lie at pos in the file with their keystream bytes (both directions).
  // The stream value of the next position is the present one plus the factor.
  void Apply(uint8_t* bytes, size_t n, uint64_t pos) const {
    uint64_t v = factor_ * pos + build::kPackStreamOffset;
    for (size_t i = 0; i < n; ++i, v += factor_) bytes[i] ^= static_cast<uint8_t>(v >> 16);
  }

 private:
  uint64_t factor_;
};

}  // namespace quarlo::pack
