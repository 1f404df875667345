// The secondary buffers and their mix: every playing buffer resampled to the device's
// rate by linear interpolation, scaled by its volume and pan, summed and clipped.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "sound/mixer.h"

namespace quarlo::mixer {

class Buffer {
 public:
  std::unique_ptr<int16_t[]> samples;  // interleaved, channels per frame
  uint32_t channels = 1;
  uint32_t frames = 0;
  int32_t volume = 0, pan = 0;
  uint32_t freq = 0;
  float gainL = 1.0f, gainR = 1.0f;
  uint64_t pos = 0;  // play position in frames, 32.32 fixed point
  bool playing = false, looping = false;
  // The list of buffers the mix walks: linked through the buffers themselves, so that
  // adding one allocates nothing while the mix waits.
  Buffer* prev = nullptr;
  Buffer* next = nullptr;
  uint32_t BlockAlign() const { return channels * 2; }
  uint32_t Bytes() const { return frames * BlockAlign(); }
};

namespace {

// Guards every buffer and the list; the mixer holds it for one callback's worth of mixing.
// Nothing else is done under it that takes long: no allocation, no copy of a whole buffer.
std::mutex mixLock;
std::atomic<uint64_t> mixLockTakes{0};
thread_local bool mixLockHeldHere = false;
Buffer* first = nullptr;
uint32_t deviceRate = 0;
// The sum before clipping, a piece of the callback at a time: the callback allocates nothing.
constexpr uint32_t kChunkFrames = 512;
float mixSum[2 * kChunkFrames];

constexpr uint64_t kOne = uint64_t{1} << 32;

class MixHold {
 public:
  MixHold() : hold_(mixLock) {
    mixLockTakes.fetch_add(1, std::memory_order_relaxed);
    mixLockHeldHere = true;
  }
  ~MixHold() { mixLockHeldHere = false; }
  MixHold(const MixHold&) = delete;
  MixHold& operator=(const MixHold&) = delete;

