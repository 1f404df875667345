// The checked envelope around a save's payload: the payload reversed, random filler, a
// block from the pack key and a checksum, all scrambled, then the seed that drives it.
#pragma once

#include <cstdint>

namespace quarlo {

inline constexpr uint64_t kEnvelopeExtra = 88;  // bytes the envelope adds to a payload

// A fresh save seed from the calendar and the millisecond timer.
uint64_t MakeSaveSeed();

// Writes the envelope of the n-byte payload into buf (n + 88 bytes).
void SealEnvelope(uint8_t* buf, const uint8_t* payload, uint64_t n, uint64_t seed, int64_t key);

// Undoes the scrambling of buf (n + 88 bytes) in place and checks the checksum, the filler
// and the key block. On success buf[0] to buf[n - 1] hold the payload reversed.
bool OpenEnvelope(uint8_t* buf, uint64_t n, int64_t key);

}  // namespace quarlo
