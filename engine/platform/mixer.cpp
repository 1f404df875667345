// The secondary buffers and their mix: every playing buffer resampled to the device's
// rate by linear interpolation, scaled by its volume and pan, summed and clipped.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "platform/audio.h"

namespace quarlo::platform::audio {

class Buffer {
 public:
  std::vector<int16_t> samples;  // interleaved, channels per frame
  uint32_t channels = 1;
  uint32_t frames = 0;
  int32_t volume = 0, pan = 0;
  uint32_t freq = 0;
  float gainL = 1.0f, gainR = 1.0f;
  uint64_t pos = 0;  // play position in frames, 32.32 fixed point
  bool playing = false, looping = false;
  // The bytes of the lock in progress, handed out until Unlock copies them in.
  std::vector<uint8_t> staged;
  uint32_t stagedAt = 0;
  uint32_t BlockAlign() const { return channels * 2; }
  uint32_t Bytes() const { return frames * BlockAlign(); }
};

namespace {

// Guards every buffer and the list; the mixer holds it for one callback's worth of mixing.
std::mutex mixLock;
std::vector<Buffer*> buffers;
uint32_t deviceRate = 0;
// The sum before clipping, a piece of the callback at a time: the callback allocates nothing.
constexpr uint32_t kChunkFrames = 512;
float mixSum[2 * kChunkFrames];

constexpr uint64_t kOne = uint64_t{1} << 32;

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
  const int16_t* s = b->samples.data();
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
  std::lock_guard<std::mutex> hold(mixLock);
  if (deviceRate == 0) return nullptr;
  auto* b = new (std::nothrow) Buffer;
  if (!b) return nullptr;
  try {
    b->samples.assign(d.bytes / 2, 0);
    buffers.push_back(b);
  } catch (const std::bad_alloc&) {
    delete b;
    return nullptr;
  }
  b->channels = d.channels;
  b->frames = d.bytes / (d.channels * 2);
  b->freq = d.rate;
  return b;
}

void ReleaseBuffer(Buffer*& b) {
  if (!b) return;
  {
    std::lock_guard<std::mutex> hold(mixLock);
    buffers.erase(std::remove(buffers.begin(), buffers.end(), b), buffers.end());
  }
  delete b;
  b = nullptr;
}

bool SetVolume(Buffer* b, int32_t v) {
  if (v < kVolumeMin || v > kVolumeMax) return false;
  std::lock_guard<std::mutex> hold(mixLock);
  b->volume = v;
  UpdateGains(b);
  return true;
}

bool SetPan(Buffer* b, int32_t p) {
  if (p < kPanLeft || p > kPanRight) return false;
  std::lock_guard<std::mutex> hold(mixLock);
  b->pan = p;
  UpdateGains(b);
  return true;
}

bool SetFrequency(Buffer* b, uint32_t hz) {
  if (hz < kFreqMin || hz > kFreqMax) return false;
  std::lock_guard<std::mutex> hold(mixLock);
  b->freq = hz;
  return true;
}

int32_t GetVolume(const Buffer* b) {
  std::lock_guard<std::mutex> hold(mixLock);
  return b->volume;
}
int32_t GetPan(const Buffer* b) {
  std::lock_guard<std::mutex> hold(mixLock);
  return b->pan;
}
uint32_t GetFrequency(const Buffer* b) {
  std::lock_guard<std::mutex> hold(mixLock);
  return b->freq;
}

uint32_t GetSize(const Buffer* b) {
  std::lock_guard<std::mutex> hold(mixLock);
  return b->Bytes();
}

bool SetCurrentPosition(Buffer* b, uint32_t bytes) {
  std::lock_guard<std::mutex> hold(mixLock);
  if (bytes >= b->Bytes()) return false;
  b->pos = uint64_t{bytes / b->BlockAlign()} << 32;
  return true;
}

uint32_t GetCurrentPosition(const Buffer* b) {
  std::lock_guard<std::mutex> hold(mixLock);
  return static_cast<uint32_t>(b->pos >> 32) * b->BlockAlign();
}

void Play(Buffer* b, bool looping) {
  std::lock_guard<std::mutex> hold(mixLock);
  b->playing = true;
  b->looping = looping;
}

void Stop(Buffer* b) {
  std::lock_guard<std::mutex> hold(mixLock);
  b->playing = false;
}

uint32_t GetStatus(const Buffer* b) {
  std::lock_guard<std::mutex> hold(mixLock);
  if (!b->playing) return 0;
  return kStatusPlaying | (b->looping ? kStatusLooping : 0);
}

bool Lock(Buffer* b, uint32_t offset, uint32_t bytes, LockedRange* out) {
  std::lock_guard<std::mutex> hold(mixLock);
  const uint32_t size = b->Bytes();
  if (offset >= size || bytes == 0 || bytes > size) return false;
  try {
    b->staged.resize(bytes);
  } catch (const std::bad_alloc&) {
    return false;
  }
  b->stagedAt = offset;
  out->ptr1 = b->staged.data();
  out->bytes1 = std::min(bytes, size - offset);
  out->ptr2 = out->bytes1 < bytes ? b->staged.data() + out->bytes1 : nullptr;
  out->bytes2 = bytes - out->bytes1;
  return true;
}

void Unlock(Buffer* b, const LockedRange& r) {
  std::lock_guard<std::mutex> hold(mixLock);
  auto* data = reinterpret_cast<uint8_t*>(b->samples.data());
  const size_t n1 = std::min<size_t>(r.bytes1, b->staged.size());
  std::memcpy(data + b->stagedAt, b->staged.data(), n1);
  const size_t n2 = std::min<size_t>(r.bytes2, b->staged.size() - n1);
  std::memcpy(data, b->staged.data() + n1, n2);
  std::vector<uint8_t>().swap(b->staged);
}

void MixInto(int16_t* out, uint32_t frames, uint32_t rate) {
  std::lock_guard<std::mutex> hold(mixLock);
  for (uint32_t done = 0; done < frames;) {
    const uint32_t n = std::min(kChunkFrames, frames - done);
    std::fill(mixSum, mixSum + 2 * n, 0.0f);
    for (Buffer* b : buffers) {
      if (b->playing) MixBuffer(b, mixSum, n, rate);
    }
    for (uint32_t i = 0; i < 2 * n; ++i) {
      out[2 * done + i] = static_cast<int16_t>(std::clamp(mixSum[i], -32768.0f, 32767.0f));
    }
    done += n;
  }
}

uint32_t DeviceRate() {
  std::lock_guard<std::mutex> hold(mixLock);
  return deviceRate;
}

// The device's side sets the rate it opened with; a closed device makes no new buffers.
void SetDeviceRate(uint32_t rate) {
  std::lock_guard<std::mutex> hold(mixLock);
  deviceRate = rate;
}

}  // namespace quarlo::platform::audio
