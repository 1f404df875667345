/*
 * Holds the MT19937-64 generators behind the random exports. MakeRndSeed spreads a seed over the
 * 312-word state and sets index to 312. NextRnd regenerates the whole state once index reaches
 * 312, then tempers one word per call. Draw maps that word onto an integer range, and DrawF maps
 * it onto a double. Rnd and RndF use the library generator from SysRnd after RequireStarted, while
 * GetRnd and GetRndF take a caller's generator, which MakeRnd seeds from the clock.
 */
#include "misc/random.h"

#include "platform/clock.h"
#include "quarlo/exports_decl.h"
#include "system/runtime.h"

namespace quarlo {

// Returned by reference so the owner can store and clear the single process-wide generator; null
// until set.
RndGen*& SysRnd() {
  static RndGen* gen = nullptr;
  return gen;
}

uint64_t NextRnd(RndGen* gen) {
  constexpr int kN = 312, kM = 156;
  uint64_t* s = gen->state;
  // A freshly seeded generator has index 312, so its first draw regenerates the whole state before
  // any word is tempered.
  if (gen->index >= kN) {
    for (int i = 0; i < kN; ++i) {
      uint64_t x = (s[i] & 0xFFFFFFFF80000000ULL) | (s[(i + 1) % kN] & 0x7FFFFFFFULL);
      s[i] = s[(i + kM) % kN] ^ (x >> 1) ^ ((x & 1) ? 0xB5026F5AA96619E9ULL : 0);
    }
    gen->index = 0;
  }
  uint64_t y = s[gen->index++];
  y ^= (y >> 29) & 0x5555555555555555ULL;
  y ^= (y << 17) & 0x71D67FFFEDA60000ULL;
  y ^= (y << 37) & 0xFFF7EEE000000000ULL;
  y ^= y >> 43;
  return y;
}

namespace {

// The releasing slot of a generator: nothing to release but the block, which the holder frees.
void ReleaseRnd(void*) { PlayMovie(); }

int64_t Draw(RndGen* gen, int64_t min, int64_t max) {
  uint64_t r = NextRnd(gen);
  // The count of values in [min, max], computed in unsigned arithmetic: min -1, max 1 gives n = 3
  // and offsets 0 to 2, so results -1 to 1; INT64_MIN to INT64_MAX wraps to 0.
  uint64_t n = static_cast<uint64_t>(max) - static_cast<uint64_t>(min) + 1;
  // A count that wraps to 0 stands for 2^64: every output is in range as it is.
  uint64_t offset = n == 0 ? r : r % n;
  return static_cast<int64_t>(static_cast<uint64_t>(min) + offset);
}

double DrawF(RndGen* gen) {
  // The top 53 bits scaled by 2^-53 give a value in [0, 1); the largest is (2^53 - 1) / 2^53.
  return static_cast<double>(NextRnd(gen) >> 11) * 0x1.0p-53;
}

}  // namespace

}  // namespace quarlo

extern "C" {

quarlo::RndGen* MakeRndSeed(const quarlo::TypeInfo* type, int64_t seed) {
  using namespace quarlo;
  auto* gen = static_cast<RndGen*>(AllocTagged(sizeof(RndGen), u"Rnd@Make"));
  InitLibHeader(&gen->header, type, ReleaseRnd);
  gen->state[0] = static_cast<uint64_t>(seed);
  for (uint64_t i = 1; i < 312; ++i) {
    uint64_t prev = gen->state[i - 1];
    gen->state[i] = 6364136223846793005ULL * (prev ^ (prev >> 62)) + i;
  }
  gen->index = 312;
  return gen;
}

quarlo::RndGen* MakeRnd(const quarlo::TypeInfo* type) {
  auto& clock = quarlo::platform::GetClock();
  auto u = static_cast<uint64_t>(clock.UnixSeconds());
  auto m = static_cast<uint64_t>(clock.NowMs()) & 0xFFFFFFFFULL;
  // Calendar seconds fill the high 32 bits and the low 32 bits of the monotonic milliseconds fill
  // the rest, so seeds made in the same second still differ.
  return MakeRndSeed(type, static_cast<int64_t>((u << 32) + m));
}

int64_t GetRnd(quarlo::RndGen* gen, int64_t min, int64_t max) { return quarlo::Draw(gen, min, max); }

double GetRndF(quarlo::RndGen* gen) { return quarlo::DrawF(gen); }

int64_t Rnd(int64_t min, int64_t max) {
  quarlo::RequireStarted();
  return quarlo::Draw(quarlo::SysRnd(), min, max);
}

double RndF() {
  quarlo::RequireStarted();
  return quarlo::DrawF(quarlo::SysRnd());
}

}  // extern "C"