 private:
  std::lock_guard<std::mutex> hold_;
};

float Amplitude(int32_t hundredths) {
  if (hundredths <= kVolumeMin) return 0.0f;  // the bottom of the scale is silence
  return static_cast<float>(std::pow(10.0, hundredths / 2000.0));
}

void UpdateGains(Buffer* b) {
  const float v = Amplitude(b->volume);
  b->gainL = b->pan > 0 ? v * Amplitude(-b->pan) : v;
  b->gainR = b->pan < 0 ? v * Amplitude(b->pan) : v;
}

// Adds frames of one buffer into the stereo accumulator; a buffer played once stops at
// its end with the cursor back at its start.
void MixBuffer(Buffer* b, float* acc, uint32_t frames, uint32_t rate) {
  const uint64_t step = (uint64_t{b->freq} << 32) / rate;
  const uint64_t end = uint64_t{b->frames} << 32;
  const int16_t* s = b->samples.get();
  const uint32_t ch = b->channels;
  for (uint32_t k = 0; k < frames; ++k) {
    const auto i = static_cast<uint32_t>(b->pos >> 32);
    const float t = static_cast<float>(b->pos & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
    uint32_t next = i + 1;
    bool hasNext = true;
    if (next >= b->frames) {
      next = 0;
      hasNext = b->looping;
    }
    float l0 = s[i * ch], l1 = hasNext ? s[next * ch] : 0.0f;
    float r0 = s[i * ch + ch - 1], r1 = hasNext ? s[next * ch + ch - 1] : 0.0f;
    acc[2 * k] += (l0 + (l1 - l0) * t) * b->gainL;
    acc[2 * k + 1] += (r0 + (r1 - r0) * t) * b->gainR;
    b->pos += step;
    if (b->pos >= end) {
      if (b->looping) {
        b->pos %= end;
      } else {
        b->pos = 0;
        b->playing = false;
        return;
      }
    }
  }
}

}  // namespace

Buffer* CreateBuffer(const BufferDesc& d) {
  if (d.channels < 1 || d.channels > 2 || d.rate < kFreqMin || d.rate > kFreqMax) return nullptr;
  if (d.bytes == 0 || d.bytes % (d.channels * 2) != 0) return nullptr;
  // Made and silenced before the mix is kept waiting for the list.
  std::unique_ptr<Buffer> b(new (std::nothrow) Buffer);
  if (!b) return nullptr;
  b->samples.reset(new (std::nothrow) int16_t[d.bytes / 2]());
  if (!b->samples) return nullptr;
  b->channels = d.channels;
  b->frames = d.bytes / (d.channels * 2);
  b->freq = d.rate;
  {
    MixHold hold;
    if (deviceRate != 0) {
      b->next = first;
      if (first) first->prev = b.get();
      first = b.get();
      return b.release();
    }
  }
  return nullptr;
}

void ReleaseBuffer(Buffer*& b) {
  if (!b) return;
  {
    MixHold hold;
    if (b->prev) b->prev->next = b->next;
    if (b->next) b->next->prev = b->prev;
    if (first == b) first = b->next;
  }
  delete b;
  b = nullptr;
}

bool SetVolume(Buffer* b, int32_t v) {
  if (v < kVolumeMin || v > kVolumeMax) return false;
  MixHold hold;
  b->volume = v;
  UpdateGains(b);
  return true;
}

bool SetPan(Buffer* b, int32_t p) {
  if (p < kPanLeft || p > kPanRight) return false;
  MixHold hold;
  b->pan = p;
  UpdateGains(b);
  return true;
}

bool SetFrequency(Buffer* b, uint32_t hz) {
  if (hz < kFreqMin || hz > kFreqMax) return false;
  MixHold hold;
  b->freq = hz;
  return true;
}

int32_t GetVolume(const Buffer* b) {
  MixHold hold;
  return b->volume;
}
int32_t GetPan(const Buffer* b) {
  MixHold hold;
  return b->pan;
}
uint32_t GetFrequency(const Buffer* b) {
  MixHold hold;
  return b->freq;
}

uint32_t GetSize(const Buffer* b) {
  MixHold hold;
  return b->Bytes();
}

bool SetCurrentPosition(Buffer* b, uint32_t bytes) {
  MixHold hold;
  if (bytes >= b->Bytes()) return false;
  b->pos = uint64_t{bytes / b->BlockAlign()} << 32;
  return true;
}

uint32_t GetCurrentPosition(const Buffer* b) {
  MixHold hold;
  return static_cast<uint32_t>(b->pos >> 32) * b->BlockAlign();
}

void Play(Buffer* b, bool looping) {
  MixHold hold;
  b->playing = true;
  b->looping = looping;
}

void Stop(Buffer* b) {
  MixHold hold;
  b->playing = false;
}

uint32_t GetStatus(const Buffer* b) {
  MixHold hold;
  if (!b->playing) return 0;
  return kStatusPlaying | (b->looping ? kStatusLooping : 0);
}

bool Lock(Buffer* b, uint32_t offset, uint32_t bytes, LockedRange* out) {
  const uint32_t size = GetSize(b);
  if (offset >= size || bytes == 0 || bytes > size) return false;
  // The staging block is the locker's alone; the mix never reads it.
  auto* staged = new (std::nothrow) uint8_t[bytes]();
  if (!staged) return false;
  out->offset = offset;
  out->ptr1 = staged;
  out->bytes1 = std::min(bytes, size - offset);
  out->ptr2 = out->bytes1 < bytes ? staged + out->bytes1 : nullptr;
  out->bytes2 = bytes - out->bytes1;
  return true;
}

void Unlock(Buffer* b, const LockedRange& r) {
  std::unique_ptr<uint8_t[]> staged(static_cast<uint8_t*>(r.ptr1));
  if (!staged) return;
  // A piece at a time: between pieces the mix may run, and plays the bytes already in.
  auto copy = [b](uint32_t to, const uint8_t* from, uint32_t n) {
    for (uint32_t done = 0; done < n;) {
      const uint32_t piece = std::min(kUnlockPieceBytes, n - done);
      MixHold hold;
      std::memcpy(reinterpret_cast<uint8_t*>(b->samples.get()) + to + done, from + done, piece);
      done += piece;
    }
  };
  copy(r.offset, staged.get(), r.bytes1);
  copy(0, staged.get() + r.bytes1, r.bytes2);
}

void MixInto(int16_t* out, uint32_t frames, uint32_t rate) {
  MixHold hold;
  for (uint32_t done = 0; done < frames;) {
    const uint32_t n = std::min(kChunkFrames, frames - done);
    std::fill(mixSum, mixSum + 2 * n, 0.0f);
    for (Buffer* b = first; b; b = b->next) {
      if (b->playing) MixBuffer(b, mixSum, n, rate);
    }
    for (uint32_t i = 0; i < 2 * n; ++i) {
      out[2 * done + i] = static_cast<int16_t>(std::clamp(mixSum[i], -32768.0f, 32767.0f));
    }
    done += n;
  }
}

// Set by the sound module as it opens and closes the output; at 0 no buffer can be made.
void SetDeviceRate(uint32_t rate) {
  MixHold hold;
  deviceRate = rate;
}

bool MixLockHeldHere() { return mixLockHeldHere; }
uint64_t MixLockTakes() { return mixLockTakes.load(std::memory_order_relaxed); }

}  // namespace quarlo::mixer
