// Ogg Vorbis sounds through LoadSnd, played as a program plays them: short and streamed
// sounds, looping and once, from a start and a loop point, at a frequency, pan and volume,
// and played a second time, all read from the input's last 16 bytes (junk after the last
// page, which the decoder skips, so the seeds are plain sound files). The device's mix and
// the streaming worker's refills are run here, one step after another: no thread and no
// clock decides what an input does.
#include <algorithm>
#include <cstring>

#include "fuzz_support.h"
#include "platform/audio.h"
#include "sound/mixer.h"
#include "sound/sound.h"

namespace {


constexpr uint32_t kRate = 44100;
constexpr int64_t kMostFramesAStep = kRate / 2;
int16_t mixed[2 * kMostFramesAStep];

// The last 16 bytes of the input, little-endian.
struct Play {
  uint8_t flags;       // 1 loop (short sounds), 2 arguments as they come, 4 play again, 8 stop
  uint8_t rounds;      // mixes, each followed by a worker's step
  uint16_t start;      // of the length, in 65536ths
  uint16_t loopStart;  // likewise
  uint16_t freq;       // factor in 8192ths
  int16_t pan;         // in 16384ths
  uint16_t againStart, againLoopStart;
  uint8_t volume;      // in 128ths
  uint8_t frames;      // mixed a round, in 256ths of a second's frames at most
};
static_assert(sizeof(Play) == 16);

Play ReadPlay(const uint8_t* data, size_t size) {
  Play p{};
  if (size >= sizeof p) std::memcpy(&p, data + size - sizeof p, sizeof p);
  return p;
}

// Within the sound's checks unless the input asks for its arguments as they come.
void Start(quarlo::SndData* s, const Play& p, uint16_t start, uint16_t loopStart) {
  const double len = LenSnd(s);
  const bool raw = p.flags & 2;
  const bool loop = s->streaming || (p.flags & 1) || (raw && (loopStart & 1));
  double from = len * start / 65536.0;
  double loopFrom = loop && (s->streaming || raw) ? len * loopStart / 65536.0 : 0.0;
  if (raw) {
    from = (start & 0x8000) ? -from : from * 2;
    loopFrom = (loopStart & 0x8000) ? -loopFrom : loopFrom * 2;
  }
  PlaySnd(s, from, loop, loopFrom);
}

void Run(quarlo::SndData* s, const Play& p, int rounds) {
  int64_t sleep = 0;
  for (int i = 0; i < rounds; ++i) {
    // As much as plays while the worker sleeps, or less.
    const int64_t asked = (int64_t{p.frames} + 1) * kMostFramesAStep / 256;
    const int64_t frames = std::clamp<int64_t>(
        sleep > 0 ? std::min(asked, sleep * kRate / 1'000'000) : asked, 1, kMostFramesAStep);
    quarlo::mixer::MixInto(mixed, static_cast<uint32_t>(frames), kRate);
    if (s->streaming) sleep = quarlo::StepSndWorker(s);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  quarlo::fuzz::StartRuntime(false);
  // This thread mixes and refills; the device and the workers do nothing by themselves.
  quarlo::platform::audio::PauseDevice(true);
  quarlo::SetSndWorkersStepped(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quarlo::fuzz;
  const Play p = ReadPlay(data, size);
  Input([&] {
    WithResource("in.ogg", data, size, [&](quarlo::Str* name) {
      Held snd(LoadSnd(nullptr, name));
      quarlo::SndData* s = snd.get();
      if (!s) return;
      if (s->streaming) quarlo::StepSndWorker(s);  // the first fill
      FreqSnd(s, p.freq / 8192.0);
      PanSnd(s, p.pan / 16384.0);
      VolumeSnd(s, p.volume / 128.0);
      const int rounds = p.rounds % 16 + 1;
      Start(s, p, p.start, p.loopStart);
      Run(s, p, rounds);
      if (p.flags & 8) StopSnd(s);
      if (p.flags & 4) {
        Start(s, p, p.againStart, p.againLoopStart);
        Run(s, p, rounds);
      }
      ChkPlayingSnd(s);
      PosSnd(s);
    });
  });
  return 0;
}
