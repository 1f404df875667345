// Whole numbers stored byte by byte in a fixed order, whatever the machine's own: the pack
// and the hi-score payload are little-endian, the save envelope big-endian.
#pragma once

#include <cstdint>

namespace quarlo {

inline uint64_t LoadLE64(const uint8_t* b) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | b[i];
  return v;
}

inline void StoreLE64(uint8_t* b, uint64_t v) {
  for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
}

inline uint64_t LoadBE64(const uint8_t* b) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = (v << 8) | b[i];
  return v;
}

inline void StoreBE64(uint8_t* b, uint64_t v) {
  for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(v >> (56 - 8 * i));
}

}  // namespace quarlo
