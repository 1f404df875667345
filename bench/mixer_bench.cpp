// The sound mixer's cost and the streaming decoder's.
// 1. The device's callback with 32 sounds playing at once: 16 short and 16 streamed
//    (2-second buffers), half of each resampled (mono 22050 Hz, or played at 1.3 times its
//    rate): its time as a share of one core at the device's 44100 Hz.
// 2. A streaming worker's decoding of the build's clock.ogg from the pack, one second at a
//    time as the worker asks for it: its time as a share of the time it plays.
//   build/bench/bench_mixer [callbacks] [seconds]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "pack_writer.h"
#include "sound/mixer.h"
#include "sound/ogg.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int64_t kKey = 0x1234;
constexpr uint32_t kRate = 44100;
constexpr uint32_t kFrames = 1024;  // one callback, as the device asks for it

quarlo::mixer::Buffer* NoiseBuffer(uint32_t channels, uint32_t rate, double seconds, uint32_t& seed) {
  const auto bytes = static_cast<uint32_t>(seconds * rate) * channels * 2;
  quarlo::mixer::Buffer* b = quarlo::mixer::CreateBuffer({channels, rate, bytes});
  quarlo::mixer::LockedRange r;
  quarlo::mixer::Lock(b, 0, bytes, &r);
  auto* s = static_cast<int16_t*>(r.ptr1);
  for (uint32_t i = 0; i < bytes / 2; ++i) s[i] = static_cast<int16_t>((seed = seed * 1664525 + 1013904223) >> 20);
  quarlo::mixer::Unlock(b, r);
  quarlo::mixer::SetVolume(b, -600);
  return b;
}

double MixerShare(int callbacks) {
  quarlo::mixer::SetDeviceRate(kRate);
  uint32_t seed = 1;
  std::vector<quarlo::mixer::Buffer*> buffers;
  for (int i = 0; i < 32; ++i) {
    const bool streamed = i % 2 == 1, resampled = i % 4 >= 2;
    quarlo::mixer::Buffer* b = streamed ? NoiseBuffer(2, kRate, 2.0, seed)
                       : resampled ? NoiseBuffer(1, 22050, 1.5, seed)
                                   : NoiseBuffer(2, kRate, 1.5, seed);
    if (streamed && resampled) quarlo::mixer::SetFrequency(b, kRate * 13 / 10);
    quarlo::mixer::SetPan(b, (i % 5 - 2) * 1000);
    quarlo::mixer::Play(b, true);
    buffers.push_back(b);
  }
  std::vector<int16_t> out(kFrames * 2);
  double best = 1e300;
  for (int round = 0; round < 5; ++round) {
    const auto t0 = Clock::now();
    for (int i = 0; i < callbacks; ++i) quarlo::mixer::MixInto(out.data(), kFrames, kRate);
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    best = std::min(best, s);
  }
  for (quarlo::mixer::Buffer*& b : buffers) quarlo::mixer::ReleaseBuffer(b);
  quarlo::mixer::SetDeviceRate(0);
  const double played = static_cast<double>(callbacks) * kFrames / kRate;
  std::printf("mixer: 32 sounds, %d callbacks of %u frames (%.1f s of sound) in %.3f s\n",
              callbacks, kFrames, played, best);
  return best / played;
}

double DecodeShare(const std::string& dir, int seconds) {
  quarlo::bench::StartedRuntime runtime(dir, kKey);
  quarlo::Str* name = quarlo::bench::MakeName(u"clock.ogg");
  int64_t channels, rate, bits, total;
  void* decoder = nullptr;
  quarlo::FreeDecoderFn freeDecoder;
  quarlo::DecodeFn decode;
  if (quarlo::OpenOgg(name, &channels, &rate, &bits, &total, &decoder, &freeDecoder, &decode)) {
    std::fprintf(stderr, "clock.ogg does not open\n");
    std::exit(1);
  }
  const int64_t half = rate * channels * 2;  // one second, as the worker refills it
  std::vector<uint8_t> pcm(static_cast<size_t>(half));
  const auto t0 = Clock::now();
  for (int i = 0; i < seconds; ++i) decode(decoder, pcm.data(), half, 0);  // loops from 0
  const double s = std::chrono::duration<double>(Clock::now() - t0).count();
  freeDecoder(decoder);
  FreeMem(name);
  std::printf("decoder: %d s of %lld Hz %lld-channel sound from the pack in %.3f s\n", seconds,
              static_cast<long long>(rate), static_cast<long long>(channels), s);
  return s / seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const int callbacks = argc > 1 ? std::atoi(argv[1]) : 2000;
  const int seconds = argc > 2 ? std::atoi(argv[2]) : 120;

  const double mixer = MixerShare(callbacks);
  std::printf("mixer: %.4f of one core (%.2f%%)\n", mixer, 100.0 * mixer);

  const std::string dir =
      quarlo::bench::ProgramDirWithSound(kKey, std::string(VARNO_RES_DIR) + "/clock.ogg", u"clock.ogg");
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  const double decoding = DecodeShare(dir, seconds);
  std::printf("decoder: %.4f of real time (%.2f%%)\n", decoding, 100.0 * decoding);
  std::filesystem::remove_all(dir);
  return 0;
}
