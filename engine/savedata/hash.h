// SHA-1 and the 32-letter hash text made from it. The text names the save folder, so
// both are part of where files live.
#pragma once

#include <cstdint>

namespace quarlo {

// The 20-byte digest. 4 GiB of data or more raises 1000 before anything is hashed.
void Sha1(uint8_t out[20], const void* data, uint64_t length);

// The hash text of the data: 32 letters of an alphabet without 0, 1, I and O, then a NUL.
void HashToStr(char16_t out[33], const void* data, uint64_t length);

}  // namespace quarlo
