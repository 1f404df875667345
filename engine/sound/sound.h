// The sound device and the sounds played on it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/audio.h"
#include "quarlo/abi.h"
#include "sound/ogg.h"

namespace quarlo {

struct SndWorker;

struct SndData {
  ObjectHeader header;
  platform::audio::Buffer* buffer;
  int64_t bytesPerSec;            // rate x channels x 2
  std::atomic<int64_t> loopPos;   // sample frame the decoder goes back to; -1 for none
  double len;                     // seconds
  int64_t freq;                   // the buffer's frequency as made: the sampling rate
  uint8_t streaming;              // 1 for sounds of 8 seconds or more
  SndWorker* thread;              // the streaming worker; null for a short sound
  double volume;                  // the volume last given
  void* decoder;                  // open while streaming; null once a short sound is decoded
  FreeDecoderFn freeDecoder;
  DecodeFn decode;
};
static_assert(sizeof(std::atomic<int64_t>) == 8);
static_assert(offsetof(SndData, buffer) == 64 && offsetof(SndData, loopPos) == 80);
static_assert(offsetof(SndData, thread) == 112 && offsetof(SndData, decode) == 144);

void InitSnd();  // raises 3006
void FreeSnd();

// The destructor slot: ends the worker, then releases the buffer and the decoder and takes
// the sound off the live-sound list. The block stays.
void ReleaseSnd(void* snd);

// Sets the buffer's volume from the sound's volume and the master volume:
// trunc(-10000 x (1 - master x volume)^2) hundredths of a decibel. A value the buffer
// refuses leaves it as it was.
void ApplySndVolume(SndData* snd);

// The buffer's volume as last set, in hundredths of a decibel (for tests).
inline int32_t SndBufferVolume(const SndData* snd) { return platform::audio::GetVolume(snd->buffer); }

// The streaming worker (sound/stream_worker.cpp).
void StartSndWorker(SndData* snd);
// Wakes the worker, waits for its current pass and ends it; nothing when there is none.
void StopSndWorker(SndData* snd);
// With the worker held: the decoder moved to frame, both halves filled from there, the
// play cursor at the buffer's start.
void RestartSndStream(SndData* snd, int64_t frame);
void FillSndHalf(SndData* snd, int64_t half);

}  // namespace quarlo
