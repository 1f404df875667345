// The sound module's mixer: secondary buffers of 16-bit integer PCM, each with its own
// volume, pan, frequency and play cursor, mixed together for the output device. Plain code:
// the device (platform/audio.h) calls MixInto from its own thread.
//
// Values as the sound module gives them:
// - volume in hundredths of a decibel, -10000 (silence) to 0 (as recorded);
// - pan -10000 to 10000: the channel away from the pan is attenuated by that many
//   hundredths of a decibel (positive pans lower the left channel);
// - frequency 100 to 200000 Hz, resampled to the device's rate.
// A value outside its range is refused (false) and leaves the buffer as it was.
//
// Buffers may be used from any thread; each call is atomic against the mix. A buffer
// outlives the device: releasing one after the device closed is safe.
#pragma once

#include <cstdint>

namespace quarlo::mixer {

inline constexpr int32_t kVolumeMin = -10000, kVolumeMax = 0;
inline constexpr int32_t kPanLeft = -10000, kPanRight = 10000;
inline constexpr uint32_t kFreqMin = 100, kFreqMax = 200000;
inline constexpr uint32_t kStatusPlaying = 0x1, kStatusLooping = 0x4;

struct BufferDesc {
  uint32_t channels;  // 1 or 2
  uint32_t rate;      // samples per second of each channel
  uint32_t bytes;     // a whole number of sample frames, more than 0
};

// Two byte ranges a lock hands out: the second is the wrap to the buffer's start, or empty.
// Both lie in one staging block of the lock's own, which Unlock copies in and frees.
struct LockedRange {
  void* ptr1 = nullptr;
  uint32_t bytes1 = 0;
  void* ptr2 = nullptr;
  uint32_t bytes2 = 0;
  uint32_t offset = 0;  // where ptr1's bytes go
};

class Buffer;

// A new silent, stopped buffer at volume 0, pan 0 and its own rate; null when the device
// is not open or the format is refused (channels not 1 or 2, rate out of range, no bytes).
Buffer* CreateBuffer(const BufferDesc& desc);
// Stops the buffer, takes it out of the mix and frees it; clears the pointer.
void ReleaseBuffer(Buffer*& buffer);

bool SetVolume(Buffer* b, int32_t hundredths);
bool SetPan(Buffer* b, int32_t pan);
bool SetFrequency(Buffer* b, uint32_t hz);
int32_t GetVolume(const Buffer* b);
int32_t GetPan(const Buffer* b);
uint32_t GetFrequency(const Buffer* b);
uint32_t GetSize(const Buffer* b);  // in bytes

// The play cursor in bytes; setting it keeps it inside the buffer and on a frame start.
bool SetCurrentPosition(Buffer* b, uint32_t bytes);
uint32_t GetCurrentPosition(const Buffer* b);

// Plays from the cursor: to the end once, or round and round.
void Play(Buffer* b, bool looping);
// Stops where it is; the cursor stays.
void Stop(Buffer* b);
uint32_t GetStatus(const Buffer* b);

// Hands out bytes from offset, wrapping at the end (offset inside the buffer, bytes up to
// the buffer's size). What is written there reaches the buffer at Unlock, a piece of at
// most kUnlockPieceBytes at a time, so the mix never waits for a whole copy; until then the
// mixer plays what was there before. Every Lock is followed by one Unlock of its range.
inline constexpr uint32_t kUnlockPieceBytes = 16384;
bool Lock(Buffer* b, uint32_t offset, uint32_t bytes, LockedRange* out);
void Unlock(Buffer* b, const LockedRange& range);

// The mix of every playing buffer, interleaved stereo at rate, added over silence and
// clipped. The output device calls it from its thread; the mixer benchmark calls it directly.
void MixInto(int16_t* out, uint32_t frames, uint32_t rate);
// The rate of the output the mix feeds: set when the sound module opens the device (or a
// benchmark mixes without one), 0 when it closes. While it is 0 no buffer can be made.
void SetDeviceRate(uint32_t rate);

// What the mix waits for, as tests watch it: the lock every call above takes. Whether the
// calling thread holds it now, and how many times it has been taken.
bool MixLockHeldHere();
uint64_t MixLockTakes();

}  // namespace quarlo::mixer
