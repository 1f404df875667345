// The sound device and the sounds played on it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "sound/mixer.h"
#include "quarlo/abi.h"
#include "sound/ogg.h"

namespace quarlo {

struct SndWorker;

struct SndData {
  ObjectHeader header;
  mixer::Buffer* buffer;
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
inline int32_t SndBufferVolume(const SndData* snd) { return mixer::GetVolume(snd->buffer); }

// The streaming worker (sound/stream_worker.cpp). It alone uses the decoder once started:
// it fills the buffer at once, restarts the stream where PlaySnd asks, and refills each half
// once the play cursor has moved into the other, checking five times in the time a half
// plays at the buffer's frequency.
void StartSndWorker(SndData* snd);
// Wakes the worker, waits for its current pass and ends it; nothing when there is none.
void StopSndWorker(SndData* snd);
// From the caller's thread, without decoding: stops the buffer with its cursor at the start
// and asks the worker to move the decoder to frame, fill both halves and then play the
// buffer looping. Until then the sound counts as playing and is silent.
void AskSndRestart(SndData* snd, int64_t frame);
// Drops a restart's pending play (StopSnd).
void CancelSndPlay(SndData* snd);
// True while a restart's play is pending.
bool SndPlayPending(const SndData* snd);
// Wakes the worker to look at the buffer's frequency again (FreqSnd).
void WakeSndWorker(SndData* snd);
// The worker's own steps: the decoder moved to frame and both halves filled; one half filled.
void RestartSndStream(SndData* snd, int64_t frame);
void FillSndHalf(SndData* snd, int64_t half);

// What tests and fuzzing drive and watch. Workers started while stepped run no thread:
// StepSndWorker runs one pass of one on the caller's thread and returns the time the worker
// would then sleep.
void SetSndWorkersStepped(bool stepped);
int64_t StepSndWorker(SndData* snd);  // microseconds
enum class SndWorkerEvent {
  Woken,      // left its sleep because it was asked to
  TimedOut,   // left its sleep when the time was up
  Sleeping,   // about to sleep
  Restarted,  // a restart's halves are in and the buffer plays
  Ended,      // the thread ends
};
// sleepMicros: the sleep that is about to start, for Sleeping; 0 for the others.
using SndWorkerHook = void (*)(const SndData* snd, SndWorkerEvent event, int64_t sleepMicros);
// Called on the worker's thread for each event; null for none.
void SetSndWorkerHook(SndWorkerHook hook);

}  // namespace quarlo
