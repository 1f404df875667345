/*
 * Computes a SHA-1 digest and turns it into a 32-letter text. Sha1 runs each full 64-byte block
 * through Compress, then pads the remaining bytes into one or two final blocks. HashToStr cuts the
 * 20-byte digest into four 40-bit groups and each group into eight 5-bit letters. MakeHash applies
 * this to a byte array and returns the text as a new string.
 */
#include "savedata/hash.h"

#include <cstring>
#include <string_view>

#include "quarlo/bytes.h"
#include "quarlo/exports_decl.h"
#include "system/runtime.h"

namespace quarlo {
namespace {

constexpr char16_t kAlphabet[] = u"23456789ABCDEFGHJKLMNPQRSTUVWXYZ";
// 32 letters plus the terminating NUL, so any 5-bit value from 0 to 31 picks exactly one letter.
static_assert(sizeof(kAlphabet) / sizeof(kAlphabet[0]) == 33);

uint32_t Rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

uint32_t LoadBe32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

void Compress(uint32_t h[5], const uint8_t block[64]) {
  uint32_t w[80];
  for (int i = 0; i < 16; ++i) w[i] = LoadBe32(block + 4 * i);
  // Expands the 16 block words to the 80 words the rounds consume.
  for (int i = 16; i < 80; ++i) w[i] = Rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
  uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
  for (int i = 0; i < 80; ++i) {
    uint32_t f, k;
    if (i < 20) {
      f = (b & c) | (~b & d);
      k = 0x5A827999;
    } else if (i < 40) {
      f = b ^ c ^ d;
      k = 0x6ED9EBA1;
    } else if (i < 60) {
      f = (b & c) | (b & d) | (c & d);
      k = 0x8F1BBCDC;
    } else {
      f = b ^ c ^ d;
      k = 0xCA62C1D6;
    }
    uint32_t t = Rotl(a, 5) + f + e + k + w[i];
    e = d;
    d = c;
    c = Rotl(b, 30);
    b = a;
    a = t;
  }
  h[0] += a;
  h[1] += b;
  h[2] += c;
  h[3] += d;
  h[4] += e;
}

}  // namespace

void Sha1(uint8_t out[20], const void* data, uint64_t length) {
  if (length >= (uint64_t{1} << 32)) ThrowErr(ErrCode::BadArg);
  uint32_t h[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
  const auto* p = static_cast<const uint8_t*>(data);
  uint64_t left = length;
  for (; left >= 64; left -= 64, p += 64) Compress(h, p);

  // The tail, the 0x80 marker, zeros and the bit length fill one or two last blocks.
  uint8_t tail[128] = {};
  if (left > 0) std::memcpy(tail, p, left);
  tail[left] = 0x80;
  // With 55 bytes left, the marker goes at byte 55 and the length at bytes 56 to 63: one block.
  // With 56 left, no 8 bytes remain after the marker, so two blocks are needed.
  size_t tailLen = left < 56 ? 64 : 128;
  StoreBE64(tail + tailLen - 8, length * 8);
  for (size_t off = 0; off < tailLen; off += 64) Compress(h, tail + off);

  for (int i = 0; i < 5; ++i) {
    for (int j = 0; j < 4; ++j) out[4 * i + j] = static_cast<uint8_t>(h[i] >> (24 - 8 * j));
  }
}

void HashToStr(char16_t out[33], const void* data, uint64_t length) {
  uint8_t digest[20];
  Sha1(digest, data, length);
  for (int g = 0; g < 4; ++g) {
    uint64_t v = 0;
    // Five bytes make 40 bits, exactly eight letters, and four groups give 32 letters.
    for (int j = 0; j < 5; ++j) v = (v << 8) | digest[5 * g + j];
    // The lowest five bits come first.
    for (int k = 0; k < 8; ++k) out[8 * g + k] = kAlphabet[(v >> (5 * k)) & 31];
  }
  out[32] = 0;
}

}  // namespace quarlo

extern "C" {

quarlo::Str* MakeHash(quarlo::Array* bytes) {
  using namespace quarlo;
  if (!bytes) ThrowErr(ErrCode::BadArg);
  char16_t text[33];
  // A negative length reads as 2^63 or more and is refused with the oversized ones.
  HashToStr(text, ArrayItems<uint8_t>(bytes), static_cast<uint64_t>(bytes->len));
  // Only the 32 letters become the string; the NUL is left out.
  return NewStr(std::u16string_view(text, 32), u"Tavu@Hash");
}

}  // extern "C"
