/*
 * Seals a payload into a buffer of n + 88 bytes and checks it back. Bytes 0..n-1 hold the payload
 * reversed and n..n+63 hold seeded filler. The masked key block sits at n+64 and a weighted
 * checksum at n+72. All of these are XOR-scrambled from the seed, which is stored plain at n+80.
 * OpenEnvelope must regenerate each sequence in the same order SealEnvelope used.
 */
#include "savedata/envelope.h"

#include "misc/random.h"
#include "platform/clock.h"
#include "quarlo/bytes.h"
#include "quarlo/exports_decl.h"
#include "quarlo_build/settings.h"
#include "system/runtime.h"

namespace quarlo {
namespace {

// Covers the payload, the filler and the key block.
uint64_t Checksum(const uint8_t* buf, uint64_t n) {
  uint64_t sum = 0;
  // The position weight (i + 1) makes swapped bytes change the sum. The range stops short of the
  // checksum itself.
  for (uint64_t i = 0; i < n + 72; ++i) sum += (i + 1) * buf[i];
  return sum ^ build::kSaveChecksumMask;
}

RndGen* MakeGen(uint64_t seed, uint64_t mask) {
  return MakeRndSeed(nullptr, static_cast<int64_t>(seed ^ mask));
}

// Scrambling is its own inverse: the same bytes XORed in the same order.
void Scramble(uint8_t* buf, uint64_t n, uint64_t seed) {
  RndGen* gen = MakeGen(seed, build::kSaveScrambleSeedMask);
  // This covers n + 80 bytes from the end down and leaves the seed readable for OpenEnvelope.
  for (uint64_t i = n + 80; i-- > 0;) buf[i] ^= static_cast<uint8_t>(GetRnd(gen, 1, 255));
  ReleaseHeld(gen);
}

uint64_t KeyBlock(int64_t key) { return static_cast<uint64_t>(key) ^ build::kSaveKeyMask; }

}  // namespace

uint64_t MakeSaveSeed() {
  auto& clock = platform::GetClock();
  auto u = static_cast<uint64_t>(clock.UnixSeconds());
  auto t = static_cast<uint64_t>(clock.NowMs()) & 0xFFFFFFFFULL;
  return (t * build::kSaveTimerMul - u * build::kSaveCalendarMul + build::kSaveSeedAdd) ^
         build::kSaveSeedMask;
}

void SealEnvelope(uint8_t* buf, const uint8_t* payload, uint64_t n, uint64_t seed, int64_t key) {
  StoreBE64(buf + n + 80, seed);
  for (uint64_t i = 0; i < n; ++i) buf[i] = payload[n - 1 - i];
  StoreBE64(buf + n + 64, KeyBlock(key));
  RndGen* filler = MakeGen(seed, build::kSaveFillerSeedMask);
  // Filler is written from n+63 down to n, and OpenEnvelope reads it back in that same order.
  for (uint64_t i = n + 64; i-- > n;) buf[i] = static_cast<uint8_t>(GetRnd(filler, 0, 255));
  ReleaseHeld(filler);
  // The checksum is taken after the filler and key block are in place, and before scrambling.
  StoreBE64(buf + n + 72, Checksum(buf, n));
  Scramble(buf, n, seed);
}

bool OpenEnvelope(uint8_t* buf, uint64_t n, int64_t key) {
  uint64_t seed = LoadBE64(buf + n + 80);
  Scramble(buf, n, seed);
  // On any false return, buf has already been unscrambled in place.
  if (LoadBE64(buf + n + 72) != Checksum(buf, n)) return false;
  RndGen* filler = MakeGen(seed, build::kSaveFillerSeedMask);
  bool fillerOk = true;
  for (uint64_t m = 0; m < 64; ++m) {
    if (static_cast<uint8_t>(GetRnd(filler, 0, 255)) != buf[n + 63 - m]) {
      fillerOk = false;
      break;
    }
  }
  ReleaseHeld(filler);
  return fillerOk && LoadBE64(buf + n + 64) == KeyBlock(key);
}

}  // namespace quarlo
